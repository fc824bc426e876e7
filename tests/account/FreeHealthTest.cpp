// The hourly free health against real servers on ephemeral loopback ports. The HTTP answer
// needs real time to arrive: the tests poll with short real waits and zero-length frames
// (which leave the virtual clock alone), bounded; everything else runs on the virtual clock.
#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "TimeServer.h"
#include "account/AccountStore.h"
#include "account/Api.h"
#include "account/FreeHealth.h"
#include "platform/Engine.h"
#include "platform/FakeHttpClient.h"
#include "platform/GameObject.h"
#include "platform/HttplibClient.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "scene/ShopScreens.h"

namespace brisolia::testing {
namespace {

constexpr int32_t kServerTime = 1'700'000'000;
constexpr const char* kKey = "FreeHealthLastTime";

/// Answers every POST / with a fixed body: for answers a time server must not give.
class BodyServer {
 public:
  explicit BodyServer(std::string body, int status = 200) : body_(std::move(body)), status_(status) {
    server_.set_tcp_nodelay(true);
    server_.Post("/", [this](const httplib::Request&, httplib::Response& res) {
      res.status = status_;
      res.set_content(body_, "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Bound and listening already: connections queue until the loop accepts them.
  }
  ~BodyServer() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  std::string body_;
  int status_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

/// A loopback port with nothing listening: connections are refused.
std::string RefusingUrl() {
  // A port the system just handed out and took back: bound once, never listened on.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(addr);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
}

class FreeHealthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs = std::make_shared<MemoryPreferenceStore>();
    timeServer = std::make_unique<TimeServer>([this] { return serverClock.load(); });
    timeServer->SetLogSink(nullptr);
    ASSERT_TRUE(timeServer->Start("127.0.0.1", 0)) << timeServer->Error();
  }
  void TearDown() override {
    current = nullptr;
    engine.reset();
    http.reset();
  }

  std::string TimeUrl() const { return "http://127.0.0.1:" + std::to_string(timeServer->Port()) + "/"; }

  /// Builds the free-health control asking `url` and runs the first two frames, so that the
  /// request is out and the routine has made its first pass.
  void Boot(const std::string& url) {
    http = std::make_shared<HttplibClient>([this](std::function<void()> fn) {
      if (Engine* e = current.load()) e->Post(std::move(fn));
    });
    EngineConfig config;
    config.preferences = prefs;
    config.http = http;
    config.assetsDir = BRISOLIA_TEST_ASSETS;
    engine = std::make_unique<Engine>(config);
    current = engine.get();
    auto& canvas = engine->CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    health = &BuildFreeHealth(*engine, canvas, url, {0, 0});
    engine->Step(1.0 / 60);
    engine->Step(1.0 / 60);
  }

  /// Waits, in real time, until the server's answer or the failure has been handled.
  void AwaitAnswer() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!Answered() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      engine->Step(0);
    }
    ASSERT_TRUE(Answered()) << "no answer within 15 s";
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
  std::atomic<int64_t> serverClock{kServerTime};
  std::unique_ptr<TimeServer> timeServer;
  std::atomic<Engine*> current{nullptr};
  std::shared_ptr<HttplibClient> http;
  std::unique_ptr<Engine> engine;
  FreeHealth* health = nullptr;
};

TEST_F(FreeHealthTest, FirstAnswerCountsAsAClaimAndStartsTheHour) {
  Boot(TimeUrl());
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
  Boot(TimeUrl());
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
  Boot(TimeUrl());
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
  Boot(TimeUrl());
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

struct BodyCase {
  const char* body;
  bool parses;
};

class FreeHealthBodyTest : public FreeHealthTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(FreeHealthBodyTest, BodyIsATimeOrAnError) {
  BodyServer server(GetParam().body);
  Boot(server.url());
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
                                           BodyCase{"99999999999", false}));

TEST_F(FreeHealthTest, ServerDownGivesErrorAfterThreeRetries) {
  Boot(RefusingUrl());
  AwaitAnswer();
  EXPECT_EQ(TimeText(), "Error");
  EXPECT_FALSE(Claimable());
  EXPECT_EQ(http->AttemptCount(), 4);
  // Not asked again while the component lives.
  engine->Advance(5.0);
  EXPECT_EQ(http->AttemptCount(), 4);
  EXPECT_EQ(TimeText(), "Error");
}

TEST_F(FreeHealthTest, Issue10_AnErrorStatusWithATimeInItsBodyIsAFailureNotAGift) {
  prefs->SetInt(kKey, kServerTime - 5000);  // a gift would be due at once
  for (int status : {500, 404}) {
    SCOPED_TRACE(status);
    BodyServer server("1000000", status);
    Boot(server.url());
    AwaitAnswer();
    EXPECT_EQ(TimeText(), "Error");
    EXPECT_FALSE(Claimable());
    EXPECT_EQ(http->AttemptCount(), 4) << "retried like a refused connection";
    EXPECT_EQ(prefs->GetInt(kKey, -1), kServerTime - 5000);
    TearDown();
  }
}

TEST_F(FreeHealthTest, Issue15_AHugeAnswerIsAFailureWithinTheRetryBudget) {
  BodyServer server(std::string(8 << 20, '1'));
  const auto start = std::chrono::steady_clock::now();
  Boot(server.url());
  AwaitAnswer();
  EXPECT_EQ(TimeText(), "Error");
  EXPECT_EQ(http->AttemptCount(), 4);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(FreeHealthTest, Issue15_TheLastTimeOf32BitsStopsTheClockInsteadOfOverflowing) {
  serverClock = INT32_MAX;
  prefs->SetInt(kKey, INT32_MAX - 3598);
  Boot(TimeUrl());
  AwaitAnswer();
  ASSERT_EQ(health->currentTime, INT32_MAX);
  ASSERT_EQ(TimeText(), "00:02");
  for (int i = 0; i < 3; ++i) OneSecond();
  EXPECT_EQ(health->currentTime, INT32_MAX);
  EXPECT_TRUE(Claimable()) << "the countdown still runs";
}

TEST_F(FreeHealthTest, Issue15_ANegativeTimeIsNotATime) {
  for (const char* body : {"-1", "-5"}) {
    SCOPED_TRACE(body);
    BodyServer server(body);
    Boot(server.url());
    AwaitAnswer();
    EXPECT_EQ(TimeText(), "Error");
    EXPECT_FALSE(prefs->HasKey(kKey));
    TearDown();
  }
}

TEST_F(FreeHealthTest, ClaimBeforeAFailureKeepsCountingDown) {
  BodyServer server("garbage");
  Boot(server.url());
  health->GetHealth();  // the operation itself only tests leftTime
  ASSERT_EQ(health->leftTime, 3600);
  AwaitAnswer();

  EXPECT_EQ(TimeText(), "Error");
  OneSecond();
  EXPECT_EQ(TimeText(), "59:59");
  EXPECT_TRUE(TimeShown());
}

TEST(SecondsToTimeTest, MinutesAndSecondsWithoutWrapping) {
  const std::pair<float, const char*> cases[] = {
      {3600, "60:00"}, {3599, "59:59"}, {65, "01:05"}, {9, "00:09"}, {6000, "100:00"}, {0, "00:00"}, {59.9f, "00:59"}};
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
