/*
 * Checks the queue that carries work from other threads to the main thread: a post runs only when
 * the queue is drained, a kept post calls the wake callback, and a closed queue drops what comes.
 * One test closes it by ending an engine whose config holds the queue and whose step drains it;
 * the other calls Drain and Close itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/Engine.h"
#include "platform/MainThreadQueue.h"

using namespace brisolia;

TEST(MainThreadQueueTest, AWorkerThatPostsWhileTheEngineIsDestroyedNeverReachesIt) {
  auto queue = std::make_shared<MainThreadQueue>();
  std::atomic<bool> stop{false};
  std::atomic<int> posted{0}, ran{0};
  // As the HTTP worker does: it holds the queue, not the engine, and posts whenever it likes.
  std::thread worker([queue, &stop, &posted, &ran] {
    while (!stop) {
      queue->Post([&ran] { ++ran; });
      ++posted;
    }
  });
  {
    EngineConfig config;
    config.mainQueue = queue;
    Engine engine(config);
    while (posted < 100) std::this_thread::yield();
    engine.Step(1.0 / 60);
    EXPECT_GT(ran.load(), 0);
  }  // destroyed while the worker keeps posting
  // Waiting for a hundred posts beyond this count makes sure the worker really posts after the
  // engine's end, whatever it was in the middle of here.
  const int before = posted.load();
  while (posted < before + 100) std::this_thread::yield();
  stop = true;
  worker.join();
  const int ranAtClose = ran.load();
  queue->Drain();
  EXPECT_TRUE(queue->closed());
  EXPECT_EQ(ran.load(), ranAtClose) << "nothing posted after the engine ended runs";
}

TEST(MainThreadQueueTest, EachKeptPostWakesTheMainThreadAndDroppedOnesDoNot) {
  std::atomic<int> wakes{0};
  MainThreadQueue queue([&wakes] { ++wakes; });
  int ran = 0;
  queue.Post([&ran] { ++ran; });
  std::thread([&queue, &ran] { queue.Post([&ran] { ++ran; }); }).join();
  EXPECT_EQ(wakes.load(), 2) << "a post from the main thread and one from a worker";
  EXPECT_EQ(ran, 0) << "waking runs nothing: the main thread drains when it is awake";
  queue.Drain();
  EXPECT_EQ(ran, 2);
  queue.Close();
  queue.Post([&ran] { ++ran; });
  EXPECT_EQ(wakes.load(), 2) << "a closed queue drops the post and wakes nobody";
}
