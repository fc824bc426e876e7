/*
 * Turns strings into textures and keeps them for reuse. A lookup in Get either finds a finished
 * line by its key or has Render draw one, with fonts that Font opens on demand, and uploads the
 * result. The lines live in entries_, while ages_ lists their keys with the latest used in front,
 * so both must change together. Measure shares the fonts but creates no texture.
 */
#include "platform/sdl/SdlTextCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/Log.h"

#ifndef BRISOLIA_FONT
#define BRISOLIA_FONT "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
#endif
#ifndef BRISOLIA_FONT_REGULAR
#define BRISOLIA_FONT_REGULAR "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf"
#endif

namespace brisolia {

namespace {
constexpr int kMaxFonts = 32;

// Fonts are opened at whole sizes from 1 to 512; callers make up the difference by scaling, so
// 30.4 becomes 30 with a scale of about 1.013.
int RoundPixels(float pixels) { return std::clamp(static_cast<int>(std::lround(pixels)), 1, 512); }
// A twelfth of the size, but at least 1: 48 gives 4, and 5 still gives 1.
int OutlinePixels(int pixels) { return std::max(1, static_cast<int>(std::lround(pixels / 12.f))); }

/// The font file for a weight: ours first, then the other weight, then DejaVu.
std::string FontFile(bool bold) {
  const char* candidates[] = {
      bold ? BRISOLIA_FONT : BRISOLIA_FONT_REGULAR, bold ? BRISOLIA_FONT_REGULAR : BRISOLIA_FONT,
      bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  std::error_code ec;
  for (const char* file : candidates)
    if (file && *file && std::filesystem::exists(file, ec)) return file;
  return {};
}

// Holds everything that changes the pixels. The exact fractional size is left out, so sizes that
// round alike share one texture.
std::string Key(std::string_view text, int pixels, const SdlTextCache::Style& s) {
  char style[64];
  std::snprintf(style, sizeof style, "|%d|%d|%02x%02x%02x%02x|%02x%02x%02x%02x", pixels, s.bold ? 1 : 0, s.fill.r,
                s.fill.g, s.fill.b, s.fill.a, s.outline.r, s.outline.g, s.outline.b, s.outline.a);
  return std::string(text) + style;
}
}  // namespace

SdlTextCache::SdlTextCache(SDL_Renderer* renderer, size_t maxEntries) : renderer_(renderer), maxEntries_(maxEntries) {}

SdlTextCache::~SdlTextCache() {
  for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.line.texture);
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

// Returns null when no font opens. The pointer stays owned by fonts_ and may be closed by a later
// call that finds the table full, so don't hold it across calls.
TTF_Font* SdlTextCache::Font(bool bold, int pixels, int outline) {
  const auto key = std::make_tuple(bold, pixels, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (fonts_.size() >= kMaxFonts) {  // sizes change with the window; start over rather than grow
    for (auto& [k, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
  }
  const std::string file = FontFile(bold);
  TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixels);
  if (!font) {
    if (!fontWarned_) Log::Warn("text: no font to draw with (", file.empty() ? "none found" : TTF_GetError(), ")");
    fontWarned_ = true;
    return nullptr;
  }
  // Separate font objects per outline width: switching the outline on one font flushes its glyph cache.
  if (outline > 0) TTF_SetFontOutline(font, outline);
  fonts_[key] = font;
  return font;
}

// Returns -1 without a font, even for empty text, and 0 for empty text or a failed measurement.
// Outlines are not counted.
float SdlTextCache::Measure(std::string_view text, float pixels, bool bold) {
  const int px = RoundPixels(pixels);
  TTF_Font* font = Font(bold, px, 0);
  if (!font) return -1;
  int w = 0, h = 0;
  if (text.empty() || TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h) != 0) return 0;
  return static_cast<float>(w) * pixels / static_cast<float>(px);
}

SDL_Surface* SdlTextCache::Render(const std::string& text, const Style& style, int pixels, int* padX, int* padY) {
  *padX = *padY = 0;
  TTF_Font* font = Font(style.bold, pixels, 0);
  if (!font) return nullptr;
  SDL_Surface* fill = TTF_RenderUTF8_Blended(font, text.c_str(), style.fill);
  if (!fill || style.outline.a == 0) return fill;
  // The fill is already rendered here, which matters because this call may close the font used for
  // it.
  TTF_Font* outlined = Font(style.bold, pixels, OutlinePixels(pixels));
  SDL_Surface* under = outlined ? TTF_RenderUTF8_Blended(outlined, text.c_str(), style.outline) : nullptr;
  if (!under) return fill;
  // The outline run is wider by the outline on each side; the fill goes centred on top of it.
  SDL_Rect at{(under->w - fill->w) / 2, (under->h - fill->h) / 2, fill->w, fill->h};
  // Blending keeps the outline visible through the fill's transparent pixels. With a fill 100 wide
  // and an outline run 106 wide, the fill lands at x = 3, which becomes padX.
  SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
  SDL_BlitSurface(fill, nullptr, under, &at);
  SDL_FreeSurface(fill);
  *padX = at.x;
  *padY = at.y;
  return under;
}

// The cache keeps ownership of the returned texture, which lasts until its entry is evicted.
// Failures return an empty line and are not stored, so the next call tries again.
SdlTextCache::Line SdlTextCache::Get(std::string_view text, const Style& style) {
  if (text.empty()) return {};
  const int px = RoundPixels(style.pixels);
  const float scale = style.pixels / static_cast<float>(px);
  const std::string key = Key(text, px, style);
  if (auto it = entries_.find(key); it != entries_.end()) {
    ages_.splice(ages_.begin(), ages_, it->second.age);
    // A copy takes this caller's scale, since the entry may have been made for another size with
    // the same rounding.
    Line line = it->second.line;
    line.scale = scale;
    return line;
  }
  Line line;
  line.scale = scale;
  SDL_Surface* surface = Render(std::string(text), style, px, &line.padX, &line.padY);
  if (!surface) return {};
  line.w = surface->w;
  line.h = surface->h;
  line.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!line.texture) return {};
  SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(line.texture, SDL_ScaleModeLinear);
  ages_.push_front(key);
  entries_[key] = Entry{line, ages_.begin()};
  // Drops the longest unused lines from the back.
  while (entries_.size() > maxEntries_) {
    auto old = entries_.find(ages_.back());
    SDL_DestroyTexture(old->second.line.texture);
    entries_.erase(old);
    ages_.pop_back();
  }
  return line;
}

}  // namespace brisolia
