/*
 * Works out the player's data, configuration and cache folders from the XDG variables, with
 * fallbacks under HOME, and finds the assets relative to the running program. Create makes the
 * data and configuration folders; the cache folders are only named here, so their users have to
 * make them.
 */
#include "app/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace brisolia {

namespace {
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // Unset, empty and relative values all come back as an empty string, which the callers take as
  // the sign to use their fallback.
  return v && *v == '/' ? std::string(v) : std::string();  // relative XDG values are to be ignored
}
}  // namespace

Paths Paths::Resolve(const std::string& overrideDir) {
  // An override serves as both folders exactly as given, without "/brisolia" added.
  if (!overrideDir.empty()) return {overrideDir, overrideDir};
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : ".";
  std::string data = Env("XDG_DATA_HOME");
  std::string config = Env("XDG_CONFIG_HOME");
  if (data.empty()) data = home + "/.local/share";
  if (config.empty()) config = home + "/.config";
  return {data + "/brisolia", config + "/brisolia"};
}

namespace {
std::string CacheHome() {
  std::string cache = Env("XDG_CACHE_HOME");
  if (cache.empty()) cache = (std::getenv("HOME") ? std::string(std::getenv("HOME")) : std::string(".")) + "/.cache";
  return cache;
}
}  // namespace

std::string Paths::PictureCacheDir() { return CacheHome() + "/brisolia/pictures"; }

std::string Paths::MusicCacheDir() { return CacheHome() + "/brisolia/music"; }

std::string Paths::DefaultAssets(const std::string& installedRelative, const std::string& buildTree) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // With the program at /opt/x/bin/game and "../share" as the relative path, this gives
    // /opt/x/share.
    const auto installed = (exe.parent_path() / installedRelative).lexically_normal();
    // A folder without packs is not an install of ours (a build tree's bin/ may sit anywhere).
    if (std::filesystem::is_directory(installed / "Levels", ec)) return installed.string();
  }
  return buildTree;
}

bool Paths::Create(std::string& error) const {
  for (auto& dir : {dataDir, configDir}) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
      error = "cannot create folder " + dir + (ec ? ": " + ec.message() : "");
      // Stops at the first failure, so the data folder may already exist when the configuration
      // folder fails.
      return false;
    }
  }
  return true;
}

}  // namespace brisolia
