#include "backends/fake/FakeHttpClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace brisolia;

namespace {

/// The main-thread queue the fake posts to, run by hand.
struct Queue {
  std::vector<std::function<void()>> tasks;
  void RunAll() {
    auto now = std::move(tasks);
    tasks.clear();
    for (auto& t : now) t();
  }
};

}  // namespace

// Game tests rely on the fake behaving like the real client: an answer never arrives inside
// Post, and answers keep the order of the requests.
TEST(FakeHttpClientTest, AnswersInOrderAndNeverInsidePost) {
  Queue queue;
  FakeHttpClient http([&queue](std::function<void()> fn) { queue.tasks.push_back(std::move(fn)); });
  http.QueueResponse("first");
  http.QueueError("refused");
  std::vector<std::string> seen;
  auto note = [&seen](const HttpResponse& r) { seen.push_back(r.ok ? r.body : "error: " + r.error); };
  http.Post({.url = "http://127.0.0.1:1/a"}, note);
  http.Post({.url = "http://127.0.0.1:1/b"}, note);
  http.Post({.url = "http://127.0.0.1:1/c"}, note);
  EXPECT_TRUE(seen.empty());

  queue.RunAll();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "first");
  EXPECT_EQ(seen[1], "error: refused");
  // Nothing scripted is an error, not a silent success.
  EXPECT_EQ(seen[2], "error: FakeHttpClient: no answer scripted for http://127.0.0.1:1/c");
  ASSERT_EQ(http.requests().size(), 3u);
  EXPECT_EQ(http.requests()[1].url, "http://127.0.0.1:1/b");
}

TEST(FakeHttpClientTest, HeldAnswersWaitForTheReleaseAndKeepTheirOrder) {
  Queue queue;
  FakeHttpClient http([&queue](std::function<void()> fn) { queue.tasks.push_back(std::move(fn)); });
  http.QueueResponse("one");
  http.QueueResponse("two");
  std::vector<std::string> seen;
  http.SetHold(true);
  for (int i = 0; i < 2; ++i)
    http.Post({.url = "http://x/"}, [&seen](const HttpResponse& r) { seen.push_back(r.body); });
  queue.RunAll();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(http.HeldCount(), 2u);

  http.SetHold(false);
  http.ReleaseHeld();
  EXPECT_TRUE(seen.empty()) << "released answers still go through the main-thread queue";
  queue.RunAll();
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(http.HeldCount(), 0u);
}
