/*
 * Maps asset paths to files under one root folder and reads the text ones. A path is checked first
 * as text by IsSafe, then on disk by Resolve, which follows symlinks; LoadText goes through both.
 */
#include "platform/Assets.h"

#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace brisolia {

bool Assets::IsSafe(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos ||
      p.find('\0') != std::string_view::npos || p.find(':') != std::string_view::npos)
    return false;
  size_t start = 0;
  // `<=` gives a trailing slash its own empty part: for "a/" the second round starts at 2, the
  // length, and the path is refused.
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string_view::npos) end = p.size();
    auto part = p.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> Assets::Resolve(std::string_view assetPath,
                                                     std::initializer_list<std::string_view> extensions) const {
  if (!IsSafe(assetPath)) {
    Log::Warn("assets: refused path '", assetPath, "'");
    return std::nullopt;
  }
  std::error_code ec;
  auto base = std::filesystem::weakly_canonical(root_, ec);
  for (auto ext : extensions) {
    // The extension is appended, so a dot already in the name stays.
    auto candidate = root_ / (std::string(assetPath) + std::string(ext));
    if (!std::filesystem::is_regular_file(candidate, ec)) continue;
    // Symlinks inside the folder must not lead out of it either.
    auto real = std::filesystem::weakly_canonical(candidate, ec);
    if (ec) continue;
    // With base /game and a link to /other/x, this is "../other/x", which starts with ".." and is
    // refused.
    auto rel = real.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..") {
      Log::Warn("assets: refused path '", assetPath, "' (leaves the assets folder)");
      return std::nullopt;
    }
    return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> Assets::LoadText(std::string_view assetPath) const {
  auto file = Resolve(assetPath, {".json", ".txt", ""});
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace brisolia
