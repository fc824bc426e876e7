#pragma once
#include "platform/HttpClient.h"

namespace brisolia {

/// Answers every request with an error on the next frame. The default when no client is configured.
class OfflineHttpClient : public HttpClient {
 public:
  void Post(const HttpRequest& request, std::function<void(const HttpResponse&)> callback) override;
};

}  // namespace brisolia
