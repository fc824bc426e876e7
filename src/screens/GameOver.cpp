#include "screens/GameOver.h"

#include <cmath>
#include <string>

#include "account/AccountStore.h"
#include "levels/LevelStore.h"
#include "levels/State.h"
#include "platform/Analytics.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "screens/Confetti.h"
#include "screens/LevelEndShow.h"
#include "screens/Menu.h"
#include "screens/Modal.h"
#include "services/LevelAd.h"
#include "sound/Switch.h"

namespace brisolia {

Ref<GameOver> GameOver::Singleton;

namespace {

constexpr double kShowDelay = 0.6;
constexpr double kRestartDelay = 0.4;

void SetActive(const Ref<GameObject>& o, bool value) {
  if (auto* p = o.get()) p->SetActive(value);
}

void SetText(const Ref<Label>& label, const std::string& text) {
  if (auto* l = label.get()) l->text = text;
}

// The analytics service swallows its own failures, so the sequence always goes on.
void LogLevelEvent(Engine& engine, const std::string& name) {
  engine.analytics().LogEvent(name, {{"level", int64_t{LevelStore::Singleton().level()}}});
}

/// Runs `next` after the interstitial; at once when there is no ad placement in the scene.
/// The attempt that asked owns it: after the player has left, it does nothing.
void AfterAd(LevelAd::CallbackAdClosed next) {
  if (auto* state = State::Singleton.get()) next = state->attempt.Bind(std::move(next));
  if (auto* ad = LevelAd::Instance.get()) ad->ShowAd(std::move(next));
  else next();
}

}  // namespace

void GameOver::Awake() {
  Singleton = this;
  modal = gameObject().GetComponent<Modal>();
  auto& source = gameObject().AddComponent<AudioSource>();
  source.playOnAwake = false;
  source.volume = 0.18f;
  source.priority = 200;
  audioSource = &source;
}

Sequence GameOver::Win() {
  co_await InScope(State::Attempt());
  ++winCalls;
  LogLevelEvent(engine(), "level_completed");
  // The win is the player's from here: leaving or quitting before its window opens still pays it.
  payoutDue_ = true;
  wonRevenue_ = State::Singleton ? State::Singleton->goldRevenue() : 0.f;
  if (auto* state = State::Singleton.get())
    state->attempt.OnEnd([self = Ref<GameOver>(this)] {
      if (auto* end = self.get()) end->PayOut();
    });
  // The last target is in: the celebration starts at once, the window follows.
  if (auto* confetti = Confetti::Singleton.get()) confetti->Burst();
  co_await Wait(kShowDelay);
  isWin = true;
  SetActive(starsContainer, true);
  SetText(title, "win");
  SetActive(continueButton, true);
  SetActive(healthContainer, false);
  SetActive(goldContainer, true);
  PayOut();
  SetHeight(kWinHeight);
  ShowModal(winSound);
  if (auto* show = gameObject().GetComponent<LevelEndShow>()) show->Play(gold);
}

Sequence GameOver::Fail() {
  co_await InScope(State::Attempt());
  ++failCalls;
  LogLevelEvent(engine(), "level_fail");
  co_await Wait(kShowDelay);
  isWin = false;
  SetActive(starsContainer, false);
  SetText(title, "fail");
  SetActive(continueButton, false);
  SetActive(healthContainer, true);
  SetActive(goldContainer, false);
  SetText(healthText, std::to_string(AccountStore::Singleton().health()));
  SetHeight(kFailHeight);
  ShowModal(failSound);
  LevelStore::Singleton().AddLevelFallCount();
}

void GameOver::PayOut() {
  if (!payoutDue_) return;
  payoutDue_ = false;
  PreferenceBatch payout(engine().preferences());  // the next level and the win's gold: both or neither
  LevelStore::Singleton().AddLevel();
  ApplyGold();
}

void GameOver::OnDestroy() { PayOut(); }

void GameOver::ApplyGold() {
  const float revenue = State::Singleton ? State::Singleton->goldRevenue() : wonRevenue_;
  // Halves go to the even neighbour (the default rounding mode).
  gold = static_cast<int>(std::nearbyint(revenue));
  SetText(goldText, "+" + std::to_string(gold));
  AccountStore::Singleton().AddGold(gold);
  SetStar(0, gold > 9);
  SetStar(1, gold > 27);
  SetStar(2, gold > 37);
}

void GameOver::SetStar(int index, bool earned) {
  if (index < 0 || index >= static_cast<int>(stars.size())) return;
  if (auto* image = stars[index].get()) image->sprite = earned ? star : starEmpty;
}

void GameOver::SetHeight(float height) {
  if (auto* rect = modalWindow.get()) rect->sizeDelta.y = height;
}

void GameOver::ShowModal(const std::shared_ptr<AudioClip>& clip) {
  closing = false;
  if (auto* m = modal.get()) m->Show();
  if (!Switch::IsOn(engine().preferences(), "sounds")) return;
  if (auto* source = audioSource.get()) {
    source->clip = clip;
    source->Play();
  }
}

Sequence GameOver::Restart() {
  co_await InScope(State::Attempt());
  if (closing) co_return;
  auto& account = AccountStore::Singleton();
  if (account.health() == 0) co_return;
  closing = true;
  if (isWin) {
    PreferenceBatch replay(engine().preferences());  // the gold back and the level back: both or neither
    account.SubGold(gold);
    LevelStore::Singleton().SubLevel();
  } else {
    account.SubHealth();
    SetText(healthText, std::to_string(account.health()));
    co_await Wait(kRestartDelay);
  }
  if (auto* m = modal.get()) m->Hide();
  AfterAd([] {
    if (auto* state = State::Singleton.get()) state->ReInit();
  });
}

void GameOver::Continue() {
  if (closing) return;
  closing = true;
  if (auto* m = modal.get()) m->Hide();
  AfterAd([] {
    if (auto* state = State::Singleton.get()) state->NextLevel();
  });
}

void GameOver::OpenMenu() {
  if (closing) return;
  closing = true;
  if (auto* m = modal.get()) m->Hide();
  if (auto* menu = Menu::Singleton.get()) menu->OpenMenu();
}

}  // namespace brisolia
