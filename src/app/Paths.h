#pragma once
#include <string>

namespace brisolia {

/// Data and config folders after the XDG base directory rules; --data-dir overrides both.
struct Paths {
  std::string dataDir;
  std::string configDir;
  static Paths Resolve(const std::string& dataDirOverride);
  /// Rasterised pictures kept across starts: $XDG_CACHE_HOME/brisolia/pictures (default ~/.cache).
  static std::string PictureCacheDir();
  /// Creates the folders; false with a reason when that fails.
  bool Create(std::string& error) const;
};

}  // namespace brisolia
