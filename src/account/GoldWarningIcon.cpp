/*
 * Shows the badge according to a stored flag that counts as 1 when unset; Hide stores 0, which
 * keeps it away on later starts.
 */
#include "account/GoldWarningIcon.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"

namespace brisolia {

void GoldWarningIcon::Start() {
  if (auto* o = icon.get()) o->SetActive(engine().preferences().GetInt(kKey, 1) == 1);
}

void GoldWarningIcon::Hide() {
  engine().preferences().SetInt(kKey, 0);
  if (auto* o = icon.get()) o->SetActive(false);
}

}  // namespace brisolia
