#pragma once
#include <optional>
#include <string>

#include "platform/Sequence.h"

namespace brisolia {

/// Plain HTTP calls of the game.
class Api {
 public:
  /// POSTs to `url` (3 retries, 1 s apart) and yields the response body, or the client's error.
  /// Returns at once; the result completes on the main thread.
  static Pending<std::string> Raw(const std::string& url, std::optional<std::string> body = std::nullopt);
};

}  // namespace brisolia
