#include "backends/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "backends/sdl/DeferredAudioDevice.h"
#include "backends/sdl/SdlSpriteCache.h"
#include "backends/sdl/SdlTextCache.h"
#include "backends/sdl/SdlTexture.h"
#include "platform/Log.h"
#include "platform/TapGesture.h"

namespace brisolia {

namespace {
constexpr int kMinWidth = 270, kMinHeight = 480;
// The game is portrait: a wider window shows it at 3:4 at the most, with bars at the sides.
constexpr float kMaxAspect = 0.75f;
constexpr SDL_Color kBars{18, 10, 38, 255};
// Cache bounds for what was drawn a while ago (what the last frames drew is always kept): the lines
// of a screen or two.
constexpr size_t kTextEntries = 256;
constexpr size_t kTextBudget = 1u << 20;

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
SDL_Color ToSdl(const Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

bool HaveDisplay() {
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

/// A remembered place is used only while enough of the window would still be on a screen.
bool OnSomeDisplay(const SdlBackendOptions::Point& at, int w, int h) {
  const SDL_Rect window{at.x, at.y, w, h};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect display, overlap;
    if (SDL_GetDisplayBounds(i, &display) == 0 && SDL_IntersectRect(&window, &display, &overlap) && overlap.w >= 100 &&
        overlap.h >= 100)
      return true;
  }
  return false;
}

int FindDriver(const std::string& name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
  }
  return -1;
}

constexpr int kReleaseWaitMs = 30;

const char* WindowEventName(Uint8 event) {
  switch (event) {
    case SDL_WINDOWEVENT_SHOWN: return "shown";
    case SDL_WINDOWEVENT_HIDDEN: return "hidden";
    case SDL_WINDOWEVENT_EXPOSED: return "exposed";
    case SDL_WINDOWEVENT_MOVED: return "moved";
    case SDL_WINDOWEVENT_RESIZED: return "resized";
    case SDL_WINDOWEVENT_SIZE_CHANGED: return "size changed";
    case SDL_WINDOWEVENT_MINIMIZED: return "minimized";
    case SDL_WINDOWEVENT_MAXIMIZED: return "maximized";
    case SDL_WINDOWEVENT_RESTORED: return "restored";
    case SDL_WINDOWEVENT_ENTER: return "enter";
    case SDL_WINDOWEVENT_LEAVE: return "leave";
    case SDL_WINDOWEVENT_FOCUS_GAINED: return "focus gained";
    case SDL_WINDOWEVENT_FOCUS_LOST: return "focus lost";
    case SDL_WINDOWEVENT_CLOSE: return "close";
    default: return "other";
  }
}
}  // namespace

struct SdlBackend::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlSpriteCache> sprites;
  std::unique_ptr<SdlTextCache> texts;
  std::shared_ptr<DeferredAudioDevice> audio;
  DrawList last;
  bool presented = false;
  SDL_Texture* layer = nullptr;  ///< the clear colour and layerItems, drawn
  int layerW = 0, layerH = 0;
  std::vector<DrawItem> layerItems;
  std::vector<size_t> layerPictures;  ///< the picture each of layerItems was drawn from (0: none)
  std::vector<size_t> askedPictures;  ///< the same, asked for again without drawing
  bool dry = false;                   ///< the draw functions ask for their pictures but neither make nor draw
  size_t drawnId = 0;                 ///< the picture the last item was drawn from
  size_t hidden = 0;                  ///< items of the list being drawn that a picture above them covers
  Color layerClear;
  static constexpr int kStripRows = 32;
  static constexpr size_t kMaxDamage = 6;
  static constexpr int kLayerGrowFrames = 10;
  int longerFor = 0;  ///< frames the list has kept a longer unchanged run than the layer holds
  std::vector<SDL_Rect> damage;
  Vec2 lastOut;
  double redrawn = 1;                                   ///< share of the view the last frame drew
  std::vector<std::pair<Uint64, SDL_Texture*>> strips;  ///< rows of one colour, for translucent rectangles
  std::string screenshotPath;
  /// What an item of the frame on screen covers, and the picture it was drawn from.
  struct Footprint {
    SDL_Rect r{0, 0, 0, 0};  ///< pixels it may touch; empty: none
    bool known = false;      ///< worked out (items under the layer are not)
    bool clipSafe = true;    ///< a 1:1 copy or a plain fill: the same pixels when drawn in parts
    size_t picture = 0;      ///< which pixels (not which texture): a size settling redraws it
    /// For a 1:1 copy: the whole pixels, tint and clip it is drawn with. The same look gives the
    /// same pixels, however its rectangle moved below a pixel.
    struct Look {
      SDL_Rect at{0, 0, 0, 0}, clip{0, 0, -1, -1};
      Uint32 mods = 0;
      bool blend = false;
      bool operator==(const Look& o) const {
        return at.x == o.at.x && at.y == o.at.y && at.w == o.at.w && at.h == o.at.h && clip.x == o.clip.x &&
               clip.y == o.clip.y && clip.w == o.clip.w && clip.h == o.clip.h && mods == o.mods && blend == o.blend;
      }
    };
    Look look;
    bool looked = false;  ///< look is set
  };
  std::vector<Footprint> lastPrints, prints;  ///< for last.items, and for the list being drawn
  static constexpr size_t kNotKnown = ~size_t{0};
  std::vector<size_t> shown, shownNow;  ///< the picture each of last.items shows (kNotKnown: not worked out)
  /// The software renderer draws into the window's own surface, which keeps the last frame: a frame
  /// then redraws only where it differs from it.
  bool retained = false;
  bool whole = true;     ///< the next frame is drawn in full (first frame, window events, screenshots)
  Uint32 wakeEvent = 0;  ///< pushed by Wake; (Uint32)-1 when SDL had no event type left
  TapGesture mouse;
  std::map<SDL_FingerID, TapGesture> fingers;
  SDL_Rect windowed{};  ///< the last place and size out of full screen, to be remembered

