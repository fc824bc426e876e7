#pragma once
#include <filesystem>
#include <string>

namespace brisolia::bot {

/// An assets folder that is the game's own with another Levels folder: a temporary copy, removed
/// when this object goes. Lets the bot play any pack folder with the real scene.
class PackAssets {
 public:
  /// `assets`: the game's assets folder; `packs`: a folder with 1.json, 2.json, ..
  PackAssets(const std::filesystem::path& assets, const std::filesystem::path& packs);
  ~PackAssets();
  PackAssets(const PackAssets&) = delete;
  PackAssets& operator=(const PackAssets&) = delete;

  /// The folder to hand to the engine; empty when it could not be made (see error()).
  std::string dir() const { return dir_.string(); }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path dir_;
  std::string error_;
};

}  // namespace brisolia::bot
