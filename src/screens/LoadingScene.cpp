/*
 * Shows a random tip if the label exists, then loads "Main" after 0.5 seconds, with or without a
 * tip.
 */
#include "screens/LoadingScene.h"

#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Scheduler.h"
#include "platform/ui/Label.h"

namespace brisolia {

void LoadingScene::Start() {
  if (auto* label = subtext.get()) label->text = std::string(tips[Random::Range(0, static_cast<int>(tips.size()))]);
  Invoke(
      0.5, [] { Engine::Current().LoadScene("Main"); }, Ref<Object>(this));
}

}  // namespace brisolia
