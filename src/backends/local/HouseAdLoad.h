#pragma once
#include <functional>
#include <memory>
#include <string>

namespace brisolia {

class HouseAdConfig;

/// The load state of one house ad and the timed completion of its loads.
class HouseAdLoad {
 public:
  enum class Status { Idle, Loading, Loaded, Failed, Showing, Used, Destroyed };

  explicit HouseAdLoad(std::shared_ptr<HouseAdConfig> config) : config_(std::move(config)) {}

  /// Starts a load unless one is running or the ad is loaded, showing or destroyed. `finish`
  /// runs after the latency with the fill draw's answer, unless `alive` has expired or the load
  /// was cancelled; it runs on the main thread in a later scheduler pass, never inside Start.
  bool Start(const std::string& what, std::weak_ptr<void> alive, std::function<void(bool filled)> finish);
  /// True when the ad is loaded and may show now. Otherwise the refusal is logged and `failed`
  /// runs on the next frame, unless `alive` has expired by then.
  bool ReadyToShow(const std::string& what, std::weak_ptr<void> alive, std::function<void()> failed);
  /// Drops a running load; its completion will not be reported.
  void Cancel() { ++generation_; }

  Status status = Status::Idle;
  const HouseAdConfig& config() const { return *config_; }

 private:
  std::shared_ptr<HouseAdConfig> config_;
  unsigned generation_ = 0;
};

}  // namespace brisolia
