/*
 * Paints the per-level results into an in-memory SDL surface and saves it as a PNG.
 * WriteDifficultyChart holds the surface and the SDL_ttf session, while DrawChart only paints,
 * back to front, so the order of its calls decides what covers what. Levels, rates and move counts
 * become pixels through three mapping lambdas that share one plot rectangle. The horizontal scale
 * runs from the first list entry to the last, so the list has to be in ascending level order.
 */
#include "DifficultyChart.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "DesignedCurve.h"

namespace brisolia::bot {

namespace {

constexpr int kWidth = 1800, kHeight = 720;
constexpr int kLeft = 90, kRight = 90, kTop = 70, kBottom = 80;

struct Rgb {
  Uint8 r, g, b;
};
constexpr Rgb kPaper{252, 250, 246}, kGrid{225, 222, 215}, kInk{60, 56, 52};
constexpr Rgb kBandHard{232, 140, 128}, kBandBreather{140, 204, 150}, kBandLine{206, 220, 242},
    kBandIntro{232, 226, 190};
constexpr Rgb kPass{196, 40, 90}, kMoves{40, 120, 170}, kFloor{150, 150, 150};

class Canvas {
 public:
  explicit Canvas(SDL_Surface* s) : s_(s) {}
  // SDL_FillRect clips to the surface, so a dot or line that reaches past the picture's edge is
  // cut off there.
  void Fill(int x, int y, int w, int h, Rgb c) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s_, &r, SDL_MapRGB(s_->format, c.r, c.g, c.b));
  }
  void Dot(int x, int y, int radius, Rgb c) {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (dx * dx + dy * dy <= radius * radius) Fill(x + dx, y + dy, 1, 1, c);
  }
  // Steps one pixel at a time along the longer axis, so steep lines get no gaps. Equal end points
  // give zero steps, which the ternaries keep out of the division, and one brush mark is still
  // drawn.
  void Line(int x0, int y0, int x1, int y1, Rgb c, int thick = 1) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
      const int x = x0 + (steps ? (x1 - x0) * i / steps : 0), y = y0 + (steps ? (y1 - y0) * i / steps : 0);
      Fill(x - thick / 2, y - thick / 2, thick, thick, c);
    }
  }

 private:
  SDL_Surface* s_;
};

class Text {
 public:
  Text(const std::string& file, int size) : font_(file.empty() ? nullptr : TTF_OpenFont(file.c_str(), size)) {}
  ~Text() {
    if (font_) TTF_CloseFont(font_);
  }
  bool ok() const { return font_ != nullptr; }
  /// Draws `text` with its anchor at (x, y): align -1 left, 0 centre, 1 right; vertically centred.
  void Draw(SDL_Surface* target, const std::string& text, int x, int y, int align, Rgb c) {
    if (!font_) return;
    SDL_Surface* t = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{c.r, c.g, c.b, 255});
    if (!t) return;
    // The factor (align + 1) is 0, 1 or 2 halves of the width: a text 40 wide starts at x, x - 20
    // or x - 40.
    SDL_Rect dst{x - (align + 1) * t->w / 2, y - t->h / 2, t->w, t->h};
    SDL_BlitSurface(t, nullptr, target, &dst);
    SDL_FreeSurface(t);
  }

 private:
  TTF_Font* font_;
};

Rgb BandColour(const std::string& kind) {
  if (kind == "hard") return kBandHard;
  if (kind == "breather") return kBandBreather;
  if (kind == "intro") return kBandIntro;
  return kBandLine;
}

// Declared ahead so the public function can call it; the later unnamed namespace is the same one,
// so the definition there matches.
std::string DrawChart(SDL_Surface* surface, const std::vector<LevelStats>& levels, PolicyKind policy,
                      const std::string& fontFile);

}  // namespace

std::string WriteDifficultyChart(const std::string& path, const std::vector<LevelStats>& levels, PolicyKind policy,
                                 const std::string& fontFile) {
  if (levels.empty()) return "no levels to draw";
  if (TTF_Init() != 0) return std::string("text: ") + TTF_GetError();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
  if (!surface) return std::string("picture: ") + SDL_GetError();
  // The fonts live inside DrawChart and are closed when it returns, which has to happen before
  // TTF_Quit.
  std::string error = DrawChart(surface, levels, policy, fontFile);
  if (error.empty() && IMG_SavePNG(surface, path.c_str()) != 0) error = path + ": " + IMG_GetError();
  SDL_FreeSurface(surface);
  TTF_Quit();
  return error;
}

