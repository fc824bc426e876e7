/*
 * Sends one POST and returns a pending result at once; the callback holds its own copy of that
 * handle and later settles it with the body or with an error text that is never empty.
 */
#include "account/Api.h"

#include "platform/Engine.h"
#include "platform/HttpClient.h"

namespace brisolia {

Pending<std::string> Api::Raw(const std::string& url, std::optional<std::string> body) {
  Pending<std::string> result;
  HttpRequest request;
  request.url = url;
  request.retries = 3;
  request.retryDelay = 1.0;
  request.body = std::move(body);
  Engine::Current().http().Post(request, [result](const HttpResponse& response) mutable {
    if (response.ok) result.Complete(response.body);
    else result.Fail(response.error.empty() ? "request failed" : response.error);
  });
  return result;
}

}  // namespace brisolia
