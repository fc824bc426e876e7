#include "LevelGenerator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <numeric>
#include <random>
#include <sstream>

#include "levels/LevelPackReader.h"

namespace brisolia::levelgen {
namespace {

constexpr int W = boardWidth;
constexpr int H = boardHeight;

/// mt19937_64 is fully specified by the standard; the draws on top of it are ours, so the
/// packs come out the same with every standard library.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : engine_(seed) {}

  /// Uniform in [0, n), by rejection so that no value is favoured.
  int Below(int n) {
    const std::uint64_t range = static_cast<std::uint64_t>(n);
    const std::uint64_t limit = std::mt19937_64::max() - std::mt19937_64::max() % range;
    std::uint64_t r;
    do r = engine_();
    while (r >= limit);
    return static_cast<int>(r % range);
  }
  int Between(int low, int high) { return low + Below(high - low + 1); }  // both ends included
  bool Percent(int p) { return Below(100) < p; }

  template <class T>
  void Shuffle(std::vector<T>& v) {
    for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[Below(i + 1)]);
  }

 private:
  std::mt19937_64 engine_;
};

/// SplitMix64's finaliser: turns nearby numbers into unrelated generator seeds.
std::uint64_t Mix(std::uint64_t z) {
  z += 0x9e3779b97f4a7c15u;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

/// holes[y][x], y = 0 at the bottom.
using Holes = std::array<std::array<bool, W>, H>;

void SetMirrored(Holes& h, int x, int y) {
  if (x < 0 || x >= W || y < 0 || y >= H) return;
  h[y][x] = true;
  h[y][W - 1 - x] = true;
}

// Shape families, roughly in the order the game introduces them. `strength` (0..1000)
// scales how much of the board a shape takes away.

Holes CornerCuts(Rng& rng, int strength) {
  Holes h{};
  const int steps = 1 + rng.Below(1 + strength / 350);
  const int which = rng.Below(3);  // 0 top, 1 bottom, 2 both
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W / 2; ++x) {
      const bool top = x + (H - 1 - y) < steps;
      const bool bottom = x + y < steps;
      if ((which != 1 && top) || (which != 0 && bottom)) SetMirrored(h, x, y);
    }
  }
  return h;
}

Holes SideNotches(Rng& rng, int strength) {
  Holes h{};
  const int depth = 1 + rng.Below(1 + strength / 500);
  const int length = rng.Between(2, 4);
  const int y0 = rng.Between(1, H - 1 - length);
  for (int y = y0; y < y0 + length; ++y)
    for (int x = 0; x < depth; ++x) SetMirrored(h, x, y);
  return h;
}

Holes CentreNotch(Rng& rng, int strength) {
  Holes h{};
  const int halfWidth = 1 + rng.Below(1 + strength / 500);  // 2 or 4 columns wide
  const int depth = rng.Between(2, 3 + strength / 250);
  const bool fromTop = rng.Percent(60);
  for (int d = 0; d < depth; ++d) {
    const int y = fromTop ? H - 1 - d : d;
    for (int x = W / 2 - halfWidth; x < W / 2; ++x) SetMirrored(h, x, y);
  }
  return h;
}

Holes HoleColumns(Rng& rng, int strength) {
  Holes h{};
  if (rng.Percent(strength / 15)) {
    // A split: the two middle columns go, leaving two towers side by side.
    for (int y = 0; y < H; ++y) SetMirrored(h, W / 2 - 1, y);
    return h;
  }
  const int x = rng.Between(1, W / 2 - 1);
  const int length = rng.Between(2, 3 + strength / 250);
  const int y0 = rng.Between(0, H - length);
  for (int y = y0; y < y0 + length; ++y) SetMirrored(h, x, y);
  return h;
}

Holes Hourglass(Rng& rng, int strength) {
  Holes h{};
  const bool diamond = rng.Percent(50);  // narrow at both ends instead of in the waist
  const int maxCut = 1 + rng.Below(1 + strength / 400);
  for (int y = 0; y < H; ++y) {
    const int fromMiddle = std::abs(y - H / 2);
    const int cut = diamond ? std::max(0, fromMiddle - (H / 2 - maxCut)) : std::max(0, maxCut - fromMiddle);
    for (int x = 0; x < cut; ++x) SetMirrored(h, x, y);
  }
  return h;
}

Holes Islands(Rng& rng, int strength) {
  Holes h{};
  const int gapRow = rng.Between(3, 5);
  for (int x = 0; x < W; ++x) h[gapRow][x] = true;
  if (rng.Percent(strength / 12)) {
    for (int y = 0; y < H; ++y) SetMirrored(h, W / 2 - 1, y);  // four islands
  } else {
    for (int x = 0; x < 2; ++x) h[gapRow][W / 2 - 1 + x] = false;  // a bridge keeps one island wide
  }
  return h;
}

