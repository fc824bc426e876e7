// The hourly free health on the virtual clock. The time server's answer comes from a scripted
// client, held back until the test lets it through; the real client against the real time
// server is tested in tests/backends/local and end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "account/AccountStore.h"
#include "account/Api.h"
#include "account/FreeHealth.h"
#include "backends/fake/FakeHttpClient.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "scene/ShopScreens.h"

namespace brisolia::testing {
namespace {

constexpr int32_t kServerTime = 1'700'000'000;
constexpr const char* kKey = "FreeHealthLastTime";
constexpr const char* kTimeServer = "http://127.0.0.1:8765/";

class FreeHealthTest : public ::testing::Test {
 protected:
  void SetUp() override { prefs = std::make_shared<MemoryPreferenceStore>(); }
  void TearDown() override {
    engine.reset();
    http.reset();
  }

  /// Builds the free-health control and runs the first two frames, so that the request is out
  /// and the routine has made its first pass; the answer (a body, or `error` when set) waits.
  void Boot(const std::string& body = std::to_string(kServerTime), const char* error = nullptr) {
    http = std::make_shared<FakeHttpClient>([this](std::function<void()> fn) { engine->Post(std::move(fn)); });
    http->SetHold(true);
    if (error) {
      http->QueueError(error);
    } else {
      http->QueueResponse(body);
    }
    EngineConfig config;
    config.preferences = prefs;
    config.http = http;
    config.assetsDir = BRISOLIA_TEST_ASSETS;
    engine = std::make_unique<Engine>(config);
    auto& canvas = engine->CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    health = &BuildFreeHealth(*engine, canvas, kTimeServer, {0, 0});
    engine->Step(1.0 / 60);
    engine->Step(1.0 / 60);
  }

  /// Lets the held answer through and runs the frame that handles it.
  void AwaitAnswer() {
    ASSERT_EQ(http->requests().size(), 1u);
    EXPECT_EQ(http->requests()[0].url, kTimeServer);
    http->ReleaseHeld();
    engine->Step(0);
    ASSERT_TRUE(Answered());
    // Half a second on, the routine's passes fall in the middle of each later second.
    engine->Advance(0.5);
  }
  /// One second of virtual time: exactly one pass of the once-a-second routine.
  void OneSecond() { engine->Advance(1.0); }
  bool Answered() { return health->currentTime > 1000 || TimeText() == "Error"; }

  std::string TimeText() { return health->timeText->text; }
  bool TimeShown() { return health->timeText->gameObject().activeSelf(); }
  bool GetShown() { return health->getText->gameObject().activeSelf(); }
  bool Claimable() { return health->claimButton->interactable && GetShown(); }

