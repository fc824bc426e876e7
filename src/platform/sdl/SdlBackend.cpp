/*
 * Opens an SDL window with a renderer, paints draw lists into it and turns SDL's events into the
 * engine's input events. Create sets everything up and returns a backend only if its checked steps
 * succeed; the other calls then work on the one Impl that owns the SDL handles. A frame goes from
 * Present to Draw, which sets the clip and picks a painter by the item's kind, with textures
 * coming from the sprite and text caches. Present also keeps a copy of the list, from which
 * SaveScreenshot paints the frame again. Taps are reported in output pixels, the same units the
 * items are drawn in.
 */
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/Log.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlSpriteCache.h"
#include "platform/sdl/SdlTextCache.h"

namespace brisolia {

namespace {
constexpr int kMinWidth = 270, kMinHeight = 480;
constexpr float kTapSlop = 12;      // px a press may move and still be a tap
constexpr Uint32 kTapTimeMs = 600;  // longer presses are not taps
constexpr size_t kSpriteBudget = 24u << 20;
constexpr size_t kTextEntries = 256;

// Clamping comes first, so an out-of-range component saturates instead of wrapping in the Uint8;
// 0.5 gives 127.5, which rounds to 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
SDL_Color ToSdl(const Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

// One non-empty variable of the three is enough, and a variable set to an empty string counts as
// unset. SDL_VIDEODRIVER is included so that a driver asked for by name can run without a display
// server.
bool HaveDisplay() {
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

// The result is the index SDL_CreateRenderer takes. The -1 for "not found" means "choose for me"
// to SDL, so the caller has to test it before passing it on.
int FindDriver(const std::string& name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
  }
  return -1;
}

struct PressStart {
  Vec2 at;
  Uint32 time = 0;
};

// Compares squared lengths, so no root is needed: a move of (7, 9) gives 130, within 144, and is a
// tap, while (9, 9) gives 162 and is not. Only the two end points count, not the path between
// them. The unsigned time difference stays right when the millisecond counter wraps.
bool IsTap(const PressStart& down, Vec2 up, Uint32 now) {
  const float dx = up.x - down.at.x, dy = up.y - down.at.y;
  return dx * dx + dy * dy <= kTapSlop * kTapSlop && now - down.time <= kTapTimeMs;
}
}  // namespace

struct SdlBackend::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SdlSpriteCache> sprites;
  std::unique_ptr<SdlTextCache> texts;
  std::shared_ptr<SdlAudioDevice> audio;
  // A full copy of the last presented list, meaningful once `presented` is set.
  DrawList last;
  bool presented = false;
  // Empty means that no capture is pending.
  std::string screenshotPath;
  bool mouseDown = false;
  PressStart mouse;
  // Keyed by finger, so several touches at once are each judged against their own start.
  std::map<SDL_FingerID, PressStart> fingers;

  // The order matters: the caches' textures belong to the renderer, and the renderer to the
  // window. The null checks are needed because this also runs when Create gives up halfway.
  // Resetting `audio` drops only this share; a caller still holding the pointer from Audio() keeps
  // the device alive.
  ~Impl() {
    audio.reset();
    texts.reset();
    sprites.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  Vec2 OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }

  /// Window coordinates to output pixels (they differ only if the platform scales the window).
  Vec2 ToPixels(float x, float y) const {
    // With a window 400 wide and an output 800 wide, x = 100 becomes 200. A window size of zero
    // leaves the coordinate unscaled rather than dividing by it.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const Vec2 out = OutputSize();
    return {ww > 0 ? x * out.x / ww : x, wh > 0 ? y * out.y / wh : y};
  }

  void SetClip(const std::optional<RectF>& clip) {
    if (!clip) {
      SDL_RenderSetClipRect(renderer, nullptr);
      return;
    }
    // Rounds outwards so that partly covered edge pixels stay visible. The far edge is rounded,
    // not the width: x = 10.9 and w = 5.2 end at 16.1, so the clip runs from 10 to 17, where a
    // rounded-up width of 6 would lose the last column.
    const int x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
    const int x1 = static_cast<int>(std::ceil(clip->x + clip->w)), y1 = static_cast<int>(std::ceil(clip->y + clip->h));
    const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(renderer, &r);
  }

  // SDL keeps these values on the texture, and cached textures are shared between items, so the
  // tint must be set again before every draw.
  void Tint(SDL_Texture* texture, const Color& c) {
    SDL_SetTextureColorMod(texture, Channel(c.r), Channel(c.g), Channel(c.b));
    SDL_SetTextureAlphaMod(texture, Channel(c.a));
  }