Holes Scattered(Rng& rng, int strength) {
  Holes h{};
  const int pairs = 2 + rng.Below(2 + strength / 150);
  for (int i = 0; i < pairs; ++i) SetMirrored(h, rng.Below(W / 2), rng.Below(H));
  return h;
}

Holes Ring(Rng& rng, int strength) {
  Holes h{};
  const int halfWidth = 1 + rng.Below(1 + strength / 500);
  const int height = rng.Between(2, 3 + strength / 500);
  const int y0 = rng.Between(2, H - 2 - height);
  for (int y = y0; y < y0 + height; ++y)
    for (int x = W / 2 - halfWidth; x < W / 2; ++x) SetMirrored(h, x, y);
  return h;
}

Holes Cross(Rng& rng, int strength) {
  Holes h{};
  const int armX = 2 + rng.Below(1 + strength / 700);
  const int armY = 2 + rng.Below(1 + strength / 700);
  for (int y = 0; y < H; ++y) {
    const bool cornerRow = y < armY || y >= H - armY;
    for (int x = 0; x < W / 2; ++x)
      if (cornerRow && x < armX && (x + std::min(y, H - 1 - y)) < armX + 1) SetMirrored(h, x, y);
  }
  return h;
}

using Shape = Holes (*)(Rng&, int);
constexpr std::array<Shape, 9> shapes = {CornerCuts, SideNotches, CentreNotch, HoleColumns, Hourglass,
                                         Ring,       Scattered,   Islands,     Cross};

int CountHoles(const Holes& h) {
  int n = 0;
  for (const auto& row : h) n += static_cast<int>(std::count(row.begin(), row.end(), true));
  return n;
}

/// Every cell must be able to join a group, and the board may not just get narrower.
bool Playable(const Holes& h, int maxHoles) {
  const int holes = CountHoles(h);
  if (holes > maxHoles || W * H - holes < minCells) return false;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      if (h[y][x]) continue;
      const bool left = x > 0 && !h[y][x - 1], right = x < W - 1 && !h[y][x + 1];
      const bool down = y > 0 && !h[y - 1][x], up = y < H - 1 && !h[y + 1][x];
      if (!left && !right && !down && !up) return false;
    }
  }
  for (const int x : {0, W - 1}) {
    bool empty = true;
    for (int y = 0; y < H; ++y) empty = empty && h[y][x];
    if (empty) return false;
  }
  return true;
}

/// Difficulty 0..1000: rises through the game in waves of ten, each ending on a hard level
/// that is followed by a breather.
int Difficulty(Rng& rng, int index) {
  static constexpr std::array<int, 10> wave = {-250, -80, -30, 0, 70, -90, 10, 50, 100, 190};
  const int base = 60 + index * 800 / (packCount * levelsPerPack - 1);
  return std::clamp(base + wave[index % 10] + rng.Between(-40, 40), 0, 1000);
}

Holes MakeShape(Rng& rng, int index, int difficulty) {
  if (index < 3) return Holes{};
  const int maxHoles = 3 + difficulty * (W * H - minCells - 3) / 1000;
  const int unlocked = std::min<int>(shapes.size(), 1 + index * static_cast<int>(shapes.size()) / 400);
  const int fullChance = std::max(5, 50 - difficulty / 20);
  if (rng.Percent(fullChance)) return Holes{};
  for (int attempt = 0; attempt < 40; ++attempt) {
    // Newer shapes are favoured so that each one is seen soon after it arrives.
    const int pick = std::max(rng.Below(unlocked), rng.Below(unlocked));
    Holes h = shapes[pick](rng, difficulty);
    if (difficulty > 600 && rng.Percent(difficulty / 20)) {
      const Holes more = shapes[rng.Below(unlocked)](rng, difficulty);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) h[y][x] = h[y][x] || more[y][x];
    }
    if (Playable(h, maxHoles)) return h;
  }
  return Holes{};
}

bool HasPair(const std::vector<std::vector<int>>& v) {
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      if (v[y][x] < 0) continue;
      if ((x + 1 < W && v[y][x + 1] == v[y][x]) || (y + 1 < H && v[y + 1][x] == v[y][x])) return true;
    }
  }
  return false;
}

int Count(const std::vector<std::vector<int>>& v, int colour) {
  int n = 0;
  for (const auto& row : v) n += static_cast<int>(std::count(row.begin(), row.end(), colour));
  return n;
}