  void NoteWindowed() {
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
      return;
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.w, &windowed.h);
  }

  ~Impl() {
    audio.reset();
    texts.reset();
    sprites.reset();
    if (layer) SDL_DestroyTexture(layer);
    for (auto& [key, strip] : strips) SDL_DestroyTexture(strip);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  /// The part of the window the game draws in: all of it, or a portrait column in the middle.
  SDL_Rect Viewport() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const int widest = static_cast<int>(std::lround(h * kMaxAspect));
    if (w <= widest) return {0, 0, w, h};
    return {(w - widest) / 2, 0, widest, h};
  }

  /// The game's view in pixels.
  Vec2 OutputSize() const {
    const SDL_Rect view = Viewport();
    return {static_cast<float>(view.w), static_cast<float>(view.h)};
  }

  /// Window coordinates to pixels of the game's view (they differ if the platform scales the
  /// window, and by the bar at the left).
  Vec2 ToPixels(float x, float y) const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const SDL_Rect view = Viewport();
    return {(ww > 0 ? x * static_cast<float>(ow) / ww : x) - static_cast<float>(view.x),
            wh > 0 ? y * static_cast<float>(oh) / wh : y};
  }

  /// What SDL says of the window now, for the debug log: its size and the renderer's.
  std::string Sizes() const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    return Log::Concat("window ", ww, "x", wh, ", output ", ow, "x", oh, ", ticks ", SDL_GetTicks());
  }

  /// A finger's place (0..1 of the window) in pixels of the game's view.
  Vec2 FingerToPixels(float x, float y) const {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const SDL_Rect view = Viewport();
    return {x * static_cast<float>(ow) - static_cast<float>(view.x), y * static_cast<float>(oh)};
  }

  void SetClip(const std::optional<RectF>& clip) {
    if (!clip) {
      SDL_RenderSetClipRect(renderer, nullptr);
      return;
    }
    const int x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
    const int x1 = static_cast<int>(std::ceil(clip->x + clip->w)), y1 = static_cast<int>(std::ceil(clip->y + clip->h));
    const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(renderer, &r);
  }

  void Tint(SDL_Texture* texture, const Color& c) {
    SDL_SetTextureColorMod(texture, Channel(c.r), Channel(c.g), Channel(c.b));
    SDL_SetTextureAlphaMod(texture, Channel(c.a));
  }

  void DrawSliced(const DrawItem& item) {
    const SDL_FRect d{item.dst.x, item.dst.y, item.dst.w, item.dst.h};
    // A panel that holds its size is one picture composed once: one copy instead of nine stretched ones.
    const SdlSpriteCache::Picture whole =
        sprites->ForSlicedSize(item.sprite, item.sliceFraction, item.slicePixels, item.dst.w, item.dst.h);
    if (whole.id) {
      drawnId = whole.id;
      if (dry) return;
      Tint(whole.texture, item.color);
      SDL_SetTextureBlendMode(whole.texture,
                              whole.opaque && item.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      CopyTexture(renderer, whole.texture, whole.w, whole.h, d, 0);
      return;
    }
    const SdlSpriteCache::Picture p = sprites->ForSlices(item.sprite, item.sliceFraction, item.slicePixels);
    drawnId = p.id;
    if (!p.id || dry) return;
    Tint(p.texture, item.color);
    DrawSlices(renderer, p.texture, p.w, p.h, item.sliceFraction, item.slicePixels, d, SDL_ScaleModeNearest);
  }

  void DrawSprite(const DrawItem& item) {
    if (item.sprite.empty() || item.dst.w <= 0 || item.dst.h <= 0 || item.color.a <= 0) return;
    if (item.sliceFraction > 0 && item.slicePixels > 0) return DrawSliced(item);
    // Its shape first: drawn composed, the picture itself is not needed.
    const SdlSpriteCache::Picture shape = sprites->ShapeFor(item.sprite, item.dst.w, item.dst.h);
    if (!shape.id || (dry && sprites->unknown())) return;
    if (item.rotation == 0 && (std::abs(item.dst.w - shape.w) > 1.01f || std::abs(item.dst.h - shape.h) > 1.01f)) {
      // Drawn out of its own proportions (a bar across the view): stretched once, then copied 1:1.
      const SdlSpriteCache::Picture whole = sprites->ForStretchedSize(item.sprite, item.dst.w, item.dst.h);
      if (whole.id) {
        drawnId = whole.id;
        if (dry) return;
        Tint(whole.texture, item.color);
        SDL_SetTextureBlendMode(whole.texture,
                                whole.opaque && item.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        CopyTexture(renderer, whole.texture, whole.w, whole.h,
                    SDL_FRect{item.dst.x, item.dst.y, item.dst.w, item.dst.h}, 0);
        return;
      }
    }
    const SdlSpriteCache::Picture p = sprites->ForSize(item.sprite, item.dst.w, item.dst.h);
    drawnId = p.id;
    if (!p.id || dry) return;
    Tint(p.texture, item.color);
    // An opaque picture drawn untinted needs no blending: a plain copy is several times cheaper.
    SDL_SetTextureBlendMode(p.texture, p.opaque && item.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    CopyTexture(renderer, p.texture, p.w, p.h, SDL_FRect{item.dst.x, item.dst.y, item.dst.w, item.dst.h},
                item.rotation);
  }

  /// A large translucent rectangle (a dimming layer) as copies of a strip of its colour: SDL blends a
  /// filled rectangle pixel by pixel, a copy with one alpha for the whole picture several times faster.
  bool DrawTranslucentRect(const DrawItem& item, SDL_Color c) {
    // Whole pixels as the renderer's own rectangle fill takes them.
    const SDL_Rect r{static_cast<int>(item.dst.x), static_cast<int>(item.dst.y), static_cast<int>(item.dst.w),
                     static_cast<int>(item.dst.h)};
    if (r.w <= 0 || r.h <= 0 || r.w > 4096) return false;
    const Uint64 key = (static_cast<Uint64>(r.w) << 24) | (c.r << 16) | (c.g << 8) | c.b;
    SDL_Texture* strip = nullptr;
    for (auto& [k, t] : strips)
      if (k == key) strip = t;
    if (!strip) {
      const Uint32 format = SdlTextureFormats::For(renderer).opaque;
      strip = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, r.w, kStripRows);
      void* pixels = nullptr;
      int pitch = 0;
      if (!strip || SDL_LockTexture(strip, nullptr, &pixels, &pitch) != 0) {
        if (strip) SDL_DestroyTexture(strip);
        return false;
      }
      SDL_PixelFormat* f = SDL_AllocFormat(format);
      const Uint32 value = f ? SDL_MapRGB(f, c.r, c.g, c.b) : 0;
      if (f) SDL_FreeFormat(f);
      for (int y = 0; y < kStripRows; ++y)
        std::fill_n(reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch), r.w, value);
      SDL_UnlockTexture(strip);
      SDL_SetTextureBlendMode(strip, SDL_BLENDMODE_BLEND);
      if (strips.size() >= 4) {
        SDL_DestroyTexture(strips.front().second);
        strips.erase(strips.begin());
      }
      strips.emplace_back(key, strip);
    }
    SDL_SetTextureAlphaMod(strip, c.a);
    for (int y = r.y; y < r.y + r.h; y += kStripRows) {
      const SDL_Rect part{r.x, y, r.w, std::min(kStripRows, r.y + r.h - y)};
      const SDL_Rect src{0, 0, part.w, part.h};
      SDL_RenderCopy(renderer, strip, &src, &part);
    }
    return true;
  }

  void DrawRect(const DrawItem& item) {
    if (dry || item.color.a <= 0 || item.dst.w <= 0 || item.dst.h <= 0) return;
    const SDL_Color c = ToSdl(item.color);
    if (item.rotation == 0 && c.a < 255 && item.dst.w * item.dst.h >= kStripRows * 64 && DrawTranslucentRect(item, c))
      return;
    if (item.rotation == 0) {
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
      const SDL_FRect r{item.dst.x, item.dst.y, item.dst.w, item.dst.h};
      SDL_RenderFillRectF(renderer, &r);
      return;
    }
    // A turned rectangle is two triangles around its centre.
    const float cx = item.dst.x + item.dst.w / 2, cy = item.dst.y + item.dst.h / 2;
    const float a = item.rotation * static_cast<float>(M_PI) / 180.f, cs = std::cos(a), sn = std::sin(a);
    const float hx = item.dst.w / 2, hy = item.dst.h / 2;
    const float corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
      v[i] = {{cx + corners[i][0] * cs - corners[i][1] * sn, cy + corners[i][0] * sn + corners[i][1] * cs}, c, {0, 0}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, v, 4, indices, 6);
  }

  /// The cached line a text item is drawn from and where; false when it draws nothing.
  bool TextLine(const DrawItem& item, SdlTextCache::Line& line, SDL_FRect& d, float& alpha) {
    if (item.text.empty() || item.fontPixels <= 0) return false;
    alpha = std::max(item.color.a, item.outline.a);
    if (alpha <= 0) return false;
    // Alpha comes from the texture's alpha mod, so a fade reuses one cached line; colours are baked in.
    SdlTextCache::Style style;
    style.pixels = item.fontPixels;
    style.bold = item.bold;
    Color fill = item.color, outline = item.outline;
    fill.a /= alpha;
    outline.a /= alpha;
    style.fill = ToSdl(fill);
    style.outline = item.outline.a > 0 ? ToSdl(outline) : SDL_Color{0, 0, 0, 0};
    line = texts->Get(item.text, style);
    if (!line.id) return false;
    d = {item.dst.x - line.padX * line.scale, item.dst.y - line.padY * line.scale, line.w * line.scale,
         line.h * line.scale};
    return true;
  }

  void DrawText(const DrawItem& item) {
    SdlTextCache::Line line;
    SDL_FRect d;
    float alpha = 0;
    if (!TextLine(item, line, d, alpha)) return;
    drawnId = line.id;
    if (dry) return;
    SDL_SetTextureAlphaMod(line.texture, Channel(alpha));
    CopyTexture(renderer, line.texture, line.w, line.h, d, item.rotation);
  }

  static SDL_Rect Outward(float x, float y, float w, float h, int margin) {
    const int x0 = static_cast<int>(std::floor(x)) - margin, y0 = static_cast<int>(std::floor(y)) - margin;
    const int x1 = static_cast<int>(std::ceil(x + w)) + margin, y1 = static_cast<int>(std::ceil(y + h)) + margin;
    return {x0, y0, x1 - x0, y1 - y0};
  }

  /// The box around a rectangle turned about its centre.
  static SDL_Rect Turned(float x, float y, float w, float h, float degrees, int margin) {
    const float a = degrees * static_cast<float>(M_PI) / 180.f;
    const float c = std::abs(std::cos(a)), sn = std::abs(std::sin(a));
    const float hw = (w * c + h * sn) / 2, hh = (w * sn + h * c) / 2;
    return Outward(x + w / 2 - hw, y + h / 2 - hh, 2 * hw, 2 * hh, margin);
  }

  static bool OneToOne(float w, float h, int pw, int ph) {
    return std::abs(w - static_cast<float>(pw)) <= 1.01f && std::abs(h - static_cast<float>(ph)) <= 1.01f;
  }

  /// The look of a 1:1 copy, its place worked out as CopyTexture places it.
  static void Look(Footprint& f, const DrawItem& item, float x, float y, float w, float h, int pw, int ph, Uint32 mods,
                   bool blend) {
    f.looked = true;
    f.look.at = {static_cast<int>(std::lround(x + (w - static_cast<float>(pw)) / 2)),
                 static_cast<int>(std::lround(y + (h - static_cast<float>(ph)) / 2)), pw, ph};
    if (item.clip) f.look.clip = Outward(item.clip->x, item.clip->y, item.clip->w, item.clip->h, 0);
    f.look.mods = mods;
    f.look.blend = blend;
  }

  static Uint32 Mods(const Color& c) {
    return static_cast<Uint32>(Channel(c.r)) << 24 | static_cast<Uint32>(Channel(c.g)) << 16 |
           static_cast<Uint32>(Channel(c.b)) << 8 | Channel(c.a);
  }

  /// What the item covers and which picture it is drawn from, found as drawing it would find them.
  Footprint FootprintOf(const DrawItem& item, Vec2 out) {
    Footprint f;
    f.known = true;
    if ((item.clip && (item.clip->w <= 0 || item.clip->h <= 0)) || !MayShow(item, out)) return f;
    const RectF& d = item.dst;
    constexpr int kMargin = 2;  // a picture a pixel larger than asked is centred on the rectangle
    switch (item.kind) {
      case DrawItem::Kind::Sprite: {
        if (item.sprite.empty() || d.w <= 0 || d.h <= 0 || item.color.a <= 0) return f;
        f.r = item.rotation != 0 ? Turned(d.x, d.y, d.w, d.h, item.rotation, kMargin)
                                 : Outward(d.x, d.y, d.w, d.h, kMargin);
        if (item.sliceFraction > 0 && item.slicePixels > 0) {
          const SdlSpriteCache::Picture whole =
              sprites->ForSlicedSize(item.sprite, item.sliceFraction, item.slicePixels, d.w, d.h);
          f.picture = whole.id;
          f.clipSafe = whole.texture && item.rotation == 0 && OneToOne(d.w, d.h, whole.w, whole.h);
          if (f.clipSafe)
            Look(f, item, d.x, d.y, d.w, d.h, whole.w, whole.h, Mods(item.color), !(whole.opaque && item.color.a >= 1));
          if (!whole.texture) f.picture = sprites->ForSlices(item.sprite, item.sliceFraction, item.slicePixels).id;
          break;
        }
        const SdlSpriteCache::Picture p = sprites->ShapeFor(item.sprite, d.w, d.h);
        f.picture = p.id;
        f.clipSafe = item.rotation == 0 && OneToOne(d.w, d.h, p.w, p.h);
        if (p.id && f.clipSafe)
          Look(f, item, d.x, d.y, d.w, d.h, p.w, p.h, Mods(item.color), !(p.opaque && item.color.a >= 1));
        if (p.id && item.rotation == 0 && !f.clipSafe) {
          const SdlSpriteCache::Picture whole = sprites->ForStretchedSize(item.sprite, d.w, d.h);
          if (whole.texture) {
            f.picture = whole.id;
            f.clipSafe = OneToOne(d.w, d.h, whole.w, whole.h);
            if (f.clipSafe)
              Look(f, item, d.x, d.y, d.w, d.h, whole.w, whole.h, Mods(item.color),
                   !(whole.opaque && item.color.a >= 1));
          }
        }
        break;
      }
      case DrawItem::Kind::Rect:
        if (item.color.a <= 0 || d.w <= 0 || d.h <= 0) return f;
        f.clipSafe = item.rotation == 0;
        f.r = item.rotation != 0 ? Turned(d.x, d.y, d.w, d.h, item.rotation, kMargin) : Outward(d.x, d.y, d.w, d.h, 1);
        break;
      case DrawItem::Kind::Text: {
        SdlTextCache::Line line;
        SDL_FRect t;
        float alpha = 0;
        if (!TextLine(item, line, t, alpha)) return f;
        f.picture = line.id;
        f.clipSafe = item.rotation == 0 && OneToOne(t.w, t.h, line.w, line.h);
        if (f.clipSafe) Look(f, item, t.x, t.y, t.w, t.h, line.w, line.h, Channel(alpha), true);
        f.r = item.rotation != 0 ? Turned(t.x, t.y, t.w, t.h, item.rotation, kMargin)
                                 : Outward(t.x, t.y, t.w, t.h, kMargin);
        break;
      }
    }
    SDL_Rect bounds{0, 0, static_cast<int>(out.x), static_cast<int>(out.y)};
    if (item.clip) {
      const RectF& c = *item.clip;
      const SDL_Rect clip = Outward(c.x, c.y, c.w, c.h, 0);
      SDL_Rect both;
      if (!SDL_IntersectRect(&bounds, &clip, &both)) both = {0, 0, 0, 0};
      bounds = both;
    }
    SDL_Rect r;
    f.r = SDL_IntersectRect(&f.r, &bounds, &r) ? r : SDL_Rect{0, 0, 0, 0};
    return f;
  }

  static bool Same(const Footprint& a, const Footprint& b) {
    return a.picture == b.picture && a.r.x == b.r.x && a.r.y == b.r.y && a.r.w == b.r.w && a.r.h == b.r.h;
  }

  /// The same picture of the same thing, wherever and however it is drawn.
  static bool SameThing(const DrawItem& a, const DrawItem& b) {
    return a.kind == b.kind && a.sprite == b.sprite && a.text == b.text && a.fontPixels == b.fontPixels &&
           a.bold == b.bold && a.sliceFraction == b.sliceFraction && a.slicePixels == b.slicePixels &&
           (a.kind != DrawItem::Kind::Text || (a.color == b.color && a.outline == b.outline));
  }

  /// Whether item i of the list draws the pixels item j of the frame on screen drew.
  bool Unchanged(const DrawList& list, size_t start, size_t i, size_t j) const {
    const DrawItem &a = list.items[i], &b = last.items[j];
    if (i < start) return SameItem(a, b);  // drawn into the layer
    const Footprint &f = prints[i], &g = lastPrints[j];
    if (!g.known) return false;
    if (SameItem(a, b)) return Same(f, g);
    return f.looked && g.looked && f.picture == g.picture && f.look == g.look && SameThing(a, b);
  }

  /// True when the items that changed cover half the view or more by their own rectangles alone: the
  /// frame is drawn whole, without working out what it covers (the next frame then is drawn whole too).
  bool MostlyChanged(const DrawList& list, size_t start, Vec2 out) const {
    const std::vector<DrawItem>&now = list.items, &was = last.items;
    const double half = static_cast<double>(out.x) * out.y / 2;
    double area = 0;
    const auto add = [&](const DrawItem& item) {
      if (!item.clip && std::max(item.color.a, item.outline.a) > 0)
        area += static_cast<double>(std::abs(item.dst.w * item.dst.h));
    };
    const size_t n = now.size(), m = was.size();
    size_t i = std::min({start, n, m});
    while (i < n && i < m && SameItem(now[i], was[i])) ++i;
    size_t tail = 0;
    while (tail < n - i && tail < m - i && SameItem(now[n - 1 - tail], was[m - 1 - tail])) ++tail;
    if (n == m) {
      for (; i < n - tail && area < half; ++i)
        if (!SameItem(now[i], was[i])) {
          add(now[i]);
          add(was[i]);
        }
    } else {
      for (size_t k = i; k < n - tail && area < half; ++k) add(now[k]);
      for (size_t k = i; k < m - tail && area < half; ++k) add(was[k]);
    }
    return area >= half;
  }

  static void Add(std::vector<SDL_Rect>& damage, const SDL_Rect& r) {
    if (r.w > 0 && r.h > 0) damage.push_back(r);
  }

  /// The parts of the view where list differs from the frame on screen; false when all of it is to
  /// be drawn (prints holds the footprints of items from `start` on).
  bool Damage(const DrawList& list, size_t start, Vec2 out, std::vector<SDL_Rect>& damage) {
    const std::vector<DrawItem>&now = list.items, &was = last.items;
    if (!(list.clear == last.clear) || lastPrints.size() != was.size()) return false;
    const size_t n = now.size(), m = was.size();
    size_t head = 0;
    while (head < n && head < m && Unchanged(list, start, head, head)) ++head;
    size_t tail = 0;
    while (tail < n - head && tail < m - head && Unchanged(list, start, n - 1 - tail, m - 1 - tail)) ++tail;
    // Between the two, items are compared pair by pair when none came or went, else all of them count.
    const bool paired = n - tail - head == m - tail - head;
    for (size_t k = 0; head + k < std::max(n, m) - tail; ++k) {
      const size_t i = head + k, j = head + k;
      const bool inNow = i < n - tail, inWas = j < m - tail;
      if (paired && Unchanged(list, start, i, j)) continue;
      if (inNow) {
        if (i < start) return false;  // under the layer: drawn when the layer is made
        Add(damage, prints[i].r);
      }
      if (inWas) {
        if (!lastPrints[j].known) return false;
        Add(damage, lastPrints[j].r);
      }
    }
    // A picture scaled or turned is drawn whole: SDL samples it differently when a clip cuts it.
    // Overlapping parts become one, and past a handful they become their bounding box.
    const SDL_Rect view{0, 0, static_cast<int>(out.x), static_cast<int>(out.y)};
    for (bool grew = true; grew;) {
      grew = false;
      for (auto& r : damage) {
        SDL_Rect clipped;
        r = SDL_IntersectRect(&r, &view, &clipped) ? clipped : SDL_Rect{0, 0, 0, 0};
        for (size_t i = start; i < n; ++i) {
          const Footprint& f = prints[i];
          if (f.clipSafe || f.r.w <= 0 || !SDL_HasIntersection(&f.r, &r)) continue;
          SDL_Rect both;
          SDL_UnionRect(&r, &f.r, &both);
          if (both.x != r.x || both.y != r.y || both.w != r.w || both.h != r.h) {
            r = both;
            grew = true;
          }
        }
      }
      std::erase_if(damage, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
      for (size_t a = 0; a < damage.size(); ++a)
        for (size_t b = a + 1; b < damage.size(); ++b)
          if (SDL_HasIntersection(&damage[a], &damage[b])) {
            SDL_UnionRect(&damage[a], &damage[b], &damage[a]);
            damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(b));
            b = a;
            grew = true;
          }
      if (damage.size() > kMaxDamage) {
        SDL_Rect all = damage[0];
        for (const auto& r : damage) SDL_UnionRect(&all, &r, &all);
        damage.assign(1, all);
        grew = true;
      }
    }
    long area = 0;
    for (const auto& r : damage) area += static_cast<long>(r.w) * r.h;
    // Drawing it all costs every picture outside the damage too (the bars, the labels, the shade).
    return area * 10 < static_cast<long>(view.w) * view.h * 9;
  }

  /// False when the item cannot touch the output or its clip: skipped before any picture is made for it.
  static bool MayShow(const DrawItem& item, Vec2 out) {
    RectF r = item.dst;
    float margin = 1;
    if (item.kind == DrawItem::Kind::Text) margin += item.fontPixels * 0.5f;  // outline, and a width that was estimated
    if (item.rotation != 0) margin += std::max(r.w, r.h) * 0.21f;             // the turned corners reach past the box
    float x0 = r.x - margin, y0 = r.y - margin, x1 = r.x + r.w + margin, y1 = r.y + r.h + margin;
    float cx0 = 0, cy0 = 0, cx1 = out.x, cy1 = out.y;
    if (item.clip) {
      cx0 = std::max(cx0, item.clip->x);
      cy0 = std::max(cy0, item.clip->y);
      cx1 = std::min(cx1, item.clip->x + item.clip->w);
      cy1 = std::min(cy1, item.clip->y + item.clip->h);
    }
    return x1 > cx0 && x0 < cx1 && y1 > cy0 && y0 < cy1;
  }

  static bool SameItem(const DrawItem& a, const DrawItem& b) {
    return a.kind == b.kind && a.dst == b.dst && a.color == b.color && a.clip == b.clip && a.rotation == b.rotation &&
           a.sliceFraction == b.sliceFraction && a.slicePixels == b.slicePixels && a.fontPixels == b.fontPixels &&
           a.bold == b.bold && a.outline == b.outline && a.sprite == b.sprite && a.text == b.text;
  }

  /// How many leading items of the two lists are the same.
  static size_t CommonPrefix(const std::vector<DrawItem>& a, const std::vector<DrawItem>& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && SameItem(a[n], b[n])) ++n;
    return n;
  }

  /// How many items at the bottom of the list an opaque picture over the whole view hides (the level's
  /// backdrop under the menu's): they are neither drawn nor given a picture.
  size_t Hidden(const std::vector<DrawItem>& items, Vec2 out) {
    for (size_t i = items.size(); i-- > 0;) {
      const DrawItem& item = items[i];
      if (item.kind != DrawItem::Kind::Sprite || item.sprite.empty() || item.clip || item.rotation != 0 ||
          item.color.a < 1 || item.sliceFraction > 0)
        continue;
      const RectF& d = item.dst;
      if (d.x > 0 || d.y > 0 || d.x + d.w < out.x || d.y + d.h < out.y) continue;
      // Drawn 1:1 it is centred on its rectangle, so only a picture as large as that covers it all.
      const SdlSpriteCache::Picture p = sprites->ShapeFor(item.sprite, d.w, d.h);
      if (p.id && p.opaque && static_cast<float>(p.w) >= d.w && static_cast<float>(p.h) >= d.h) return i;
    }
    return 0;
  }

  /// Draws items [begin, end), into region only when given; ids (when given) gets the picture each drew from.
  void DrawItems(const std::vector<DrawItem>& items, size_t begin, size_t end, Vec2 out,
                 const SDL_Rect* region = nullptr, std::vector<size_t>* ids = nullptr) {
    bool clipped = false;
    for (size_t i = std::max(begin, hidden); i < end; ++i) {
      const DrawItem& item = items[i];
      if (item.clip && (item.clip->w <= 0 || item.clip->h <= 0)) continue;
      if (!MayShow(item, out)) continue;
      if (region) {
        // Only what reaches into the region, clipped to it.
        const Footprint& f = prints[i];
        if (f.r.w <= 0 || !SDL_HasIntersection(&f.r, region)) continue;
        SDL_Rect r = *region;
        if (item.clip) {
          // The item's own clip, rounded as SetClip rounds it, where it lies inside the region.
          const SDL_Rect own = Outward(item.clip->x, item.clip->y, item.clip->w, item.clip->h, 0);
          if (!SDL_IntersectRect(&own, region, &r)) continue;
        }
        SDL_RenderSetClipRect(renderer, &r);
        clipped = true;
      } else if (!dry) {
        if (item.clip || clipped) SetClip(item.clip);
        clipped = item.clip.has_value();
      }
      drawnId = 0;
      switch (item.kind) {
        case DrawItem::Kind::Sprite: DrawSprite(item); break;
        case DrawItem::Kind::Rect: DrawRect(item); break;
        case DrawItem::Kind::Text: DrawText(item); break;
      }
      if (ids) (*ids)[i] = drawnId;
      if (dry && sprites->unknown()) break;  // no more asks than drawing would make
    }
    SDL_RenderSetClipRect(renderer, nullptr);
  }

  void ClearTo(const Color& c) {
    const SDL_Color clear = ToSdl(c);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, 255);
    SDL_RenderFillRect(renderer, nullptr);  // the view only, not the bars beside it
  }

  /// Bars beside a portrait view in a wide window; drawing then goes into the view.
  void SetViewport(bool bars = true) {
    SDL_RenderSetViewport(renderer, nullptr);
    const SDL_Rect view = Viewport();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    if (bars && view.w < w) {
      SDL_RenderSetClipRect(renderer, nullptr);
      SDL_SetRenderDrawColor(renderer, kBars.r, kBars.g, kBars.b, kBars.a);
      SDL_RenderClear(renderer);
    }
    SDL_RenderSetViewport(renderer, &view);
  }

  /// Whether the layer's items would be drawn from the pictures they were drawn from: asked for again as
  /// drawing them asks (the same sizes settle as when they are drawn), nothing made.
  bool LayerStillTrue(const DrawList& list, Vec2 out) {
    const size_t held = layerItems.size();
    askedPictures.assign(held, 0);
    dry = true;
    sprites->SetDry(true);
    texts->SetDry(true);
    DrawItems(list.items, 0, held, out, nullptr, &askedPictures);
    const bool unknown = sprites->unknown();
    sprites->SetDry(false);
    texts->SetDry(false);
    dry = false;
    return !unknown && askedPictures == layerPictures;
  }

  /// Makes the layer hold the clear colour and the first count items of the list; false if it cannot.
  bool BuildLayer(const DrawList& list, size_t count, Vec2 out) {
    const int w = static_cast<int>(out.x), h = static_cast<int>(out.y);
    // A layer that holds the first items already takes the rest on top: the pictures under them (a
    // full-view backdrop) need not be kept, or made again, for it.
    const size_t held = layerItems.size();
    if (layer && layerW == w && layerH == h && layerClear == list.clear && held > 0 && held < count &&
        layerPictures.size() == held && CommonPrefix(list.items, layerItems) == held && LayerStillTrue(list, out)) {
      if (SDL_SetRenderTarget(renderer, layer) != 0) return false;
      SDL_RenderSetClipRect(renderer, nullptr);
      layerPictures.resize(count, 0);
      DrawItems(list.items, held, count, out, nullptr, &layerPictures);
      SDL_SetRenderTarget(renderer, nullptr);
      layerItems.insert(layerItems.end(), list.items.begin() + static_cast<std::ptrdiff_t>(held),
                        list.items.begin() + static_cast<std::ptrdiff_t>(count));
      return true;
    }
    if (layer && (layerW != w || layerH != h)) {
      SDL_DestroyTexture(layer);
      layer = nullptr;
    }
    if (!layer) {
      layer = SDL_CreateTexture(renderer, SdlTextureFormats::For(renderer).opaque, SDL_TEXTUREACCESS_TARGET, w, h);
      if (!layer) return false;
      layerW = w;
      layerH = h;
      SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_NONE);
    }
    if (SDL_SetRenderTarget(renderer, layer) != 0) return false;
    ClearTo(list.clear);
    layerPictures.assign(count, 0);
    DrawItems(list.items, 0, count, out, nullptr, &layerPictures);
    SDL_SetRenderTarget(renderer, nullptr);
    layerItems.assign(list.items.begin(), list.items.begin() + static_cast<std::ptrdiff_t>(count));
    layerClear = list.clear;
    return true;
  }

  void Draw(const DrawList& list, bool full = true) {
    const Vec2 out = OutputSize();
    const bool partial = !full && retained && !whole && last.items.size() == lastPrints.size() && lastOut.x == out.x &&
                         lastOut.y == out.y;
    SetViewport(!partial);
    hidden = Hidden(list.items, out);
    // What stays the same from frame to frame at the bottom of the list (the backdrop, the board's cells)
    // is drawn once into a layer; each frame then starts with one plain copy of it instead of a clear.
    constexpr size_t kLayerMinItems = 8;  // a shorter run is not worth the layer's copy
    size_t start = 0;
    bool rebuilt = false;
    const bool layerFits = layer && layerW == static_cast<int>(out.x) && layerH == static_cast<int>(out.y) &&
                           layerClear == list.clear && !layerItems.empty() &&
                           CommonPrefix(list.items, layerItems) == layerItems.size();
    const size_t steady = last.clear == list.clear ? CommonPrefix(list.items, last.items) : 0;
    // The layer grows only once a longer run has held for some frames: a burst of sparks above the gems
    // would otherwise have it rebuilt with the gems and without them, frame after frame.
    const bool longer = layerFits && steady >= layerItems.size() + kLayerMinItems;
    if (!full) longerFor = longer ? longerFor + 1 : 0;
    if (full) {
      // The frame on screen drawn again (a screenshot): the layer is left as the frame had it.
      start = layerFits ? layerItems.size() : 0;
    } else if (layerFits && (!longer || longerFor < kLayerGrowFrames)) {
      start = layerItems.size();
    } else if (steady >= kLayerMinItems && BuildLayer(list, steady, out)) {
      start = steady;
      longerFor = 0;
      rebuilt = true;
    } else {
      layerItems.clear();
    }
    prints.assign(list.items.size(), Footprint{});
    const bool worthIt = retained && !MostlyChanged(list, start, out);
    if (worthIt)
      for (size_t i = start; i < list.items.size(); ++i) {
        if (i >= hidden) {
          prints[i] = FootprintOf(list.items[i], out);
        } else {
          prints[i].known = true;  // covered: it touches no pixel
        }
      }
    damage.clear();
    redrawn = 1;
    // A layer made anew may draw an item of the frame on screen from another picture (a size that
    // settled since, or stopped counting as settled): only a whole frame shows it everywhere.
    if (partial && (!rebuilt || LayerAsShown(start)) && worthIt && Damage(list, start, out, damage)) {
      long area = 0;
      for (const SDL_Rect& r : damage) area += static_cast<long>(r.w) * r.h;
      redrawn = static_cast<double>(area) / std::max(1.0, static_cast<double>(out.x) * out.y);
      for (const SDL_Rect& r : damage) {
        SDL_RenderSetClipRect(renderer, &r);
        if (start > 0) {
          SDL_RenderCopy(renderer, layer, &r, &r);
        } else {
          const SDL_Color clear = ToSdl(list.clear);
          SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
          SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, 255);
          SDL_RenderFillRect(renderer, &r);
        }
        DrawItems(list.items, start, list.items.size(), out, &r);
      }
      SDL_RenderSetClipRect(renderer, nullptr);
    } else {
      if (start > 0) {
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_RenderCopy(renderer, layer, nullptr, nullptr);
      } else {
        ClearTo(list.clear);
      }
      DrawItems(list.items, start, list.items.size(), out);
    }
    std::swap(lastPrints, prints);
    shownNow.resize(list.items.size());
    for (size_t i = 0; i < list.items.size(); ++i)
      shownNow[i] = i < start                                                     ? layerPictures[i]
                    : i >= hidden && i < lastPrints.size() && lastPrints[i].known ? lastPrints[i].picture
                                                                                  : kNotKnown;
    std::swap(shown, shownNow);
    lastOut = out;
    whole = false;
  }

  /// Whether the first count items of the layer are drawn from the pictures the frame on screen shows them with.
  bool LayerAsShown(size_t count) const {
    if (shown.size() != last.items.size() || count > shown.size() || count > layerPictures.size()) return false;
    for (size_t i = 0; i < count; ++i)
      if (layerPictures[i] != shown[i]) return false;
    return true;
  }

  /// Reads the frame now in the back buffer (before it is presented) into a PNG.
  bool Capture(const std::string& path) {
    int w = 0, h = 0;  // the whole window, bars and all
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) return false;
    const SDL_Rect view = Viewport();
    SDL_RenderSetViewport(renderer, nullptr);
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    SDL_RenderSetViewport(renderer, &view);
    if (!ok) Log::Warn("screenshot: cannot read pixels: ", SDL_GetError());
    if (ok && IMG_SavePNG(shot, path.c_str()) != 0) {
      Log::Warn("screenshot: cannot write ", path, ": ", IMG_GetError());
      ok = false;
    }
    SDL_FreeSurface(shot);
    return ok;
  }
};