namespace {
std::string DrawChart(SDL_Surface* surface, const std::vector<LevelStats>& levels, PolicyKind policy,
                      const std::string& fontFile) {
  Canvas canvas(surface);
  // Without the font the picture still stands, only its labels are missing.
  Text small(fontFile, 15), title(fontFile, 22);

  const int plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  const int first = levels.front().level, last = levels.back().level;
  const double span = std::max(1, last - first + 1);
  // The half step puts a level in the middle of its column. For levels 1 to 720 a column is 1620 /
  // 720 = 2.25 pixels, so level 1 lands at x = 91 and level 720 at 1708.
  auto xOf = [&](double level) { return kLeft + static_cast<int>((level - first + 0.5) / span * plotW); };
  // Surface y grows downwards, hence 1 - rate: with plotH 570, rate 1 is at y = 70 and rate 0 at
  // 640.
  auto yOfRate = [&](double rate) { return kTop + static_cast<int>((1.0 - rate) * plotH); };
  // The right scale ends at 72 moves, the same height as 100%; 36 moves lie at y = 355. The axis
  // labels below count to the same 72, so change both together.
  auto yOfMoves = [&](double moves) { return kTop + static_cast<int>((1.0 - moves / 72.0) * plotH); };

  canvas.Fill(0, 0, kWidth, kHeight, kPaper);
  // The designed bands, behind everything.
  for (const auto& s : levels) {
    const Band band = DesignedBand(s.level);
    // Edges half a level to either side make neighbouring bands meet: of levels 1 to 720, level 10
    // covers x 110 up to 112, where level 11 starts. The max keeps a band visible when columns are
    // narrower than a pixel.
    const int x0 = xOf(s.level - 0.5), x1 = std::max(x0 + 1, xOf(s.level + 0.5));
    const int y0 = yOfRate(band.high), y1 = yOfRate(band.low);
    canvas.Fill(x0, y0, x1 - x0, std::max(1, y1 - y0), BandColour(band.kind));
  }
  for (int p = 0; p <= 100; p += 25) {
    canvas.Line(kLeft, yOfRate(p / 100.0), kLeft + plotW, yOfRate(p / 100.0), kGrid);
    small.Draw(surface, std::to_string(p) + "%", kLeft - 10, yOfRate(p / 100.0), 1, kPass);
  }
  for (int m = 0; m <= 72; m += 12) small.Draw(surface, std::to_string(m), kLeft + plotW + 10, yOfMoves(m), -1, kMoves);
  if (policy == PolicyKind::Lookahead) {
    canvas.Line(kLeft, yOfRate(kLookaheadFloor), kLeft + plotW, yOfRate(kLookaheadFloor), kFloor, 2);
  }
  // Level numbers: a tick every 10, 60 or 100 levels, whichever keeps labels apart.
  const int every = span <= 40 ? 1 : span <= 120 ? 10 : span <= 360 ? 30 : 60;
  for (int l = first; l <= last; ++l) {
    // The first level gets its label even off the step. Levels 1 to 720 use a step of 60: 1, 60,
    // 120 and so on to 720, about 135 pixels apart.
    if (l != first && l % every != 0) continue;
    canvas.Line(xOf(l), kTop + plotH, xOf(l), kTop + plotH + 6, kInk);
    small.Draw(surface, std::to_string(l), xOf(l), kTop + plotH + 18, 0, kInk);
  }
  canvas.Line(kLeft, kTop + plotH, kLeft + plotW, kTop + plotH, kInk, 2);
  canvas.Line(kLeft, kTop, kLeft, kTop + plotH, kInk, 2);
  canvas.Line(kLeft + plotW, kTop, kLeft + plotW, kTop + plotH, kInk, 2);

  // Best-5% moves as a thin line, pass rate as joined dots over it.
  for (size_t i = 1; i < levels.size(); ++i)
    canvas.Line(xOf(levels[i - 1].level), yOfMoves(levels[i - 1].best5Moves), xOf(levels[i].level),
                yOfMoves(levels[i].best5Moves), kMoves);
  // Starts at the second entry, as a segment needs two; a single level shows up only as its dot.
  for (size_t i = 1; i < levels.size(); ++i)
    canvas.Line(xOf(levels[i - 1].level), yOfRate(levels[i - 1].passRate), xOf(levels[i].level),
                yOfRate(levels[i].passRate), kPass);
  // Long lists pack levels a few pixels apart, where the larger dots would merge into one thick
  // band.
  const int radius = levels.size() > 200 ? 2 : 4;
  for (const auto& s : levels) canvas.Dot(xOf(s.level), yOfRate(s.passRate), radius, kPass);

  title.Draw(surface, "Brisolia difficulty: " + PolicyName(policy) + " pass rate by level", kLeft, 30, -1, kInk);
  int lx = kLeft + plotW - 940;
  // Each call moves lx on, so entries stand in call order. The text width is estimated at 8 pixels
  // a character, not measured: "hard" takes 24 + 24 + 32 = 80. Longer texts may need a start
  // further left than 940.
  auto legend = [&](Rgb c, const std::string& text) {
    canvas.Fill(lx, 24, 18, 12, c);
    small.Draw(surface, text, lx + 24, 30, -1, kInk);
    lx += 24 + 24 + static_cast<int>(text.size()) * 8;
  };
  legend(kPass, "pass rate (left)");
  legend(kMoves, "best 5% moves (right)");
  legend(kBandLine, "designed band");
  legend(kBandHard, "hard");
  legend(kBandBreather, "breather");
  small.Draw(surface, "level", kLeft + plotW / 2, kHeight - 22, 0, kInk);
  return {};
}
}  // namespace

}  // namespace brisolia::bot
