#pragma once
#include <SDL.h>

#include <string>

#include "backends/sdl/SdlTexture.h"

namespace brisolia {

/// SVG pictures rasterised once per size and kept in a cache folder, keyed by the size and the
/// file's content, so that a later start copies pixels instead of rasterising them. Without a
/// folder, or when a cached file is unreadable or damaged, it rasterises as if there were none.
class SvgRasterCache {
 public:
  /// Pictures are kept in the formats their textures take (opaque ones and translucent ones).
  explicit SvgRasterCache(std::string folder = {}, SdlTextureFormats formats = {});
  /// The picture at w x h pixels (a surface the caller frees), or null when the SVG cannot be read.
  SDL_Surface* Rasterise(const std::string& svgFile, int w, int h);
  /// Where a rasterisation of this content at w x h is kept.
  std::string PathFor(const std::string& content, int w, int h) const;

 private:
  SDL_Surface* Load(const std::string& path, int w, int h) const;
  void Save(const std::string& path, SDL_Surface* surface);
  std::string folder_;
  SdlTextureFormats formats_;
  bool warned_ = false;
};

}  // namespace brisolia
