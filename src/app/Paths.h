#pragma once
#include <string>

namespace brisolia {

/// Data and config folders after the XDG base directory rules; --data-dir overrides both.
struct Paths {
  std::string dataDir;
  std::string configDir;
  static Paths Resolve(const std::string& dataDirOverride);
  /// Creates the folders; false with a reason when that fails.
  bool Create(std::string& error) const;
};

}  // namespace brisolia
