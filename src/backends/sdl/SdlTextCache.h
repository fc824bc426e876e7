#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <list>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backends/sdl/SdlTexture.h"
#include "backends/sdl/SettledKeys.h"

namespace brisolia {

/// Text lines rendered with SDL_ttf into textures, fill and outline baked together, least recently used
/// evicted past an entry bound. One font object per weight and outline (and for sizes in motion), set to
/// each rounded pixel size as it is needed, closed when unused for a second of frames.
class SdlTextCache {
 public:
  /// A rendered line: draw it at (x - padX * scale, y - padY * scale) with size (w, h) * scale.
  struct Line {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    int padX = 0, padY = 0;  ///< how far the outline reaches left of and above the text
    float scale = 1;         ///< asked size / the rounded size the font was opened at
    size_t id = 0;           ///< the same for the same pixels, whichever texture holds them now
  };
  struct Style {
    float pixels = 16;
    bool bold = true;
    SDL_Color fill{255, 255, 255, 255};
    SDL_Color outline{0, 0, 0, 0};  ///< alpha 0: none
  };
  /// At most maxEntries lines and about byteBudget bytes of them (the newest line stays even when larger).
  SdlTextCache(SDL_Renderer* renderer, size_t maxEntries, size_t byteBudget = 4u << 20);
  ~SdlTextCache();
  SdlTextCache(const SdlTextCache&) = delete;
  SdlTextCache& operator=(const SdlTextCache&) = delete;

  Line Get(std::string_view text, const Style& style);
  /// Starts a frame: text asked for at one size in the last frame and again now is rendered at that exact
  /// size; text whose size is in motion borrows a size bucket until it settles.
  void BeginFrame();
  /// Width in pixels; negative when no font could be opened.
  float Measure(std::string_view text, float pixels, bool bold);
  size_t size() const { return entries_.size(); }
  size_t fonts() const { return fonts_.size(); }
  size_t bytes() const { return bytes_; }
  /// While dry, Get renders nothing and marks nothing as drawn: it asks as drawing asks (so sizes settle
  /// alike) and answers with the id of the line that would be drawn, without its texture when not cached.
  void SetDry(bool dry) { dry_ = dry; }

 private:
  struct Entry {
    Line line;
    std::list<std::string>::iterator age;
    unsigned long frame = 0;  ///< the last frame that drew it
  };
  struct OpenFont {
    TTF_Font* font = nullptr;
    int pixels = 0, outline = 0;  ///< what it is set to now
    unsigned long lastFrame = 0;
  };

  TTF_Font* Font(bool bold, int pixels, int outline, bool steady);
  const std::vector<char>* FontBytes(bool bold);
  SDL_Surface* Render(const std::string& text, const Style& style, int pixels, bool steady, int* padX, int* padY);

  SDL_Renderer* renderer_;
  size_t maxEntries_;
  size_t budget_;
  size_t bytes_ = 0;
  SdlTextureFormats formats_;
  std::map<std::tuple<bool, bool, bool>, OpenFont> fonts_;  ///< by weight (bold), outline (with one), steady size
  std::map<bool, std::vector<char>> fontFiles_;             ///< read once: fonts of every size read glyphs from memory
  SettledKeys settled_;
  SettledKeys measuredSizes_;                                 ///< font sizes (x2, +1 if bold) measured exactly
  std::unordered_set<int> steadySizesLast_, steadySizesNow_;  ///< font sizes (x2, +1 if bold) drawn exactly
  bool fontWarned_ = false;
  std::unordered_map<std::string, Entry> entries_;
  std::list<std::string> ages_;                    ///< most recently used first
  std::unordered_map<std::string, int> measured_;  ///< widths by text and font size, at that size
  unsigned long frame_ = 0;
  bool dry_ = false;
};

}  // namespace brisolia