std::vector<std::vector<int>> Paint(Rng& rng, const Holes& holes, const std::vector<int>& palette, int difficulty) {
  // Copying a neighbour's colour grows groups; easy levels get bigger ones.
  const int clump = 45 - difficulty * 40 / 1000;
  std::vector<std::vector<int>> v(H, std::vector<int>(W, -1));
  std::vector<std::pair<int, int>> cells;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      if (holes[y][x]) continue;
      cells.emplace_back(x, y);
      const bool hasLeft = x > 0 && v[y][x - 1] >= 0, hasDown = y > 0 && v[y - 1][x] >= 0;
      if ((hasLeft || hasDown) && rng.Percent(clump)) {
        v[y][x] = (hasLeft && (!hasDown || rng.Percent(50))) ? v[y][x - 1] : v[y - 1][x];
      } else {
        v[y][x] = palette[rng.Below(static_cast<int>(palette.size()))];
      }
    }
  }
  // Every colour of the palette shows, so the refill values are the ones planned.
  for (const int colour : palette) {
    while (Count(v, colour) == 0) {
      const auto [x, y] = cells[rng.Below(static_cast<int>(cells.size()))];
      if (Count(v, v[y][x]) > 1) v[y][x] = colour;
    }
  }
  // The first tap needs a group of two.
  while (!HasPair(v)) {
    const auto [x, y] = cells[rng.Below(static_cast<int>(cells.size()))];
    const bool right = rng.Percent(50);
    const int nx = right ? x + 1 : x, ny = right ? y : y + 1;
    if (nx < W && ny < H && v[ny][nx] >= 0 && Count(v, v[ny][nx]) > 1) v[ny][nx] = v[y][x];
  }
  return v;
}

std::uint64_t LevelStream(std::uint64_t seed, int index, int attempt) {
  const std::uint64_t base = Mix(seed ^ Mix(static_cast<std::uint64_t>(index)));
  return attempt == 0 ? base : Mix(base ^ Mix(0x5bd1e995u + static_cast<std::uint64_t>(attempt)));
}

/// Gives the first target a colour the layout lacks and paints `cells` layout cells in it: from none
/// (the target starts off the board, the easiest shape of three colours) up to as many as a fourth
/// colour would have, in small steps between a three- and a four-colour layout. With no cell it has
/// to be the colour the refill adds to three; with some, any colour the palette lacks.
void SeedTargetColour(Rng& rng, LevelData& level, const std::vector<int>& palette, int cells) {
  int extra = 0;
  while (std::find(palette.begin(), palette.end(), extra) != palette.end()) ++extra;
  std::vector<int> absent;
  for (int c = 0; c < gemKinds; ++c)
    if (std::find(palette.begin(), palette.end(), c) == palette.end()) absent.push_back(c);
  const int colour = cells > 0 ? absent[rng.Below(static_cast<int>(absent.size()))] : extra;
  std::vector<int> others(palette);
  rng.Shuffle(others);
  const std::size_t count = level.targets.size();
  level.targets = {colour};
  for (std::size_t t = 1; t < count; ++t) level.targets.push_back(others[t - 1]);

  auto& v = level.values;
  std::vector<std::pair<int, int>> free;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (v[y][x] >= 0) free.emplace_back(x, y);
  rng.Shuffle(free);
  int painted = 0;
  for (const auto& [x, y] : free) {
    if (painted == cells) break;
    // Every colour of the palette stays on the board, and the board keeps a group of two.
    if (Count(v, v[y][x]) <= 1) continue;
    const int was = v[y][x];
    v[y][x] = colour;
    if (!HasPair(v)) {
      v[y][x] = was;
      continue;
    }
    ++painted;
  }
  if (painted == 0) level.targets[0] = extra;  // off the board after all: only the refill's colour comes
}

}  // namespace

int PlannedDifficulty(std::uint64_t seed, int index) {
  Rng rng(LevelStream(seed, index, 0));
  return Difficulty(rng, index);
}

LevelData GenerateLevel(std::uint64_t seed, int index, const Recipe& recipe) {
  // One stream per level and attempt, so a change to one level's recipe leaves the others alone.
  Rng rng(LevelStream(seed, index, recipe.attempt));
  const int planned = Difficulty(rng, index);
  const int difficulty = recipe.difficulty >= 0 ? std::clamp(recipe.difficulty, 0, 1000) : planned;
  const Holes holes = MakeShape(rng, index, difficulty);

  const int drawnColours = 2 + std::clamp((difficulty * 4 + 100 + rng.Between(-150, 150)) / 1000, 0, 3);
  const int colours = recipe.colours > 0 ? std::clamp(recipe.colours, 2, 5) : drawnColours;
  std::vector<int> palette(gemKinds);
  std::iota(palette.begin(), palette.end(), 0);
  rng.Shuffle(palette);
  palette.resize(colours);

  LevelData level;
  level.values = Paint(rng, holes, palette, difficulty);

  std::vector<int> refill = LevelPackReader::RefillValues(level, PackRules{W, H, gemKinds});
  const int drawnTargets = 1 + std::clamp((difficulty * 3 - 150 + rng.Between(-150, 150)) / 1000, 0, 2);
  const int targets = recipe.targets > 0 ? std::clamp(recipe.targets, 1, 3) : drawnTargets;
  rng.Shuffle(refill);
  refill.resize(std::min<std::size_t>(refill.size(), targets));
  level.targets = refill;
  if (recipe.targetCells >= 0 && colours == 3) {
    // Its own stream, so that levels without it keep every draw they had.
    Rng seeding(Mix(LevelStream(seed, index, recipe.attempt) ^ 0x7461726765747321u));
    SeedTargetColour(seeding, level, palette, std::min(recipe.targetCells, kMaxTargetCells));
  }
  return level;
}

