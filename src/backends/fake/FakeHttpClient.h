#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace brisolia {

/// A scripted HttpClient for tests. Answers are taken in order, one per Post; a Post with
/// nothing scripted gets an error. Answers go out through the post function (never inside
/// Post itself), at once or, while held, when ReleaseHeld() is called. Main thread only.
class FakeHttpClient : public HttpClient {
 public:
  using PostFunction = std::function<void(std::function<void()>)>;

  explicit FakeHttpClient(PostFunction postToMainThread);

  /// The next Post gets this answer: a success when `status` is 2xx, else an error as after all attempts.
  void QueueResponse(std::string body, int status = 200);
  /// The next Post fails with this error, as after all its attempts.
  void QueueError(std::string error);
  /// While held, answers wait instead of being posted; releasing posts them in order.
  void SetHold(bool hold) { hold_ = hold; }
  void ReleaseHeld();
  size_t HeldCount() const { return held_.size(); }

  /// Every request received, in order.
  const std::vector<HttpRequest>& requests() const { return requests_; }
  size_t ScriptedLeft() const { return script_.size(); }

  void Post(const HttpRequest& request, std::function<void(const HttpResponse&)> callback) override;

 private:
  void Deliver(std::function<void(const HttpResponse&)> callback, HttpResponse response);

  PostFunction post_;
  std::deque<HttpResponse> script_;
  std::vector<HttpRequest> requests_;
  std::vector<std::function<void()>> held_;
  bool hold_ = false;
};

}  // namespace brisolia
