/*
 * Picks texture formats to suit the window, fills textures from surfaces and draws them whole or
 * in nine slices. The formats chosen by For are meant to be handed to MakeTexture, with IsOpaque
 * telling which of the two a surface can take. No state is kept here between calls, but a scale
 * mode set while drawing stays on the texture. Failures while choosing or converting fall back to
 * default formats or to SDL's own conversion.
 */
#include "backends/sdl/SdlTexture.h"

#include <algorithm>
#include <cmath>

namespace brisolia {

namespace {
bool Supported(const SDL_RendererInfo& info, Uint32 format) {
  for (Uint32 i = 0; i < info.num_texture_formats; ++i)
    if (info.texture_formats[i] == format) return true;
  return false;
}
}  // namespace

SdlTextureFormats SdlTextureFormats::For(SDL_Renderer* renderer) {
  SdlTextureFormats formats;
  SDL_RendererInfo info;
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  // A renderer that draws to a surface has no window to match, so the defaults from the struct
  // stand.
  if (!window || SDL_GetRendererInfo(renderer, &info) != 0) return formats;
  const Uint32 screen = SDL_GetWindowPixelFormat(window);
  int bpp = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  // Wanted is 24 bits of colour stored in 4 bytes: SDL_BITSPERPIXEL gives 24 for such a format
  // while the masks report 32. Packed 3-byte formats fail the second test, and formats that
  // already have alpha fail the first.
  if (SDL_BITSPERPIXEL(screen) != 24 || !SDL_PixelFormatEnumToMasks(screen, &bpp, &r, &g, &b, &a) || bpp != 32)
    return formats;
  // The byte no colour uses becomes alpha: red 0xFF0000, green 0xFF00 and blue 0xFF leave
  // 0xFF000000, which is ARGB8888.
  const Uint32 withAlpha = SDL_MasksToPixelFormatEnum(32, r, g, b, ~(r | g | b));
  // Each format is replaced on its own, so one may follow the window while the other stays at its
  // default.
  if (Supported(info, screen)) formats.opaque = screen;
  if (withAlpha != SDL_PIXELFORMAT_UNKNOWN && Supported(info, withAlpha)) formats.alpha = withAlpha;
  return formats;
}

bool IsOpaque(SDL_Surface* surface) {
  if (!surface->format->Amask) return true;
  // The scan below reads whole 32-bit pixels. Where it cannot, the answer is false, since treating
  // an opaque picture as translucent costs only speed.
  if (surface->format->BytesPerPixel != 4 || SDL_LockSurface(surface) != 0) return false;
  bool opaque = true;
  const Uint32 mask = surface->format->Amask;
  for (int y = 0; opaque && y < surface->h; ++y) {
    // The pitch counts bytes and may include padding, so the row is found through a byte pointer
    // before the cast.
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

SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface, Uint32 format) {
  // Converted straight into the texture's own pixels: no second copy of a large picture, even briefly.
  SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
  void* pixels = nullptr;
  int pitch = 0;
  if (texture && SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    // Only surfaces that need it, such as RLE ones, are locked. Both locks are released before the
    // result is looked at, so no path leaves one held.
    const bool locked = SDL_MUSTLOCK(surface) ? SDL_LockSurface(surface) == 0 : true;
    const bool ok = locked && SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                                                surface->pitch, format, pixels, pitch) == 0;
    if (locked && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UnlockTexture(texture);
    if (ok) return texture;
  }
  // A texture that could not be filled is dropped, and SDL then chooses a format itself; the
  // caller may therefore get one other than it asked for, or null.
  if (texture) SDL_DestroyTexture(texture);
  return SDL_CreateTextureFromSurface(renderer, surface);
}

void CopyTexture(SDL_Renderer* renderer, SDL_Texture* texture, int w, int h, const SDL_FRect& dst, float rotation) {
  // The slack is one pixel plus a little for float error. A picture 100 wide asked for at x 10 and
  // width 101 is drawn at lround(10.5) = 11, still 100 wide.
  if (std::abs(dst.w - static_cast<float>(w)) <= 1.01f && std::abs(dst.h - static_cast<float>(h)) <= 1.01f) {
    // Centred on the asked rectangle, so a picture a pixel larger than asked stays in place.
    const SDL_Rect at{static_cast<int>(std::lround(dst.x + (dst.w - static_cast<float>(w)) / 2)),
                      static_cast<int>(std::lround(dst.y + (dst.h - static_cast<float>(h)) / 2)), w, h};
    if (rotation == 0) {
      SDL_RenderCopy(renderer, texture, nullptr, &at);
      return;
    }
    SDL_RenderCopyEx(renderer, texture, nullptr, &at, rotation, nullptr, SDL_FLIP_NONE);
    return;
  }
  // Linear filtering with blending goes through temporary surfaces on every copy; a slight shrink
  // (a size bucket while a size animates) looks the same with nearest and costs a fraction.
  const bool slightShrink = dst.w <= static_cast<float>(w) && dst.h <= static_cast<float>(h) &&
                            dst.w * 1.2f >= static_cast<float>(w) && dst.h * 1.2f >= static_cast<float>(h);
  // A width of 110 shown at 100 passes, as 100 * 1.2 is at least 110; 150 shown at 100 does not.
  // Growth in either direction means linear.
  SDL_SetTextureScaleMode(texture, slightShrink ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  if (rotation == 0) SDL_RenderCopyF(renderer, texture, nullptr, &dst);
  else SDL_RenderCopyExF(renderer, texture, nullptr, &dst, rotation, nullptr, SDL_FLIP_NONE);
}

void DrawSlices(SDL_Renderer* renderer, SDL_Texture* texture, int pw, int ph, float sliceFraction, float slicePixels,
                const SDL_FRect& d, SDL_ScaleMode mode) {
  // Corners are square: a fraction of the shorter side, at most half of it.
  const int src =
      std::clamp(static_cast<int>(std::lround(sliceFraction * std::min(pw, ph))), 1, std::max(1, std::min(pw, ph) / 2));
  // Capped at half of each side, so opposite corners meet in a small rectangle instead of
  // overlapping.
  const float screen = std::min({slicePixels, d.w / 2, d.h / 2});
  // Whole-pixel edges shared by neighbouring pieces, so no seams show between them.
  const int xs[4] = {static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.x + screen)),
                     static_cast<int>(std::lround(d.x + d.w - screen)), static_cast<int>(std::lround(d.x + d.w))};
  const int ys[4] = {static_cast<int>(std::lround(d.y)), static_cast<int>(std::lround(d.y + screen)),
                     static_cast<int>(std::lround(d.y + d.h - screen)), static_cast<int>(std::lround(d.y + d.h))};
  // With a 64 x 48 picture and a fraction of 0.25, src is 12 and the columns are cut at 0, 12, 52
  // and 64.
  const int sx[4] = {0, src, pw - src, pw};
  const int sy[4] = {0, src, ph - src, ph};
  SDL_SetTextureScaleMode(texture, mode);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const SDL_Rect s{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      const SDL_Rect o{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
      // Tiny pictures give empty or negative pieces: a width of 1 cuts at 0, 1, 0, 1, so the
      // middle is -1 wide and is skipped.
      if (s.w > 0 && s.h > 0 && o.w > 0 && o.h > 0) SDL_RenderCopy(renderer, texture, &s, &o);
    }
}

}  // namespace brisolia
