#include "LevelsTool.h"

#include <charconv>
#include <fstream>
#include <ostream>
#include <sstream>

#include "LevelGenerator.h"

namespace brisolia::levelgen {
namespace fs = std::filesystem;

namespace {

constexpr const char* usage = "usage: brisolia-levels generate --seed N --out DIR | brisolia-levels check DIR";

bool ReadFile(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  text = std::move(buffer).str();
  return true;
}

bool ParseSeed(const std::string& text, std::uint64_t& seed) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, seed);
  return !text.empty() && ec == std::errc() && ptr == end;
}

int Generate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::uint64_t seed = 0;
  bool haveSeed = false;
  std::string dir;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return err << usage << "\n", 2;
    if (args[i] == "--seed" && ParseSeed(args[i + 1], seed)) {
      haveSeed = true;
    } else if (args[i] == "--out" && !args[i + 1].empty()) {
      dir = args[i + 1];
    } else {
      return err << usage << "\n", 2;
    }
  }
  if (!haveSeed || dir.empty()) return err << usage << "\n", 2;
  if (const std::string error = WritePacks(dir, seed); !error.empty()) return err << error << "\n", 1;
  out << "wrote " << packCount << " packs to " << dir << "\n";
  return 0;
}

int Check(const std::string& dir, std::ostream& out) {
  const FolderCheck result = CheckFolder(dir);
  for (const auto& line : result.faults) out << line << "\n";
  if (!result.faults.empty()) {
    out << result.faults.size() << " fault(s) in " << result.packs << " pack(s) in " << dir << "\n";
    return 1;
  }
  out << result.packs << " pack(s) in " << dir << ": no faults\n";
  return 0;
}

}  // namespace

FolderCheck CheckFolder(const fs::path& dir, const PackRules& rules) {
  FolderCheck result;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    result.faults.push_back(dir.string() + ": not a folder");
    return result;
  }
  for (int id = 1;; ++id) {
    const fs::path file = dir / (std::to_string(id) + ".json");
    if (!fs::exists(file, ec)) break;
    ++result.packs;
    std::string text;
    if (!ReadFile(file, text)) {
      result.faults.push_back(file.string() + ": cannot be read");
      continue;
    }
    for (const auto& fault : LevelPackReader::Analyze(text, id, rules)) {
      result.faults.push_back(LevelPackReader::Format(file.string(), fault));
    }
  }
  if (result.packs == 0) result.faults.push_back((dir / "1.json").string() + ": missing, the folder holds no packs");
  return result;
}

std::string WritePacks(const fs::path& dir, std::uint64_t seed) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return dir.string() + ": cannot create folder: " + ec.message();
  const auto packs = GeneratePacks(seed);
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const fs::path file = dir / (std::to_string(i + 1) + ".json");
    std::ofstream outFile(file, std::ios::binary | std::ios::trunc);
    outFile << packs[i];
    outFile.close();
    if (!outFile) return file.string() + ": cannot write";
  }
  return {};
}

int RunLevelsTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args[0] == "generate") return Generate(args, out, err);
  if (args.size() == 2 && args[0] == "check") return Check(args[1], out);
  err << usage << "\n";
  return 2;
}

}  // namespace brisolia::levelgen
