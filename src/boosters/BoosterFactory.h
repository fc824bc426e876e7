/*
 * Declares the component that creates booster pieces from one template per type, reached through
 * the Singleton it sets in Awake.
 */
#pragma once
#include "boosters/BoosterType.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Template.h"
#include "platform/Vec.h"

namespace brisolia {

/// Places booster pieces on the board.
class BoosterFactory : public Component {
 public:
  static Ref<BoosterFactory> Singleton;
  // A type whose template is left unset creates nothing when asked for.
  Template dynamiteTemplate;
  Template bombTemplate;
  Template spinnerTemplate;

  void Create(BoosterType type, CellPos cell);

 protected:
  void Awake() override;

 private:
  void CreateBomb(CellPos cell);
  void CreateDynamite(CellPos cell);
  void CreateSpinner(CellPos cell);
  void SetPosition(GameObject& object, CellPos cell);
};

}  // namespace brisolia
