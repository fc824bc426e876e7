/*
 * Creates the piece for a booster type and puts it on the board. Create picks the type, Make
 * instantiates its template and hands the piece its cell, and SetPosition attaches the object to
 * the grid's container. Without a grid the piece is still created, but stays unparented where it
 * was instantiated.
 */
#include "boosters/BoosterFactory.h"

#include "board/Grid.h"
#include "boosters/Bomb.h"
#include "boosters/Dynamite.h"
#include "boosters/Spinner.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace brisolia {

Ref<BoosterFactory> BoosterFactory::Singleton;

void BoosterFactory::Awake() { Singleton = this; }

void BoosterFactory::Create(BoosterType type, CellPos cell) {
  switch (type) {
    case BoosterType::Bomb: CreateBomb(cell); break;
    case BoosterType::Dynamite: CreateDynamite(cell); break;
    case BoosterType::Spinner: CreateSpinner(cell); break;
  }
}

namespace {
// Null when the template is not set, in which case the callers place nothing. Piece must have a
// `cell` member.
template <class Piece>
GameObject* Make(const Template& tmpl, CellPos cell) {
  if (!tmpl) return nullptr;
  auto& object = Engine::Current().Instantiate(tmpl, nullptr);
  if (auto* piece = object.GetComponent<Piece>()) piece->cell = cell;
  return &object;
}
}  // namespace

void BoosterFactory::CreateBomb(CellPos cell) {
  if (auto* object = Make<Bomb>(bombTemplate, cell)) SetPosition(*object, cell);
}

void BoosterFactory::CreateDynamite(CellPos cell) {
  if (auto* object = Make<Dynamite>(dynamiteTemplate, cell)) SetPosition(*object, cell);
}

void BoosterFactory::CreateSpinner(CellPos cell) {
  if (auto* object = Make<Spinner>(spinnerTemplate, cell)) SetPosition(*object, cell);
}

// The parent comes first because the local position counts from it: cell {3, 2} lies three cell
// sizes along x and two along y from the container.
void BoosterFactory::SetPosition(GameObject& object, CellPos cell) {
  Grid* grid = Grid::Singleton.get();
  if (!grid) return;
  if (auto* container = grid->container.get()) object.SetParent(container, false);
  object.SetLocalPosition(
      {grid->cellSize * static_cast<float>(cell.x), grid->cellSize * static_cast<float>(cell.y), 1});
}

}  // namespace brisolia
