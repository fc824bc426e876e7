/*
 * Answers HTTP requests from a script instead of a network. Post records the request, takes the
 * front answer and passes it to Deliver, which binds it to the callback as a task and either posts
 * that task or keeps it until ReleaseHeld.
 */
#include "backends/fake/FakeHttpClient.h"

#include <stdexcept>
#include <utility>

namespace brisolia {

FakeHttpClient::FakeHttpClient(PostFunction postToMainThread) : post_(std::move(postToMainThread)) {
  if (!post_) throw std::invalid_argument("FakeHttpClient needs a function that posts to the main thread");
}

void FakeHttpClient::QueueResponse(std::string body, int status) {
  // As the real client: only a 2xx answer is a success; any other is an error after all attempts.
  HttpResponse response;
  response.status = status;
  response.ok = status >= 200 && status <= 299;
  // A 404 keeps its status but loses its body: the caller sees only the error "HTTP status 404".
  if (response.ok) response.body = std::move(body);
  else response.error = "HTTP status " + std::to_string(status);
  script_.push_back(std::move(response));
}

void FakeHttpClient::QueueError(std::string error) {
  HttpResponse response;
  response.error = std::move(error);
  script_.push_back(std::move(response));
}

void FakeHttpClient::Post(const HttpRequest& request, std::function<void(const HttpResponse&)> callback) {
  requests_.push_back(request);
  HttpResponse response;
  if (script_.empty()) {
    response.error = "FakeHttpClient: no answer scripted for " + request.url;
  } else {
    response = std::move(script_.front());
    script_.pop_front();
  }
  Deliver(std::move(callback), std::move(response));
}

void FakeHttpClient::Deliver(std::function<void(const HttpResponse&)> callback, HttpResponse response) {
  // The request is recorded and its answer used up even without a callback.
  if (!callback) return;
  auto task = [callback = std::move(callback), response = std::move(response)] { callback(response); };
  if (hold_) {
    held_.push_back(std::move(task));
  } else {
    post_(std::move(task));
  }
}

void FakeHttpClient::ReleaseHeld() {
  // Taken out first, so a task that runs during the loop and posts again under hold adds to a
  // fresh list, not the one being walked. The hold itself stays on.
  auto held = std::move(held_);
  held_.clear();
  for (auto& task : held) post_(std::move(task));
}

}  // namespace brisolia
