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
  /// Music decoded to PCM, kept across starts: $XDG_CACHE_HOME/brisolia/music.
  static std::string MusicCacheDir();
  /// The assets of an installed game (relative to the running program, as `../share/brisolia`
  /// from `bin/`) when they are there, else the build tree's.
  static std::string DefaultAssets(const std::string& installedRelative, const std::string& buildTree);
  /// Creates the folders; false with a reason when that fails.
  bool Create(std::string& error) const;
};

}  // namespace brisolia
