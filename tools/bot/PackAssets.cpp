#include "PackAssets.h"

#include <unistd.h>

#include <random>

namespace brisolia::bot {

namespace fs = std::filesystem;

PackAssets::PackAssets(const fs::path& assets, const fs::path& packs) {
  std::error_code ec;
  const fs::path packsDir = fs::absolute(packs, ec);
  if (ec || !fs::is_directory(packsDir, ec)) {
    error_ = packs.string() + ": not a folder";
    return;
  }
  std::random_device entropy;
  dir_ = fs::temp_directory_path() / ("brisolia-bot-" + std::to_string(::getpid()) + "-" + std::to_string(entropy()));
  fs::create_directories(dir_, ec);
  if (ec) {
    error_ = dir_.string() + ": " + ec.message();
    dir_.clear();
    return;
  }
  for (const auto& entry : fs::directory_iterator(fs::absolute(assets), ec)) {
    if (entry.path().filename() == "Levels") continue;
    fs::create_directory_symlink(entry.path(), dir_ / entry.path().filename(), ec);
  }
  fs::create_directory_symlink(packsDir, dir_ / "Levels", ec);
  if (ec) {
    error_ = dir_.string() + ": cannot link the packs: " + ec.message();
  }
}

PackAssets::~PackAssets() {
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);  // removes the links, never what they point to
}

}  // namespace brisolia::bot
