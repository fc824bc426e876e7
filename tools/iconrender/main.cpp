// Rasterises an SVG to a square PNG with the game's own SVG reader: the launcher icons are made at
// build time from one source picture.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: brisolia-iconrender IN.svg SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "brisolia-iconrender: size %s is not 16..1024\n", argv[2]);
    return 2;
  }
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* picture = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
  if (in) SDL_RWclose(in);
  if (!picture || IMG_SavePNG(picture, argv[3]) != 0) {
    std::fprintf(stderr, "brisolia-iconrender: %s: %s\n", argv[1], SDL_GetError());
    if (picture) SDL_FreeSurface(picture);
    return 1;
  }
  SDL_FreeSurface(picture);
  return 0;
}
