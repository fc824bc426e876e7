#pragma once
#include <SDL.h>

namespace brisolia {

/// Pixel formats that the software renderer blits fastest onto this window: opaque pictures in the
/// window's own format (a plain row copy), translucent ones with the same colour layout plus alpha.
struct SdlTextureFormats {
  Uint32 opaque = SDL_PIXELFORMAT_RGB888;
  Uint32 alpha = SDL_PIXELFORMAT_ARGB8888;
  static SdlTextureFormats For(SDL_Renderer* renderer);
};

/// Whether no pixel of the surface lets anything through.
bool IsOpaque(SDL_Surface* surface);

/// A static texture holding the surface's pixels in the given format (converted once, here).
SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface, Uint32 format);

/// Draws a texture of w x h pixels into dst: an unscaled copy when the sizes are within a pixel (the
/// software renderer copies 1:1 far faster than it scales), else scaled, nearest when it only shrinks a little.
void CopyTexture(SDL_Renderer* renderer, SDL_Texture* texture, int w, int h, const SDL_FRect& dst, float rotation);

/// Draws a picture of pw x ph pixels as 9 slices into dst: square corners of sliceFraction of its
/// shorter side shown at slicePixels, edges and middle stretched. Linear filtering when copying (the
/// pieces of a cached whole); nearest when blending, as for a panel in motion: its edges and middle are
/// even along the stretch, and linear blending goes through temporary surfaces for each piece.
void DrawSlices(SDL_Renderer* renderer, SDL_Texture* texture, int pw, int ph, float sliceFraction, float slicePixels,
                const SDL_FRect& dst, SDL_ScaleMode mode);

}  // namespace brisolia
