#pragma once
#include <optional>
#include <vector>

#include "board/BoardLayout.h"
#include "boosters/BoosterType.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Sequence.h"
#include "platform/Template.h"
#include "platform/Vec.h"

namespace brisolia {

class Gem;
class SpriteMask;
class Label;

/// The board: layout, gems, restart and next-level sequences, slides, blasts, falling and refill.
class Grid : public Component {
 public:
  static Ref<Grid> Singleton;

  Template cellTemplate;
  Template cellAltTemplate;  ///< every other cell, chequered; null: all alike
  Template frameTemplate;    ///< drawn behind the cells, centred on the board; may be null
  Template gemTemplate;
  Ref<GameObject> container;
  CellPos size{8, 9};
  Ref<SpriteMask> bottomMask;
  Ref<Label> boosterText;
  /// Every gem on the board, in the order they came. Gems join it in their Awake and change cells
  /// through Gem::Fall; whatever changes it or a listed gem's cell another way calls GemsChanged.
  std::vector<Ref<Gem>> gems;
  const float cellSize = layout::kCellSize;
  std::optional<BoosterType> currentBooster;
  std::vector<std::vector<int>> lastValues;
  std::vector<CellPos> emptyCells;
  std::vector<int> gemValues;

  Sequence Init(std::vector<std::vector<int>> values, bool cells = true);
  Sequence ReInit();
  void NextLevel(const std::vector<std::vector<int>>& values);
  void Show(float delay);
  void Hide();
  void Clear();
  /// Between Hide and the Clear at its end: a layout made now would be cleared with the old one.
  bool IsClearing() const;
  void CreateCell(CellPos cell);
  Gem& CreateGem(CellPos cell, int value);
  Gem* GetGem(CellPos cell) const;
  Vec3 GetWorldCellPosition(CellPos cell) const;
  /// GetWorldCellPosition with the container's world position already at hand.
  Vec3 CellPositionFrom(Vec3 boardAt, CellPos cell) const {
    return {boardAt.x + cellSize * cell.x, boardAt.y + cellSize * cell.y, boardAt.z};
  }

  void TryDestroyGem(Gem& gem);
  Sequence DestroyGems(std::vector<Ref<Gem>> list, bool canAlert = true);
  void CalcFalling();

  void SetBooster(std::optional<BoosterType> type);

  bool IsEmptyCell(CellPos cell) const;
  /// The list or a listed gem's cell changed other than through the board and Gem::Fall: the cell
  /// index is made anew at its next use.
  void GemsChanged() { indexed_ = false; }
  /// A gem went from `from` to its cell (Gem::Fall): the index follows it.
  void GemMoved(Gem& gem, CellPos from);
  /// True when some gem has an equal neighbour: a tap somewhere can still blast.
  bool HasGroup() const;
  /// Every existing cell holds a gem that rests in it, and no blast is waiting for its refill.
  bool IsSettled() const;
  /// Moves the gems to other cells (each keeps its value and target flag) so that a group exists.
  /// False, with nothing moved, when no arrangement of these gems can have one.
  bool Shuffle();

  bool shuffleWhenStuck = true;  ///< a settled board without a group is shuffled (scene setting)
  int shuffleCount = 0;          ///< how often a board without a group was shuffled

 protected:
  void Awake() override;
  void FixedUpdate() override;
  double QuietUntil(double now) const override;

 private:
  /// The group around `gem`, in the order the blast takes it (nothing is destroyed while it searches).
  std::vector<Gem*> GetNearGems(Gem& gem, std::vector<char>& excluded, std::vector<Gem*>& strays);
  /// A map from cell to gem, kept from one tap to the next, so that each look-up is constant
  /// time; it answers as a search of `gems` and `emptyCells` would (the first gem of `gems` wins).
  /// A gem that joins the list (Gem::Awake) drops it, CreateGem places its gem; a listed gem
  /// that is destroyed other than by a blast drops it too (Gem::OnDestroy), so it never holds a
  /// gem past its frame. `indexedCount_`: the list's length it knows.
  void IndexCells();
  void Place(Gem& gem);
  Gem* SearchGem(CellPos cell) const;
  Gem* IndexedGem(CellPos cell) const;  // inline in Grid.cpp: a fall pass asks for every cell of a column
  Gem* BoardGem(CellPos cell) const;    // IndexedGem for a cell on the board
  bool BoardEmpty(CellPos cell) const;
  /// Takes the gems whose removal has begun off the list in one pass, in the list's order.
  void UnlistDestroying();
  void CollectNearGems(const Gem& gem, std::vector<char>& excluded, std::vector<Gem*>& strays,
                       std::vector<Gem*>& group);
  int CellSlot(CellPos cell) const { return cell.y * size.x + cell.x; }
  bool OnBoard(CellPos cell) const { return cell.x >= 0 && cell.y >= 0 && cell.x < size.x && cell.y < size.y; }
  std::vector<Gem*> cellGems_;
  std::vector<char> cellEmpty_;
  bool indexed_ = false;
  size_t indexedCount_ = 0;
  bool ColumnFull(int x) const;
  void CallFallingByX(int x);
  void CreateFalledGems(int x);
  void UseBooster(BoosterType type, CellPos cell);
  // Set whenever the gems change; the next settled fixed step looks for a board without a group.
  bool settleCheck_ = false;
  bool clearing_ = false;
  bool restarting_ = false;  // from a restart until its layout drops in
};

}  // namespace brisolia
