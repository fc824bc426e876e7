/*
 * Assembles a temporary assets folder from the game's own entries except Levels, plus a new Levels
 * folder holding the .json files of the packs folder. The constructor does all the copying and
 * leaves a message in error_ when a step fails; the destructor deletes the folder.
 */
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
  // Process id and random number keep bots running side by side out of each other's folders.
  dir_ = fs::temp_directory_path() / ("brisolia-bot-" + std::to_string(::getpid()) + "-" + std::to_string(entropy()));
  fs::create_directories(dir_, ec);
  if (ec) {
    error_ = dir_.string() + ": " + ec.message();
    // An empty dir_ tells the destructor there is nothing to remove.
    dir_.clear();
    return;
  }
  // Copies, not links: the engine refuses asset files that lead out of its folder.
  for (const auto& entry : fs::directory_iterator(fs::absolute(assets), ec)) {
    if (entry.path().filename() == "Levels") continue;
    fs::copy(entry.path(), dir_ / entry.path().filename(), fs::copy_options::recursive, ec);
    if (ec) break;
  }
  if (!ec) fs::create_directory(dir_ / "Levels", ec);
  for (const auto& entry : fs::directory_iterator(packsDir, ec)) {
    if (ec) break;
    if (entry.path().extension() == ".json") fs::copy_file(entry.path(), dir_ / "Levels" / entry.path().filename(), ec);
    if (ec) break;
  }
  // Here dir_ keeps its path, so the destructor still removes a partial copy.
  if (ec) error_ = dir_.string() + ": cannot copy the assets and packs: " + ec.message();
}

PackAssets::~PackAssets() {
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

}  // namespace brisolia::bot
