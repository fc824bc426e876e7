/*
 * Ignores the request's content and hands the engine a task that reports failure.
 */
#include "platform/OfflineHttpClient.h"

#include "platform/Engine.h"

namespace brisolia {

void OfflineHttpClient::Post(const HttpRequest&, std::function<void(const HttpResponse&)> callback) {
  // Captures a copy, as the parameter is gone by the next frame.
  Engine::Current().Post([callback] {
    HttpResponse r;
    r.error = "offline";
    callback(r);
  });
}

}  // namespace brisolia