  // Draws the picture as nine pieces: the corners keep their square shape, the edges stretch along
  // one axis and the middle along both.
  void DrawSliced(const DrawItem& item) {
    const SdlSpriteCache::Picture p = sprites->ForSlices(item.sprite, item.sliceFraction, item.slicePixels);
    if (!p.texture) return;
    Tint(p.texture, item.color);
    const RectF& d = item.dst;
    // Corners are square: a fraction of the shorter side, at most half of it.
    const int src = std::clamp(static_cast<int>(std::lround(item.sliceFraction * std::min(p.w, p.h))), 1,
                               std::max(1, std::min(p.w, p.h) / 2));
    // The halves keep opposite corners from overlapping: 20 slice pixels on a 100x30 target shrink
    // to 15.
    const float screen = std::min({item.slicePixels, d.w / 2, d.h / 2});
    // Whole-pixel edges shared by neighbouring pieces, so no seams show between them.
    const int xs[4] = {static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.x + screen)),
                       static_cast<int>(std::lround(d.x + d.w - screen)), static_cast<int>(std::lround(d.x + d.w))};
    const int ys[4] = {static_cast<int>(std::lround(d.y)), static_cast<int>(std::lround(d.y + screen)),
                       static_cast<int>(std::lround(d.y + d.h - screen)), static_cast<int>(std::lround(d.y + d.h))};
    // The cuts in the source picture: a 64x40 picture with a fraction of 0.25 has src = 10, so the
    // columns cut at 0, 10, 54, 64 and the rows at 0, 10, 30, 40.
    const int sx[4] = {0, src, p.w - src, p.w};
    const int sy[4] = {0, src, p.h - src, p.h};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const SDL_Rect s{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
        const SDL_Rect o{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
        // A piece may be empty, as the middle row is when the corners meet at half the height.
        if (s.w > 0 && s.h > 0 && o.w > 0 && o.h > 0) SDL_RenderCopy(renderer, p.texture, &s, &o);
      }
  }

