#include "backends/sdl/SdlTextCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/Log.h"

#ifndef BRISOLIA_FONT
#define BRISOLIA_FONT "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
#endif
#ifndef BRISOLIA_FONT_REGULAR
#define BRISOLIA_FONT_REGULAR "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf"
#endif

namespace brisolia {

namespace {
/// Frames after which a font nobody used is closed, with its glyphs and shaping tables.
constexpr unsigned long kFontFrames = 60;
/// Frames whose lines are never evicted for the budget: the last one and this one. Lines drawn
/// every frame stay; the sizes a shrinking text went through (a new line each frame) go at once.
constexpr unsigned long kRecentFrames = 2;
constexpr size_t kMaxMeasured = 1024;

int RoundPixels(float pixels) { return std::clamp(static_cast<int>(std::lround(pixels)), 1, 512); }

/// A size at or above pixels, from a short ladder (steps of at most 1/8), for text whose size animates.
int BucketPixels(float pixels) {
  const int v = RoundPixels(std::ceil(pixels));
  int pow2 = 1;
  while (pow2 * 2 <= v) pow2 *= 2;
  const int step = std::max(2, pow2 / 8);
  return std::min(512, (v + step - 1) / step * step);
}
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

std::string Key(std::string_view text, int pixels, const SdlTextCache::Style& s) {
  char style[64];
  std::snprintf(style, sizeof style, "|%d|%d|%02x%02x%02x%02x|%02x%02x%02x%02x", pixels, s.bold ? 1 : 0, s.fill.r,
                s.fill.g, s.fill.b, s.fill.a, s.outline.r, s.outline.g, s.outline.b, s.outline.a);
  return std::string(text) + style;
}
}  // namespace

SdlTextCache::SdlTextCache(SDL_Renderer* renderer, size_t maxEntries, size_t byteBudget)
    : renderer_(renderer), maxEntries_(maxEntries), budget_(byteBudget), formats_(SdlTextureFormats::For(renderer)) {}

SdlTextCache::~SdlTextCache() {
  for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.line.texture);
  for (auto& [key, open] : fonts_) TTF_CloseFont(open.font);
}

void SdlTextCache::BeginFrame() {
  ++frame_;
  for (auto it = fonts_.begin(); it != fonts_.end();) {
    if (frame_ - it->second.lastFrame <= kFontFrames) {
      ++it;
      continue;
    }
    TTF_CloseFont(it->second.font);
    it = fonts_.erase(it);
  }
  measuredSizes_.BeginFrame();
  settled_.BeginFrame();
  std::swap(steadySizesLast_, steadySizesNow_);
  steadySizesNow_.clear();
}

const std::vector<char>* SdlTextCache::FontBytes(bool bold) {
  if (auto it = fontFiles_.find(bold); it != fontFiles_.end()) return it->second.empty() ? nullptr : &it->second;
  std::vector<char>& bytes = fontFiles_[bold];
  const std::string file = FontFile(bold);
  if (!file.empty()) {
    // In one read: the font is hundreds of kilobytes, too many to take a character at a time.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
    in.seekg(0);
    if (!bytes.empty() && !in.read(bytes.data(), size)) bytes.clear();
  }
  if (bytes.empty() && !fontWarned_) {
    Log::Warn("text: no font to draw with (", file.empty() ? "none found" : "cannot read " + file, ")");
    fontWarned_ = true;
  }
  return bytes.empty() ? nullptr : &bytes;
}

TTF_Font* SdlTextCache::Font(bool bold, int pixels, int outline, bool steady) {
  // One font object per weight, with and without an outline, set to the size asked for: a font opened
  // per size keeps its own copy of the shaping tables, and a text that zooms passes through dozens.
  // Sizes in motion have objects of their own, so a zoom does not flush the glyphs of the steady labels.
  const auto key = std::make_tuple(bold, outline > 0, steady);
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    OpenFont& open = it->second;
    open.lastFrame = frame_;
    if (open.pixels != pixels && TTF_SetFontSize(open.font, pixels) == 0) open.pixels = pixels;
    if (open.outline != outline) {
      TTF_SetFontOutline(open.font, outline);
      open.outline = outline;
    }
    return open.pixels == pixels ? open.font : nullptr;
  }
  const std::vector<char>* bytes = FontBytes(bold);
  if (!bytes) return nullptr;
  TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, pixels);
  if (!font) {
    if (!fontWarned_) Log::Warn("text: cannot open the font (", TTF_GetError(), ")");
    fontWarned_ = true;
    return nullptr;
  }
  // The outline has a font object of its own: switching it on and off would flush the glyphs each time.
  if (outline > 0) TTF_SetFontOutline(font, outline);
  fonts_[key] = {font, pixels, outline, frame_};
  return font;
}

