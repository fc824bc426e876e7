#include "platform/sdl/SdlSpriteCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/Log.h"

namespace brisolia {

namespace {
constexpr int kMaxSide = 2048;

/// Rounds a size up to a bucket (8 px steps when small, ~1/16 of the size when large) so that a scale
/// tween reuses a handful of rasterisations instead of making one per frame.
int Bucket(float size) {
  int v = std::max(1, static_cast<int>(std::ceil(size)));
  // Large pictures (backgrounds, panels) are not tweened in size: rasterise them exactly, so that
  // they are copied without scaling, the costliest step of the software renderer.
  if (v >= 400) return std::min(kMaxSide, v);
  int pow2 = 1;
  while (pow2 * 2 <= v) pow2 *= 2;
  const int step = std::max(8, pow2 / 16);
  return std::min(kMaxSide, (v + step - 1) / step * step);
}

SDL_Surface* RasteriseSvg(const std::string& file, int w, int h) {
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return surface;
}
}  // namespace

SdlSpriteCache::SdlSpriteCache(SDL_Renderer* renderer, std::string assetsDir, size_t byteBudget)
    : renderer_(renderer), assetsDir_(std::move(assetsDir)), budget_(byteBudget) {}

SdlSpriteCache::~SdlSpriteCache() {
  for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.picture.texture);
}

SdlSpriteCache::Source& SdlSpriteCache::Find(const std::string& path) {
  auto it = sources_.find(path);
  if (it != sources_.end()) return it->second;
  Source source;
  const std::filesystem::path base = std::filesystem::path(assetsDir_) / path;
  std::error_code ec;
  if (std::filesystem::exists(base.string() + ".svg", ec)) {
    source.file = base.string() + ".svg";
    source.svg = true;
    // A small probe rasterisation tells the picture's proportions, which pick the size to rasterise at.
    if (SDL_Surface* probe = RasteriseSvg(source.file, 256, 256)) {
      source.aspect = static_cast<float>(probe->w) / static_cast<float>(std::max(1, probe->h));
      SDL_FreeSurface(probe);
    } else {
      Log::Warn("sprite '", path, "': cannot read ", source.file, ": ", IMG_GetError());
      source.missing = true;
    }
  } else if (std::filesystem::exists(base.string() + ".png", ec)) {
    source.file = base.string() + ".png";
  } else {
    Log::Warn("sprite '", path, "' not found in ", assetsDir_);
    source.missing = true;
  }
  return sources_.emplace(path, std::move(source)).first->second;
}

SdlSpriteCache::Picture SdlSpriteCache::ForSize(const std::string& path, float w, float h) {
  Source& source = Find(path);
  if (source.missing) return {};
  // Rasterise to cover the drawn rectangle on both axes, so a stretched picture stays sharp.
  return ForWidth(path, source, std::max(w, h * source.aspect));
}

SdlSpriteCache::Picture SdlSpriteCache::ForSlices(const std::string& path, float fraction, float cornerPixels) {
  Source& source = Find(path);
  if (source.missing) return {};
  const float shorter = cornerPixels / std::max(fraction, 0.01f);
  return ForWidth(path, source, source.aspect >= 1 ? shorter * source.aspect : shorter);
}

void SdlSpriteCache::BeginFrame() {
  std::swap(askedLast_, askedNow_);
  askedNow_.clear();
}

SdlSpriteCache::Picture SdlSpriteCache::ForWidth(const std::string& path, Source& source, float width) {
  const int limit = static_cast<int>(kMaxSide * std::min(1.f, source.aspect));
  // A size that holds still gets its own exact picture (an unscaled copy is far cheaper on the
  // software renderer); a size in motion borrows the nearest bucket until it settles.
  const int exact = std::min(std::max(1, static_cast<int>(std::lround(width))), limit);
  const std::string exactKey = path + '#' + std::to_string(exact);
  bool steady = false;
  if (source.svg) {
    askedNow_.insert(exactKey);
    steady = entries_.count(exactKey) || askedLast_.count(exactKey);
  }
  const int w = source.svg ? (steady ? exact : std::min(Bucket(width), limit)) : 0;
  const std::string key = path + '#' + std::to_string(w);
  if (auto it = entries_.find(key); it != entries_.end()) {
    ages_.splice(ages_.begin(), ages_, it->second.age);
    return it->second.picture;
  }
  SDL_Surface* surface = nullptr;
  if (source.svg) {
    // A generous height so the width decides the scale.
    const int h = static_cast<int>(std::ceil(w / source.aspect)) + 2;
    surface = RasteriseSvg(source.file, std::max(1, w), std::max(1, h));
  } else {
    surface = IMG_Load(source.file.c_str());
    if (surface) source.aspect = static_cast<float>(surface->w) / static_cast<float>(std::max(1, surface->h));
  }
  if (!surface) {
    Log::Warn("sprite '", path, "': cannot load ", source.file, ": ", IMG_GetError());
    source.missing = true;
    return {};
  }
  return Store(key, surface);
}

static bool IsOpaque(SDL_Surface* surface) {
  if (!surface->format->Amask) return true;
  if (surface->format->BytesPerPixel != 4 || SDL_LockSurface(surface) != 0) return false;
  bool opaque = true;
  const Uint32 mask = surface->format->Amask;
  for (int y = 0; opaque && y < surface->h; ++y) {
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x)
      if ((row[x] & mask) != mask) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(surface);
  return opaque;
}

SdlSpriteCache::Picture SdlSpriteCache::Store(const std::string& key, SDL_Surface* surface) {
  Picture picture{SDL_CreateTextureFromSurface(renderer_, surface), surface->w, surface->h, IsOpaque(surface)};
  const size_t size = static_cast<size_t>(surface->w) * surface->h * 4;
  SDL_FreeSurface(surface);
  if (!picture.texture) {
    Log::Warn("sprite texture ", key, ": ", SDL_GetError());
    return {};
  }
  SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
  ages_.push_front(key);
  entries_[key] = Entry{picture, size, ages_.begin()};
  bytes_ += size;
  Evict();
  return picture;
}

void SdlSpriteCache::Evict() {
  // The newest entry stays even when alone it is over budget: it is about to be drawn.
  while (bytes_ > budget_ && ages_.size() > 1) {
    auto it = entries_.find(ages_.back());
    bytes_ -= it->second.bytes;
    SDL_DestroyTexture(it->second.picture.texture);
    entries_.erase(it);
    ages_.pop_back();
  }
}

}  // namespace brisolia