  void DrawSprite(const DrawItem& item) {
    // Leaves before the cache is asked, so an invisible item loads no picture.
    if (item.sprite.empty() || item.dst.w <= 0 || item.dst.h <= 0 || item.color.a <= 0) return;
    if (item.sliceFraction > 0 && item.slicePixels > 0) return DrawSliced(item);
    const SdlSpriteCache::Picture p = sprites->ForSize(item.sprite, item.dst.w, item.dst.h);
    if (!p.texture) return;
    // The colour multiplies the picture with or without blending, so below only the alpha rules
    // out the plain copy.
    Tint(p.texture, item.color);
    // An opaque picture drawn untinted needs no blending: a plain copy is several times cheaper.
    SDL_SetTextureBlendMode(p.texture, p.opaque && item.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const SDL_FRect d{item.dst.x, item.dst.y, item.dst.w, item.dst.h};
    if (item.rotation == 0)
      SDL_RenderCopyF(renderer, p.texture, nullptr, &d);
    else
      SDL_RenderCopyExF(renderer, p.texture, nullptr, &d, item.rotation, nullptr, SDL_FLIP_NONE);
  }

  void DrawRect(const DrawItem& item) {
    if (item.color.a <= 0 || item.dst.w <= 0 || item.dst.h <= 0) return;
    const SDL_Color c = ToSdl(item.color);
    if (item.rotation == 0) {
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
      const SDL_FRect r{item.dst.x, item.dst.y, item.dst.w, item.dst.h};
      SDL_RenderFillRectF(renderer, &r);
      return;
    }
    // A turned rectangle is two triangles around its centre.
    const float cx = item.dst.x + item.dst.w / 2, cy = item.dst.y + item.dst.h / 2;
    // Rotation is in degrees, as SDL_RenderCopyExF takes it. Since y grows downwards, a positive
    // angle turns clockwise: at 90 degrees the corner (-hx, -hy) goes to (hy, -hx), from upper
    // left to upper right.
    const float a = item.rotation * static_cast<float>(M_PI) / 180.f, cs = std::cos(a), sn = std::sin(a);
    const float hx = item.dst.w / 2, hy = item.dst.h / 2;
    const float corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
      v[i] = {{cx + corners[i][0] * cs - corners[i][1] * sn, cy + corners[i][0] * sn + corners[i][1] * cs}, c, {0, 0}};
    // The corners run round the outline, so these two triangles share the diagonal from 0 to 2 and
    // cover the rectangle once.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, v, 4, indices, 6);
  }

  void DrawText(const DrawItem& item) {
    if (item.text.empty() || item.fontPixels <= 0) return;
    // The larger alpha goes to the whole texture and the two colours keep their ratio to it: a
    // fill of 0.5 with an outline of 0.25 is baked as 1 and 0.5, then drawn at 0.5. The check for
    // zero must stay ahead of the divisions below.
    const float alpha = std::max(item.color.a, item.outline.a);
    if (alpha <= 0) return;
    // Alpha comes from the texture's alpha mod, so a fade reuses one cached line; colours are baked in.
    SdlTextCache::Style style;
    style.pixels = item.fontPixels;
    style.bold = item.bold;
    Color fill = item.color, outline = item.outline;
    fill.a /= alpha;
    outline.a /= alpha;
    style.fill = ToSdl(fill);
    // An outline that cannot be seen gets one fixed value, so its colour does not make a different
    // style of the same look.
    style.outline = item.outline.a > 0 ? ToSdl(outline) : SDL_Color{0, 0, 0, 0};
    const SdlTextCache::Line line = texts->Get(item.text, style);
    if (!line.texture) return;
    SDL_SetTextureAlphaMod(line.texture, Channel(alpha));
    // The line's own size decides the rectangle, and the item's width and height are not used. The
    // padding is scaled too: a padX of 3 at scale 0.5 moves the texture 1.5 pixels to the left.
    const SDL_FRect d{item.dst.x - line.padX * line.scale, item.dst.y - line.padY * line.scale, line.w * line.scale,
                      line.h * line.scale};
    if (item.rotation == 0)
      SDL_RenderCopyF(renderer, line.texture, nullptr, &d);
    else
      SDL_RenderCopyExF(renderer, line.texture, nullptr, &d, item.rotation, nullptr, SDL_FLIP_NONE);
  }

  void Draw(const DrawList& list) {
    const SDL_Color clear = ToSdl(list.clear);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(renderer);
    // Tells whether the renderer still has a clip from an earlier item. Runs of unclipped items
    // then make no clip calls, and the first unclipped one after a clipped one removes the clip.
    bool clipped = false;
    for (const DrawItem& item : list.items) {
      // Nothing could show through an empty clip. Skipping leaves `clipped` alone, which is right
      // because the renderer's clip has not changed either.
      if (item.clip && (item.clip->w <= 0 || item.clip->h <= 0)) continue;
      if (item.clip || clipped) SetClip(item.clip);
      clipped = item.clip.has_value();
      switch (item.kind) {
        case DrawItem::Kind::Sprite:
          DrawSprite(item);
          break;
        case DrawItem::Kind::Rect:
          DrawRect(item);
          break;
        case DrawItem::Kind::Text:
          DrawText(item);
          break;
      }
    }
    SDL_RenderSetClipRect(renderer, nullptr);
  }

  /// Reads the frame now in the back buffer (before it is presented) into a PNG.
  bool Capture(const std::string& path) {
    const Vec2 size = OutputSize();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(size.x), static_cast<int>(size.y), 24,
                                                       SDL_PIXELFORMAT_RGB24);
    if (!shot) return false;
    // The surface's pitch is passed because SDL pads rows to four bytes: 270 pixels take 810 bytes
    // but a row is 812 long.
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    if (!ok) Log::Warn("screenshot: cannot read pixels: ", SDL_GetError());
    if (ok && IMG_SavePNG(shot, path.c_str()) != 0) {
      Log::Warn("screenshot: cannot write ", path, ": ", IMG_GetError());
      ok = false;
    }
    SDL_FreeSurface(shot);
    return ok;
  }
};