  std::shared_ptr<MemoryPreferenceStore> prefs;
  std::shared_ptr<FakeHttpClient> http;
  std::unique_ptr<Engine> engine;
  FreeHealth* health = nullptr;
};

TEST_F(FreeHealthTest, FirstAnswerCountsAsAClaimAndStartsTheHour) {
  Boot();
  EXPECT_FALSE(Claimable());  // nothing to claim before the server has answered
  AwaitAnswer();

  EXPECT_EQ(prefs->GetInt(kKey, -1), kServerTime);
  EXPECT_EQ(health->leftTime, 3600);
  EXPECT_TRUE(TimeShown());
  EXPECT_FALSE(GetShown());
  EXPECT_EQ(TimeText(), "60:00");
  OneSecond();
  EXPECT_EQ(TimeText(), "59:59");
  EXPECT_EQ(health->currentTime, kServerTime + 1);
}

struct ElapsedCase {
  int storedOffset;  ///< stored last claim relative to the server's time
  int leftTime;
  const char* shown;  ///< the countdown, or "+2" when ready
};

class FreeHealthElapsedTest : public FreeHealthTest, public ::testing::WithParamInterface<ElapsedCase> {};

TEST_P(FreeHealthElapsedTest, StoredClaimAgainstServerTime) {
  const auto& c = GetParam();
  prefs->SetInt(kKey, kServerTime + c.storedOffset);
  Boot();
  AwaitAnswer();

  EXPECT_EQ(health->leftTime, c.leftTime);
  if (c.leftTime == 0) {
    EXPECT_FALSE(TimeShown());
    EXPECT_TRUE(GetShown());
    EXPECT_EQ(health->getText->text, c.shown);
    EXPECT_TRUE(Claimable());
  } else {
    EXPECT_TRUE(TimeShown());
    EXPECT_FALSE(GetShown());
    EXPECT_EQ(TimeText(), c.shown);
    EXPECT_FALSE(Claimable());
  }
  EXPECT_EQ(prefs->GetInt(kKey, -1), kServerTime + c.storedOffset);  // an answer alone claims nothing
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeHealthElapsedTest,
                         ::testing::Values(ElapsedCase{-3600, 0, "+2"}, ElapsedCase{-90000, 0, "+2"},
                                           ElapsedCase{-3599, 1, "00:01"}, ElapsedCase{100, 3700, "61:40"}));

TEST_F(FreeHealthTest, LastSecondGoesStraightToTheGift) {
  prefs->SetInt(kKey, kServerTime - 3599);
  Boot();
  AwaitAnswer();
  ASSERT_EQ(TimeText(), "00:01");

  OneSecond();
  EXPECT_EQ(health->leftTime, 0);
  EXPECT_FALSE(TimeShown());  // 00:00 is never on screen
  EXPECT_TRUE(GetShown());
  EXPECT_EQ(health->getText->text, "+2");
  EXPECT_TRUE(Claimable());
}

TEST_F(FreeHealthTest, ClaimStoresServerTimeGivesTwoAndRestartsTheHourOnce) {
  prefs->SetInt(kKey, kServerTime - 5000);
  Boot();
  AwaitAnswer();
  OneSecond();
  OneSecond();
  const int before = AccountStore::Singleton().health();

  ASSERT_TRUE(health->claimButton->Click());
  EXPECT_EQ(prefs->GetInt(kKey, -1), kServerTime + 2);
  EXPECT_EQ(AccountStore::Singleton().health(), before + 2);
  EXPECT_EQ(TimeText(), "60:00");
  EXPECT_FALSE(Claimable());

  health->GetHealth();  // during the countdown: nothing
  EXPECT_EQ(AccountStore::Singleton().health(), before + 2);
  EXPECT_EQ(health->leftTime, 3600);
}

TEST_F(FreeHealthTest, AClaimIsOneWriteAndOneThatCannotBeSavedStaysToTake) {
  prefs->SetInt(kKey, kServerTime - 5000);
  Boot();
  AwaitAnswer();
  const int before = AccountStore::Singleton().health();
  prefs->ClearWrites();

  prefs->SetFailing(true);  // the disk is full
  ASSERT_TRUE(health->claimButton->Click());
  EXPECT_EQ(AccountStore::Singleton().health(), before);
  EXPECT_EQ(prefs->GetInt(kKey, -1), kServerTime - 5000);
  EXPECT_TRUE(Claimable());

  prefs->SetFailing(false);
  ASSERT_TRUE(health->claimButton->Click());
  EXPECT_EQ(AccountStore::Singleton().health(), before + 2);
  ASSERT_EQ(prefs->commits().size(), 1u);
  const auto& rows = prefs->commits()[0];
  auto has = [&rows](const std::string& key) {
    return std::any_of(rows.begin(), rows.end(), [&key](const auto& row) { return row.first == key; });
  };
  EXPECT_TRUE(has(kKey) && has("health"));
}

struct BodyCase {
  const char* body;
  bool parses;
};

class FreeHealthBodyTest : public FreeHealthTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(FreeHealthBodyTest, BodyIsATimeOrAnError) {
  Boot(GetParam().body);
  AwaitAnswer();
  if (GetParam().parses) {
    EXPECT_EQ(health->currentTime, kServerTime);
    EXPECT_EQ(TimeText(), "60:00");
  } else {
    EXPECT_EQ(TimeText(), "Error");
    EXPECT_TRUE(TimeShown());
    EXPECT_FALSE(GetShown());
    EXPECT_FALSE(Claimable());
    EXPECT_FALSE(prefs->HasKey(kKey));  // nothing stored
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, FreeHealthBodyTest,
                         ::testing::Values(BodyCase{"1700000000\n", true}, BodyCase{" +1700000000 ", true},
                                           BodyCase{"abcdef", false}, BodyCase{"", false},
                                           BodyCase{"1700000000abc", false}, BodyCase{"<html>1700000000</html>", false},
                                           BodyCase{"99999999999", false},
                                           // A time before 1970 is no time the clock can count from.
                                           BodyCase{"-1", false}, BodyCase{"-5", false}));

TEST_F(FreeHealthTest, ServerDownGivesErrorAfterThreeRetries) {
  Boot("", "connection refused");
  EXPECT_EQ(http->requests()[0].retries, 3);
  EXPECT_DOUBLE_EQ(http->requests()[0].retryDelay, 1.0);
  AwaitAnswer();
  EXPECT_EQ(TimeText(), "Error");
  EXPECT_FALSE(Claimable());
  // Not asked again while the component lives.
  engine->Advance(5.0);
  EXPECT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(TimeText(), "Error");
}

TEST_F(FreeHealthTest, TheLastTimeOf32BitsStopsTheClockInsteadOfOverflowing) {
  prefs->SetInt(kKey, INT32_MAX - 3598);
  Boot(std::to_string(INT32_MAX));
  AwaitAnswer();
  ASSERT_EQ(health->currentTime, INT32_MAX);
  ASSERT_EQ(TimeText(), "00:02");
  for (int i = 0; i < 3; ++i) OneSecond();
  EXPECT_EQ(health->currentTime, INT32_MAX);
  EXPECT_TRUE(Claimable()) << "the countdown still runs";
}

TEST_F(FreeHealthTest, ClaimBeforeAFailureKeepsCountingDown) {
  Boot("garbage");
  health->GetHealth();  // the operation itself only tests leftTime
  ASSERT_EQ(health->leftTime, 3600);
  AwaitAnswer();

  EXPECT_EQ(TimeText(), "Error");
  OneSecond();
  EXPECT_EQ(TimeText(), "59:59");
  EXPECT_TRUE(TimeShown());
}

TEST(SecondsToTimeTest, MinutesAndSecondsWithoutWrapping) {
  const std::pair<float, const char*> cases[] = {{3600, "60:00"},  {3599, "59:59"}, {65, "01:05"},   {9, "00:09"},
                                                 {6000, "100:00"}, {0, "00:00"},    {59.9f, "00:59"}};
  for (auto [seconds, text] : cases) EXPECT_EQ(FreeHealth::SecondsToTime(seconds), text) << seconds;
}

TEST(ApiTest, RawPostsWithThreeRetriesOneSecondApartAndYieldsTheBody) {
  std::unique_ptr<Engine> engine;
  auto fake = std::make_shared<FakeHttpClient>([&engine](std::function<void()> fn) { engine->Post(std::move(fn)); });
  EngineConfig config;
  config.http = fake;
  engine = std::make_unique<Engine>(config);
  fake->QueueResponse("42");
  fake->QueueError("refused");

  auto ok = Api::Raw("http://127.0.0.1:9/");
  auto failed = Api::Raw("http://127.0.0.1:9/", std::string("x"));
  EXPECT_FALSE(ok.done());  // answered later, never inside the call
  engine->Step(0);

  ASSERT_EQ(fake->requests().size(), 2u);
  EXPECT_EQ(fake->requests()[0].retries, 3);
  EXPECT_DOUBLE_EQ(fake->requests()[0].retryDelay, 1.0);
  EXPECT_FALSE(fake->requests()[0].body.has_value());
  EXPECT_EQ(fake->requests()[1].body, std::optional<std::string>("x"));
  ASSERT_TRUE(ok.done());
  EXPECT_EQ(*ok.await_resume().value, "42");
  EXPECT_FALSE(failed.await_resume().ok());
  EXPECT_EQ(failed.await_resume().error, "refused");
}

}  // namespace
}  // namespace brisolia::testing
