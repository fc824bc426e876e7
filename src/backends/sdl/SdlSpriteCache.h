#pragma once
#include <SDL.h>

#include <list>
#include <string>
#include <unordered_map>

#include "backends/sdl/SdlTexture.h"
#include "backends/sdl/SettledKeys.h"
#include "backends/sdl/SvgRasterCache.h"

namespace brisolia {

/// Sprite textures rasterised from SVG at the size they are drawn, in size buckets, least recently used evicted
/// past a byte budget; what the last few frames drew stays, so a screen whose pictures outgrow the budget
/// does not make them anew every frame. The source of a composed picture goes first once it is composed.
/// Which picture a size gets (exact, bucket, composed) follows from the sizes asked for alone, never from
/// what is still cached: the same frames draw the same pixels whatever was evicted. PNG pictures are
/// loaded once at their own size.
class SdlSpriteCache {
 public:
  struct Picture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    bool opaque = false;  ///< no transparent pixel: drawn without blending when untinted
    size_t id = 0;        ///< the same for the same pixels, whichever texture holds them now
  };
  /// `rasterCacheFolder` keeps SVG rasterisations across starts (empty: none kept).
  SdlSpriteCache(SDL_Renderer* renderer, std::string assetsDir, size_t byteBudget, std::string rasterCacheFolder = {});
  ~SdlSpriteCache();
  SdlSpriteCache(const SdlSpriteCache&) = delete;
  SdlSpriteCache& operator=(const SdlSpriteCache&) = delete;

  /// A picture sharp enough to draw at w x h pixels; texture null when the sprite is missing.
  Picture ForSize(const std::string& path, float w, float h);
  /// What ForSize would answer (size, opacity, id) without its texture, which is neither made nor counted
  /// as drawn: a picture drawn composed needs only that of its source. Made once if never seen at that size.
  /// The id is 0 when the sprite is missing.
  Picture ShapeFor(const std::string& path, float w, float h);
  /// Starts a frame: sizes asked for in the last frame and again now are rasterised exactly, now and
  /// whenever they are asked for later.
  void BeginFrame();
  /// A picture whose 9-slice corners (fraction of its shorter side) come out near cornerPixels.
  Picture ForSlices(const std::string& path, float fraction, float cornerPixels);
  /// The 9-slice picture composed once at w x h (rounded) once that size holds still; texture null while
  /// the size is in motion (draw the slices instead) or the sprite is missing.
  Picture ForSlicedSize(const std::string& path, float fraction, float cornerPixels, float w, float h);
  /// The picture stretched once to w x h (rounded) once that size holds still, for pictures drawn out of
  /// their own proportions; texture null while the size is in motion.
  Picture ForStretchedSize(const std::string& path, float w, float h);
  size_t bytes() const { return bytes_; }
  /// While dry, nothing is made, composed or marked as drawn: the answers are those drawing would get,
  /// asked for as drawing asks (so sizes settle alike), with the id of the picture and no texture when
  /// it is not cached. `unknown()` then tells whether some answer needed a picture never made.
  void SetDry(bool dry) {
    dry_ = dry;
    unknown_ = false;
  }
  bool unknown() const { return unknown_; }

 private:
  struct Source {
    std::string file;
    bool svg = false;
    bool missing = false;
    float aspect = 1;  ///< width / height of the picture
  };
  struct Entry {
    Picture picture;
    size_t bytes = 0;
    std::list<std::string>::iterator age;
    unsigned long frame = 0;  ///< the last frame that drew it
    bool spent = false;       ///< only the source of a composed picture since it was last drawn
  };
  Source& Find(const std::string& path);
  Picture ForWidth(const std::string& path, Source& source, float width, bool make = true);
  Picture Store(const std::string& key, SDL_Surface* surface);
  void Keep(const std::string& key, const Picture& picture, size_t bytes);
  /// Marks an entry as drawn in this frame.
  void Touch(Entry& entry);
  /// Puts key first in line for eviction.
  void Spent(const std::string& key);
  /// A w x h picture made by draw (into a blank target, no blending) on the second frame that asks for key.
  template <class DrawFn>
  Picture Composed(const std::string& key, int w, int h, DrawFn&& draw);
  void Evict();
  SDL_Surface* RasteriseSvg(const std::string& file, int w, int h);

  SvgRasterCache rasters_;
  SDL_Renderer* renderer_;
  SdlTextureFormats formats_;
  std::string assetsDir_;
  size_t budget_;
  size_t bytes_ = 0;
  std::unordered_map<std::string, Source> sources_;
  std::unordered_map<std::string, Entry> entries_;
  SettledKeys settled_;
  std::list<std::string> ages_;                      ///< most recently used first
  std::unordered_map<std::string, Picture> shapes_;  ///< of every picture made, without texture
  unsigned long frame_ = 0;
  bool dry_ = false, unknown_ = false;
  std::string lastKey_;  ///< of the last picture ForWidth answered
  struct Memo {
    std::string path, key;
    float width = -1;
    int w = 0;
    unsigned long frame = 0;
  } memo_;  ///< the last ask of ForWidth and its answer
};

}  // namespace brisolia