// Returns null on failure, with the reason in `error` unless that is null. Once `impl` exists, an
// early return destroys it, and its destructor closes whatever was opened so far.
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
    // Hints hold for the whole process, so those left by an earlier software backend have to be
    // undone.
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
  // SDL reads this hint when a texture is created, so it has to be set before the caches make any.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");

  auto impl = std::make_unique<Impl>();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("no display: ") + SDL_GetError());
  // With an unreachable DISPLAY SDL quietly falls back to an invisible driver; that is no window at all.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* askedDriver = std::getenv("SDL_VIDEODRIVER");
  // An invisible driver is accepted only when SDL_VIDEODRIVER names one, as with
  // SDL_VIDEODRIVER=dummy.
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
  if (!impl->window) return fail(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetWindowMinimumSize(impl->window, kMinWidth, kMinHeight);
  // For the two general choices -1 lets SDL pick a driver that fits the flags. A driver asked for
  // by name must be found, or SDL would take the -1 as leave to use another.
  const int index = choice == "software" || choice == "accelerated" ? -1 : FindDriver(choice);
  if (choice != "software" && choice != "accelerated" && index < 0)
    return fail("renderer '" + choice + "' is not available here");
  impl->renderer = SDL_CreateRenderer(impl->window, index, rendererFlags);
  if (!impl->renderer) return fail("cannot create the " + choice + " renderer: " + SDL_GetError());
  if (TTF_Init() != 0) return fail(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  IMG_Init(IMG_INIT_PNG);
  impl->sprites = std::make_unique<SdlSpriteCache>(impl->renderer, options.assetsDir, kSpriteBudget);
  impl->texts = std::make_unique<SdlTextCache>(impl->renderer, kTextEntries);
  if (options.audio) impl->audio = std::make_shared<SdlAudioDevice>();

  SDL_RendererInfo info;
  SDL_GetRendererInfo(impl->renderer, &info);
  Log::Info("window ", options.width, "x", options.height, ", renderer ", info.name);
  return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it.
SdlBackend::~SdlBackend() = default;

Vec2 SdlBackend::WindowSize() { return impl_->OutputSize(); }

float SdlBackend::MeasureText(std::string_view text, float pixels, bool bold) {
  const float w = impl_->texts->Measure(text, pixels, bold);
  // A negative width is the cache's sign that it could not measure, so an estimate stands in.
  return w >= 0 ? w : EstimateTextWidth(text, pixels);
}

void SdlBackend::Present(const DrawList& list) {
  impl_->sprites->BeginFrame();
  impl_->Draw(list);
  // Read after drawing and before presenting, while the back buffer still holds this frame. The
  // path is cleared even if the capture fails, so one request makes one attempt.
  if (!impl_->screenshotPath.empty()) {
    impl_->Capture(impl_->screenshotPath);
    impl_->screenshotPath.clear();
  }
  SDL_RenderPresent(impl_->renderer);
  impl_->last = list;
  impl_->presented = true;
}

// Null when the backend was created without audio.
std::shared_ptr<AudioDevice> SdlBackend::Audio() { return impl_->audio; }

// Only notes the path; the next Present writes the file. A second request before then replaces the
// first.
void SdlBackend::RequestScreenshot(const std::string& pngPath) { impl_->screenshotPath = pngPath; }

bool SdlBackend::SaveScreenshot(const std::string& pngPath) {
  if (!impl_->presented) return false;
  // The back buffer is undefined after a present on GL, so draw the frame again rather than read it.
  impl_->Draw(impl_->last);
  return impl_->Capture(pngPath);
}

std::string SdlBackend::RendererName() const {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(impl_->renderer, &info) == 0 ? info.name : "";
}

// Waits at most `waitMs` for the first event, then drains the queue without waiting. Events are
// appended to `out`, and the result is true only if something was added: a mouse press alone gives
// false.
bool SdlBackend::PollEvents(std::vector<InputEvent>& out, int waitMs) {
  const size_t before = out.size();
  SDL_Event e;
  bool have = waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) != 0 : SDL_PollEvent(&e) != 0;
  for (; have; have = SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT:  // also what SDL turns SIGINT into
        out.push_back({InputEvent::Quit, {}, 0});
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) out.push_back({InputEvent::Resize, impl_->OutputSize(), 0});
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
          out.push_back({InputEvent::Key, {}, InputEvent::kEscape});
        break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL also reports touches as mouse events under this id; without the check one touch
        // could give two taps.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        impl_->mouseDown = true;
        impl_->mouse = {impl_->ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                        e.button.timestamp};
        break;
      case SDL_MOUSEBUTTONUP: {
        // A release whose press was never seen here is dropped, as there is no start to compare it
        // with.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !impl_->mouseDown) break;
        impl_->mouseDown = false;
        const Vec2 at = impl_->ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (IsTap(impl_->mouse, at, e.button.timestamp)) out.push_back({InputEvent::Tap, at, 0});
        break;
      }
      case SDL_FINGERDOWN: {
        const Vec2 size = impl_->OutputSize();
        // SDL gives finger positions as fractions of the window, so 0.5 on an 800-pixel output is
        // 400. A new press with the same id replaces the old start.
        impl_->fingers[e.tfinger.fingerId] = {{e.tfinger.x * size.x, e.tfinger.y * size.y}, e.tfinger.timestamp};
        break;
      }
      case SDL_FINGERUP: {
        auto it = impl_->fingers.find(e.tfinger.fingerId);
        if (it == impl_->fingers.end()) break;
        const Vec2 size = impl_->OutputSize();
        const Vec2 at{e.tfinger.x * size.x, e.tfinger.y * size.y};
        if (IsTap(it->second, at, e.tfinger.timestamp)) out.push_back({InputEvent::Tap, at, 0});
        // Erased whether or not it was a tap, so a finished touch leaves no start behind.
        impl_->fingers.erase(it);
        break;
      }
      default:
        break;
    }
  }
  return out.size() > before;
}

}  // namespace brisolia
