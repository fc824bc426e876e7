#pragma once
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace brisolia {

/// Assets by asset path ("Levels/3", "Sounds/Music/1") under one folder.
/// A path that would leave the folder is refused.
class Assets {
 public:
  explicit Assets(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& root() const { return root_; }

  /// The file for an asset path, trying each extension in turn ("" = as given); nullopt when absent or refused.
  std::optional<std::filesystem::path> Resolve(std::string_view assetPath,
                                               std::initializer_list<std::string_view> extensions) const;
  /// A text asset ("Levels/3" reads Levels/3.json or .txt); nullopt when there is none.
  std::optional<std::string> LoadText(std::string_view assetPath) const;
  /// True for a relative path without "..", backslashes or NUL that stays inside the folder.
  static bool IsSafe(std::string_view assetPath);

 private:
  std::filesystem::path root_;
};

}  // namespace brisolia
