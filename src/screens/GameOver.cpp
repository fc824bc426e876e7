#include "screens/GameOver.h"

#include "levels/LevelStore.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"

namespace brisolia {

Ref<GameOver> GameOver::Singleton;

void GameOver::Awake() { Singleton = this; }

void GameOver::Win() {
  ++winCalls;
  engine().analytics().LogEvent("level_completed", {{"level", int64_t{LevelStore::Singleton().level()}}});
}

void GameOver::Fail() {
  ++failCalls;
  engine().analytics().LogEvent("level_fail", {{"level", int64_t{LevelStore::Singleton().level()}}});
}

}  // namespace brisolia