std::string PackJson(const std::vector<LevelData>& levels) {
  std::string out = "{\n  \"levelsCount\": " + std::to_string(levels.size()) + ",\n  \"levels\": [\n";
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const LevelData& level = levels[i];
    out += "    {\n      \"values\": [\n";
    for (int y = static_cast<int>(level.values.size()) - 1; y >= 0; --y) {
      out += "        [";
      for (std::size_t x = 0; x < level.values[y].size(); ++x) {
        const int v = level.values[y][x];
        out += (x ? ", " : "") + std::string(v >= 0 ? " " : "") + std::to_string(v);
      }
      out += y > 0 ? "],\n" : "]\n";
    }
    out += "      ],\n      \"targets\": [";
    for (std::size_t t = 0; t < level.targets.size(); ++t) out += (t ? ", " : "") + std::to_string(level.targets[t]);
    out += i + 1 < levels.size() ? "]\n    },\n" : "]\n    }\n";
  }
  out += "  ]\n}\n";
  return out;
}

std::vector<std::string> GeneratePacks(std::uint64_t seed, const Recipes& recipes) {
  std::vector<std::string> packs;
  for (int p = 0; p < packCount; ++p) {
    std::vector<LevelData> levels;
    for (int i = 0; i < levelsPerPack; ++i) {
      const int index = p * levelsPerPack + i;
      levels.push_back(
          GenerateLevel(seed, index, index < static_cast<int>(recipes.size()) ? recipes[index] : Recipe{}));
    }
    packs.push_back(PackJson(levels));
  }
  return packs;
}

std::string ReadRecipes(const std::string& text, Recipes& recipes) {
  recipes.assign(packCount * levelsPerPack, Recipe{});
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    int level = 0;
    if (!(fields >> level)) continue;  // a blank or comment line
    // Three fields, then the optional shape pins: colours and targets together, then the target cells.
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    std::vector<int> n;
    bool numbers = words.size() == 2 || words.size() == 4 || words.size() == 5;
    for (const std::string& w : words) {
      int value = 0;
      const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
      numbers = numbers && ec == std::errc() && ptr == w.data() + w.size();
      n.push_back(value);
    }
    Recipe r;
    if (numbers) {
      r.difficulty = n[0], r.attempt = n[1];
      if (n.size() >= 4) r.colours = n[2], r.targets = n[3];
      if (n.size() == 5) r.targetCells = n[4];
    }
    if (!numbers || level < 1 || level > packCount * levelsPerPack || r.difficulty < -1 || r.difficulty > 1000 ||
        r.attempt < 0 || (n.size() >= 4 && (r.colours < 2 || r.colours > 5 || r.targets < 1 || r.targets > 3)) ||
        (n.size() == 5 && (r.colours != 3 || r.targetCells < 0 || r.targetCells > kMaxTargetCells)))
      return "line " + std::to_string(number) +
             ": expected \"level difficulty attempt [colours targets [targetCells]]\" with level 1 to 720, "
             "difficulty -1 to 1000, colours 2 to 5, targets 1 to 3, target cells 0 to " +
             std::to_string(kMaxTargetCells) + " with 3 colours";
    recipes[level - 1] = r;
  }
  return {};
}

std::string FormatRecipes(const Recipes& recipes) {
  std::string out =
      "# level difficulty attempt [colours targets [targetCells]]: how brisolia-levels tune made each level "
      "(difficulty -1: as planned; colours and targets, when given, replace the drawn numbers; target cells: the "
      "first target is the colour only the refill brings, with that many cells in the layout)\n";
  for (std::size_t i = 0; i < recipes.size(); ++i)
    out += std::to_string(i + 1) + " " + std::to_string(recipes[i].difficulty) + " " +
           std::to_string(recipes[i].attempt) +
           (recipes[i].colours > 0 ? " " + std::to_string(recipes[i].colours) + " " + std::to_string(recipes[i].targets)
                                   : std::string()) +
           (recipes[i].colours > 0 && recipes[i].targetCells >= 0 ? " " + std::to_string(recipes[i].targetCells)
                                                                  : std::string()) +
           "\n";
  return out;
}

}  // namespace brisolia::levelgen