float SdlTextCache::Measure(std::string_view text, float pixels, bool bold) {
  // The exact size once some text has held it; else a bucket size, scaled: a label whose size animates
  // must not be shaped anew at every size it passes through.
  const int exact = RoundPixels(pixels);
  const bool steady = measuredSizes_.Steady(std::to_string(exact * 2 + (bold ? 1 : 0)));
  const int px = steady ? exact : BucketPixels(pixels);
  // Labels are laid out every frame; shaping the same run again each time is most of a frame's layout.
  std::string key(text);
  key += '\0';
  key += std::to_string(px * 2 + (bold ? 1 : 0));
  auto it = measured_.find(key);
  if (it == measured_.end()) {
    TTF_Font* font = Font(bold, px, 0, steady);
    if (!font) return -1;
    if (text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h) != 0) w = 0;
    if (measured_.size() >= kMaxMeasured) measured_.clear();
    it = measured_.emplace(std::move(key), w).first;
  }
  return static_cast<float>(it->second) * pixels / static_cast<float>(px);
}

SDL_Surface* SdlTextCache::Render(const std::string& text, const Style& style, int pixels, bool steady, int* padX,
                                  int* padY) {
  *padX = *padY = 0;
  TTF_Font* font = Font(style.bold, pixels, 0, steady);
  if (!font) return nullptr;
  SDL_Surface* fill = TTF_RenderUTF8_Blended(font, text.c_str(), style.fill);
  if (!fill || style.outline.a == 0) return fill;
  TTF_Font* outlined = Font(style.bold, pixels, OutlinePixels(pixels), steady);
  SDL_Surface* under = outlined ? TTF_RenderUTF8_Blended(outlined, text.c_str(), style.outline) : nullptr;
  if (!under) return fill;
  // The outline run is wider by the outline on each side; the fill goes centred on top of it.
  SDL_Rect at{(under->w - fill->w) / 2, (under->h - fill->h) / 2, fill->w, fill->h};
  SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
  SDL_BlitSurface(fill, nullptr, under, &at);
  SDL_FreeSurface(fill);
  *padX = at.x;
  *padY = at.y;
  return under;
}

SdlTextCache::Line SdlTextCache::Get(std::string_view text, const Style& style) {
  if (text.empty()) return {};
  const int exact = RoundPixels(style.pixels);
  const std::string exactKey = Key(text, exact, style);
  // A size that some text held last frame is taken as steady too: a counter whose digits change keeps its size.
  const int sizeKey = exact * 2 + (style.bold ? 1 : 0);
  const bool steady = settled_.Steady(exactKey) || steadySizesLast_.count(sizeKey);
  if (steady) steadySizesNow_.insert(sizeKey);
  const int px = steady ? exact : BucketPixels(style.pixels);
  const float scale = style.pixels / static_cast<float>(px);
  const std::string key = steady ? exactKey : Key(text, px, style);
  if (auto it = entries_.find(key); it != entries_.end()) {
    if (!dry_) {
      ages_.splice(ages_.begin(), ages_, it->second.age);
      it->second.frame = frame_;
    }
    Line line = it->second.line;
    line.scale = scale;
    return line;
  }
  Line line;
  line.scale = scale;
  if (dry_) {
    line.id = std::hash<std::string>{}(key);
    return line;
  }
  SDL_Surface* surface = Render(std::string(text), style, px, steady, &line.padX, &line.padY);
  if (!surface) return {};
  line.w = surface->w;
  line.h = surface->h;
  line.id = std::hash<std::string>{}(key);
  line.texture = MakeTexture(renderer_, surface, formats_.alpha);
  SDL_FreeSurface(surface);
  if (!line.texture) return {};
  SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(line.texture, SDL_ScaleModeLinear);
  ages_.push_front(key);
  entries_[key] = Entry{line, ages_.begin(), frame_};
  bytes_ += static_cast<size_t>(line.w) * line.h * 4;
  // Least recently drawn first, but never a line of the last frames: a counter's old digits go,
  // the lines on the screen stay even when together they are over the budget.
  while (entries_.size() > 1 && (entries_.size() > maxEntries_ || bytes_ > budget_)) {
    auto old = entries_.find(ages_.back());
    if (frame_ - old->second.frame < kRecentFrames) break;
    bytes_ -= static_cast<size_t>(old->second.line.w) * old->second.line.h * 4;
    SDL_DestroyTexture(old->second.line.texture);
    entries_.erase(old);
    ages_.pop_back();
  }
  return line;
}

}  // namespace brisolia
