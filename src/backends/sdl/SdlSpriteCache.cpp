#include "backends/sdl/SdlSpriteCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "backends/sdl/SdlTexture.h"
#include "backends/sdl/SvgSize.h"
#include "platform/Log.h"

namespace brisolia {

namespace {
constexpr int kMaxSide = 2048;
/// Frames whose pictures are never evicted for the budget: this one and the two before it, so that
/// what is on the screen is not made anew every frame.
constexpr unsigned long kRecentFrames = 3;
/// Shapes of pictures made, remembered so that the source of a composed picture need not be kept for them.
constexpr size_t kShapes = 4096;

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

/// The proportions of an SVG file from its head; 0 when the tag does not say them plainly.
float SvgFileAspect(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(kSvgHeadBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  return SvgAspect(head);
}

}  // namespace

SDL_Surface* SdlSpriteCache::RasteriseSvg(const std::string& file, int w, int h) {
  return rasters_.Rasterise(file, w, h);
}

SdlSpriteCache::SdlSpriteCache(SDL_Renderer* renderer, std::string assetsDir, size_t byteBudget,
                               std::string rasterCacheFolder)
    : rasters_(std::move(rasterCacheFolder), SdlTextureFormats::For(renderer)),
      renderer_(renderer),
      formats_(SdlTextureFormats::For(renderer)),
      assetsDir_(std::move(assetsDir)),
      budget_(byteBudget) {}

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
    if (const auto bytes = std::filesystem::file_size(source.file, ec); !ec && bytes > kMaxSvgBytes) {
      Log::Warn("sprite '", path, "': ", source.file, " is ", bytes, " bytes, over the limit of ", kMaxSvgBytes,
                "; not drawn");
      source.missing = true;
      return sources_.emplace(path, std::move(source)).first->second;
    }
    // The proportions pick the size to rasterise at; a small probe rasterisation tells them when the tag does not.
    if (const float aspect = SvgFileAspect(source.file); aspect > 0) {
      source.aspect = aspect;
    } else if (SDL_Surface* probe = RasteriseSvg(source.file, 256, 256)) {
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

SdlSpriteCache::Picture SdlSpriteCache::ShapeFor(const std::string& path, float w, float h) {
  Source& source = Find(path);
  if (source.missing) return {};
  Picture shape = ForWidth(path, source, std::max(w, h * source.aspect), /*make=*/false);
  shape.texture = nullptr;
  return shape;
}

SdlSpriteCache::Picture SdlSpriteCache::ForSlices(const std::string& path, float fraction, float cornerPixels) {
  Source& source = Find(path);
  if (source.missing) return {};
  const float shorter = cornerPixels / std::max(fraction, 0.01f);
  return ForWidth(path, source, source.aspect >= 1 ? shorter * source.aspect : shorter);
}

void SdlSpriteCache::Touch(Entry& entry) {
  ages_.splice(ages_.begin(), ages_, entry.age);
  entry.frame = frame_;
  entry.spent = false;
}

void SdlSpriteCache::Spent(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  ages_.splice(ages_.end(), ages_, it->second.age);
  it->second.spent = true;
}

void SdlSpriteCache::BeginFrame() {
  ++frame_;
  settled_.BeginFrame();
}

SdlSpriteCache::Picture SdlSpriteCache::ForWidth(const std::string& path, Source& source, float width, bool make) {
  const int limit = static_cast<int>(kMaxSide * std::min(1.f, source.aspect));
  // A size that holds still gets its own exact picture (an unscaled copy is far cheaper on the
  // software renderer); a size in motion borrows the nearest bucket until it settles. Small ones too:
  // a gem that swells or shrinks passes a new size every frame, and each would be parsed and
  // rasterised anew, pushing steady pictures out of the cache.
  // The backend asks for a picture's shape, then for the picture: the second ask takes the first's answer.
  if (memo_.frame != frame_ || memo_.width != width || memo_.path != path) {
    const int exact = std::min(std::max(1, static_cast<int>(std::lround(width))), limit);
    const bool steady = source.svg && settled_.Steady(path + '#' + std::to_string(exact));
    memo_.w = source.svg ? (steady ? exact : std::min(Bucket(width), limit)) : 0;
    memo_.key = path + '#' + std::to_string(memo_.w);
    memo_.path = path;
    memo_.width = width;
    memo_.frame = frame_;
  }
  const int w = memo_.w;
  const std::string& key = memo_.key;
  lastKey_ = key;
  if (auto it = entries_.find(key); it != entries_.end()) {
    if (make && !dry_) Touch(it->second);
    return it->second.picture;
  }
  if (!make || dry_)
    if (auto it = shapes_.find(key); it != shapes_.end()) return it->second;
  if (dry_) {
    unknown_ = true;
    return Picture{nullptr, 0, 0, false, std::hash<std::string>{}(key)};
  }
  SDL_Surface* surface = nullptr;
  if (source.svg) {
    // A generous height so the width decides the scale.
    const int h = static_cast<int>(std::ceil(w / source.aspect)) + 2;
    SvgRasterCache::Kept kept;
    if (SDL_Texture* texture = rasters_.KeptTexture(source.file, std::max(1, w), std::max(1, h), renderer_, &kept)) {
      const Picture picture{texture, kept.w, kept.h, kept.opaque, std::hash<std::string>{}(key)};
      Keep(key, picture, static_cast<size_t>(kept.w) * kept.h * 4);
      return picture;
    }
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

SdlSpriteCache::Picture SdlSpriteCache::Store(const std::string& key, SDL_Surface* surface) {
  const bool opaque = IsOpaque(surface);
  Picture picture{MakeTexture(renderer_, surface, opaque ? formats_.opaque : formats_.alpha), surface->w, surface->h,
                  opaque, std::hash<std::string>{}(key)};
  const size_t size = static_cast<size_t>(surface->w) * surface->h * 4;
  SDL_FreeSurface(surface);
  if (!picture.texture) {
    Log::Warn("sprite texture ", key, ": ", SDL_GetError());
    return {};
  }
  Keep(key, picture, size);
  return picture;
}

void SdlSpriteCache::Keep(const std::string& key, const Picture& picture, size_t bytes) {
  SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
  ages_.push_front(key);
  entries_[key] = Entry{picture, bytes, ages_.begin(), frame_};
  if (shapes_.size() >= kShapes) shapes_.clear();  // only a look-up saved
  shapes_[key] = Picture{nullptr, picture.w, picture.h, picture.opaque, picture.id};
  bytes_ += bytes;
  Evict();
}

template <class DrawFn>
SdlSpriteCache::Picture SdlSpriteCache::Composed(const std::string& key, int w, int h, DrawFn&& draw) {
  // Made on the second frame at one size: something that grows or shrinks is drawn the slow way meanwhile.
  if (!settled_.Steady(key)) return {};
  if (auto it = entries_.find(key); it != entries_.end()) {
    if (!dry_) Touch(it->second);
    return it->second.picture;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  Picture picture;
  picture.w = w;
  picture.h = h;
  picture.opaque = true;
  SDL_Texture* target = nullptr;
  // The source is found (and possibly rasterised) before the target is taken.
  if (!draw(nullptr, picture.opaque)) return {};
  const std::string source = lastKey_;
  picture.id = std::hash<std::string>{}(key + '<' + source);
  if (dry_) return picture;
  target =
      SDL_CreateTexture(renderer_, picture.opaque ? formats_.opaque : formats_.alpha, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) return {};
  if (SDL_SetRenderTarget(renderer_, target) != 0) {
    SDL_DestroyTexture(target);
    return {};
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  draw(target, picture.opaque);
  SDL_SetRenderTarget(renderer_, previous);
  picture.texture = target;
  // Once composed, the source is wanted again only when the size moves: the first to go past the budget.
  Spent(source);
  Keep(key, picture, static_cast<size_t>(w) * h * 4);
  return picture;
}

namespace {
/// Copies a cached picture as it is (no blending, no tint): the result is tinted and blended when drawn.
void Untinted(SDL_Texture* texture) {
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
}
}  // namespace

SdlSpriteCache::Picture SdlSpriteCache::ForSlicedSize(const std::string& path, float fraction, float cornerPixels,
                                                      float w, float h) {
  const int iw = static_cast<int>(std::lround(w)), ih = static_cast<int>(std::lround(h));
  if (iw <= 0 || ih <= 0 || iw > kMaxSide || ih > kMaxSide) return {};
  char size[96];
  std::snprintf(size, sizeof size, "#slices %g %g %dx%d", fraction, cornerPixels, iw, ih);
  Picture slices;
  return Composed(path + size, iw, ih, [&](SDL_Texture* target, bool& opaque) {
    if (!target) {
      slices = ForSlices(path, fraction, cornerPixels);
      opaque = slices.opaque;
      return slices.id != 0;
    }
    Untinted(slices.texture);
    DrawSlices(renderer_, slices.texture, slices.w, slices.h, fraction, cornerPixels,
               SDL_FRect{0, 0, static_cast<float>(iw), static_cast<float>(ih)}, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(slices.texture, SDL_BLENDMODE_BLEND);
    return true;
  });
}

SdlSpriteCache::Picture SdlSpriteCache::ForStretchedSize(const std::string& path, float w, float h) {
  const int iw = static_cast<int>(std::lround(w)), ih = static_cast<int>(std::lround(h));
  if (iw <= 0 || ih <= 0 || iw > kMaxSide || ih > kMaxSide) return {};
  Picture source;
  return Composed(path + "#fit " + std::to_string(iw) + "x" + std::to_string(ih), iw, ih,
                  [&](SDL_Texture* target, bool& opaque) {
                    if (!target) {
                      source = ForSize(path, w, h);
                      opaque = source.opaque;
                      return source.id != 0;
                    }
                    Untinted(source.texture);
                    SDL_SetTextureScaleMode(source.texture, SDL_ScaleModeLinear);
                    SDL_RenderCopy(renderer_, source.texture, nullptr, nullptr);
                    SDL_SetTextureBlendMode(source.texture, SDL_BLENDMODE_BLEND);
                    return true;
                  });
}

void SdlSpriteCache::Evict() {
  // The newest entry stays even when alone it is over budget: it is about to be drawn. So does
  // everything drawn lately: the oldest is the least recent, so once it is recent, all are. A spent
  // source was put at the back: it goes first.
  while (bytes_ > budget_ && ages_.size() > 1) {
    auto it = entries_.find(ages_.back());
    if (!it->second.spent && frame_ - it->second.frame < kRecentFrames) break;
    bytes_ -= it->second.bytes;
    SDL_DestroyTexture(it->second.picture.texture);
    entries_.erase(it);
    ages_.pop_back();
  }
}

}  // namespace brisolia
