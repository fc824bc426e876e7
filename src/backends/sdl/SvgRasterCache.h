#pragma once
#include <SDL.h>

#include <fstream>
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
  /// What KeptTexture read besides the pixels.
  struct Kept {
    int w = 0, h = 0;
    bool opaque = false;
  };
  /// The kept picture read straight into a new streaming texture, without a surface between them (a
  /// full-window picture is megabytes); null when none is kept in a texture's format: then Rasterise.
  SDL_Texture* KeptTexture(const std::string& svgFile, int w, int h, SDL_Renderer* renderer, Kept* kept) const;
  /// Where a rasterisation of this content at w x h is kept.
  std::string PathFor(const std::string& content, int w, int h) const;

 private:
  struct Header;
  /// Opens a kept file and checks its header; false when there is none or it is damaged.
  bool OpenKept(const std::string& path, int w, int h, std::ifstream& in, Header& header, bool warn) const;
  static bool ReadRows(std::ifstream& in, const Header& header, void* pixels, int pitch);
  SDL_Surface* Load(const std::string& path, int w, int h) const;
  void Save(const std::string& path, SDL_Surface* surface);
  std::string folder_;
  SdlTextureFormats formats_;
  bool warned_ = false;
};

}  // namespace brisolia