std::unique_ptr<SdlBackend> SdlBackend::Create(const Options& options, std::string* error) {
  const auto fail = [error](std::string why) -> std::unique_ptr<SdlBackend> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!HaveDisplay()) return fail("no display: set DISPLAY or run with --headless");
  const std::string& choice = options.renderer;
  Uint32 rendererFlags = 0;
  if (choice == "software") {
    // Without these SDL would put the window surface on GL, which maps Mesa and its LLVM (~90 MB).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    rendererFlags = SDL_RENDERER_SOFTWARE;
  } else if (choice == "accelerated") {
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    rendererFlags = SDL_RENDERER_ACCELERATED;
  } else if (choice == "opengl" || choice == "opengles2") {
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, choice.c_str());
    rendererFlags = SDL_RENDERER_ACCELERATED;
  } else {
    return fail("unknown renderer '" + choice + "' (use software, accelerated, opengl or opengles2)");
  }
  if (options.vsync) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");

  // The game takes no typed text: X's compose table (thousands of lines, parsed at every start,
  // a third of the time to the first picture) is of no use to it. A compose file set by the user stays.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  auto impl = std::make_unique<Impl>();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("no display: ") + SDL_GetError());
  // With an unreachable DISPLAY SDL quietly falls back to an invisible driver; that is no window at all.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* askedDriver = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(askedDriver && *askedDriver)) {
    const char* display = std::getenv("DISPLAY");
    return fail(std::string("no display: cannot open DISPLAY=") + (display ? display : "") +
                " (set DISPLAY or run with --headless)");
  }
  Uint32 windowFlags = SDL_WINDOW_SHOWN;
  if (options.resizable) windowFlags |= SDL_WINDOW_RESIZABLE;
  impl->window =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(options.width, kMinWidth), std::max(options.height, kMinHeight), windowFlags);
  if (impl->window && options.position && OnSomeDisplay(*options.position, options.width, options.height))
    SDL_SetWindowPosition(impl->window, options.position->x, options.position->y);
  if (impl->window) impl->NoteWindowed();
  if (impl->window && options.fullscreen) SDL_SetWindowFullscreen(impl->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (!impl->window) return fail(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(impl->window, kMinWidth, kMinHeight);
  impl->wakeEvent = SDL_RegisterEvents(1);
  const int index = choice == "software" || choice == "accelerated" ? -1 : FindDriver(choice);
  if (choice != "software" && choice != "accelerated" && index < 0)
    return fail("renderer '" + choice + "' is not available here");
  impl->renderer = SDL_CreateRenderer(impl->window, index, rendererFlags);
  if (!impl->renderer) return fail("cannot create the " + choice + " renderer: " + SDL_GetError());
  if (TTF_Init() != 0) return fail(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  impl->sprites = std::make_unique<SdlSpriteCache>(impl->renderer, options.assetsDir, options.pictureBudget,
                                                   options.pictureCacheDir);
  impl->texts = std::make_unique<SdlTextCache>(impl->renderer, kTextEntries, kTextBudget);
  if (options.audio)
    impl->audio =
        std::make_shared<DeferredAudioDevice>(SdlAudioOptions{options.musicCacheDir, options.audioBufferFrames});

  SDL_RendererInfo info;
  SDL_GetRendererInfo(impl->renderer, &info);
  Log::Info("window ", options.width, "x", options.height, ", renderer ", info.name);
  impl->retained = std::string(info.name) == "software";
  return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlBackend::~SdlBackend() = default;

Vec2 SdlBackend::WindowSize() { return impl_->OutputSize(); }

float SdlBackend::MeasureText(std::string_view text, float pixels, bool bold) {
  const float w = impl_->texts->Measure(text, pixels, bold);
  return w >= 0 ? w : EstimateTextWidth(text, pixels);
}

void SdlBackend::Present(const DrawList& list) {
  impl_->sprites->BeginFrame();
  impl_->texts->BeginFrame();
  impl_->Draw(list, /*full=*/false);
  if (!impl_->screenshotPath.empty()) {
    impl_->Capture(impl_->screenshotPath);
    impl_->screenshotPath.clear();
  }
  SDL_RenderPresent(impl_->renderer);
  // Sound is loaded behind the first picture.
  if (impl_->audio) impl_->presented ? impl_->audio->OpenWhenLoaded() : impl_->audio->StartLoading();
  impl_->last = list;
  impl_->presented = true;
}

std::shared_ptr<AudioDevice> SdlBackend::Audio() { return impl_->audio; }

void SdlBackend::RequestScreenshot(const std::string& pngPath) { impl_->screenshotPath = pngPath; }

bool SdlBackend::SaveScreenshot(const std::string& pngPath) {
  if (!impl_->presented) return false;
  // The back buffer is undefined after a present on GL, so draw the frame again rather than read it.
  impl_->Draw(impl_->last);
  return impl_->Capture(pngPath);
}

double SdlBackend::RedrawnShare() const { return impl_->redrawn; }

std::string SdlBackend::RendererName() const {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(impl_->renderer, &info) == 0 ? info.name : "";
}

void SdlBackend::Wake() {
  if (impl_->wakeEvent == static_cast<Uint32>(-1)) return;
  SDL_Event e{};
  e.type = impl_->wakeEvent;
  SDL_PushEvent(&e);  // thread-safe; a full queue wakes the loop as well
}

bool SdlBackend::PollEvents(std::vector<InputEvent>& out, int waitMs) {
  if (impl_->audio) impl_->audio->OpenWhenLoaded();
  const size_t before = out.size();
  SDL_Event e;
  bool have = waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) != 0 : SDL_PollEvent(&e) != 0;
  bool waitedForRelease = false;
  for (;;) {
    if (!have) {
      // A quick click's release comes a moment after its press: take the two together, so the
      // frame the press draws does not stand between them and stretch the press in time.
      const bool pressOpen = impl_->mouse.pressed() || !impl_->fingers.empty();
      const bool pressedNow = out.size() > before && out.back().kind == InputEvent::Press;
      if (waitedForRelease || !pressOpen || !pressedNow) break;
      waitedForRelease = true;
      if (SDL_WaitEventTimeout(&e, kReleaseWaitMs) == 0) {
        Log::Debug("sdl: no release within ", kReleaseWaitMs, " ms of the press");
        break;
      }
    }
    switch (e.type) {
      case SDL_QUIT:  // also what SDL turns SIGINT into
        out.push_back({InputEvent::Quit, {}, 0});
        break;
      case SDL_WINDOWEVENT:
        Log::Debug("sdl: window ", WindowEventName(e.window.event), " ", e.window.data1, " ", e.window.data2, " at ",
                   e.window.timestamp, "; ", impl_->Sizes());
        // A new size gives the window a new surface; being uncovered may have lost what it showed.
        if (e.window.event != SDL_WINDOWEVENT_MOVED && e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED &&
            e.window.event != SDL_WINDOWEVENT_FOCUS_LOST && e.window.event != SDL_WINDOWEVENT_ENTER &&
            e.window.event != SDL_WINDOWEVENT_LEAVE)
          impl_->whole = true;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            impl_->NoteWindowed();
            out.push_back({InputEvent::Resize, impl_->OutputSize(), 0});
            break;
          case SDL_WINDOWEVENT_MOVED: impl_->NoteWindowed(); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back({InputEvent::FocusLost, {}, 0}); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back({InputEvent::FocusGained, {}, 0}); break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: out.push_back({InputEvent::Hidden, {}, 0}); break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED: out.push_back({InputEvent::Shown, {}, 0}); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
          out.push_back({InputEvent::Key, {}, InputEvent::kEscape});
        else if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
        break;
      case SDL_MOUSEBUTTONDOWN: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        const Vec2 at = impl_->ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        Log::Debug("sdl: press ", e.button.x, ",", e.button.y, " at ", e.button.timestamp, " -> ", at.x, ",", at.y,
                   "; ", impl_->Sizes(), ", focus ", SDL_GetMouseFocus() == impl_->window);
        impl_->mouse.Press(at, e.button.timestamp, impl_->OutputSize().x);
        out.push_back({InputEvent::Press, at, 0});
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Log::Debug("sdl: motion ", e.motion.x, ",", e.motion.y, " at ", e.motion.timestamp, "; ", impl_->Sizes());
        impl_->mouse.Move(impl_->ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        const Vec2 at = impl_->ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        const bool pressed = impl_->mouse.pressed();
        const bool tap = impl_->mouse.Release(at, e.button.timestamp);
        Log::Debug("sdl: release ", e.button.x, ",", e.button.y, " at ", e.button.timestamp, " -> ", at.x, ",", at.y,
                   ": ",
                   !pressed ? "no press"
                   : tap    ? "tap"
                            : "no tap",
                   "; ", impl_->Sizes());
        if (!pressed) break;
        out.push_back({tap ? InputEvent::Tap : InputEvent::Release, at, 0});
        break;
      }
      case SDL_FINGERDOWN: {
        const Vec2 at = impl_->FingerToPixels(e.tfinger.x, e.tfinger.y);
        impl_->fingers[e.tfinger.fingerId].Press(at, e.tfinger.timestamp, impl_->OutputSize().x);
        out.push_back({InputEvent::Press, at, 0});
        break;
      }
      case SDL_FINGERMOTION: {
        auto it = impl_->fingers.find(e.tfinger.fingerId);
        if (it != impl_->fingers.end()) it->second.Move(impl_->FingerToPixels(e.tfinger.x, e.tfinger.y));
        break;
      }
      case SDL_FINGERUP: {
        auto it = impl_->fingers.find(e.tfinger.fingerId);
        if (it == impl_->fingers.end()) break;
        const Vec2 at = impl_->FingerToPixels(e.tfinger.x, e.tfinger.y);
        out.push_back({it->second.Release(at, e.tfinger.timestamp) ? InputEvent::Tap : InputEvent::Release, at, 0});
        impl_->fingers.erase(it);
        break;
      }
      default: break;
    }
    // The queue was filled by the wait above: take the rest without asking the display again.
    have = SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
  }
  return out.size() > before;
}

void SdlBackend::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warn("window: cannot switch full screen: ", SDL_GetError());
}

SdlBackend::Placement SdlBackend::WindowPlacement() const {
  impl_->NoteWindowed();
  const SDL_Rect& w = impl_->windowed;
  return {w.x, w.y, w.w, w.h, (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0};
}

}  // namespace brisolia
