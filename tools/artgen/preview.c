/* Rasterise an SVG with SDL2_image (nanosvg), exactly as the game does.
   Build: cc preview.c -o /tmp/svgpreview $(pkg-config --cflags --libs SDL2_image)
   Usage: svgpreview in.svg width height out.png */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s in.svg w h out.png\n", argv[0]);
        return 2;
    }
    SDL_RWops *rw = SDL_RWFromFile(argv[1], "rb");
    if (!rw) { fprintf(stderr, "open: %s\n", SDL_GetError()); return 1; }
    SDL_Surface *s = IMG_LoadSizedSVG_RW(rw, atoi(argv[2]), atoi(argv[3]));
    SDL_RWclose(rw);
    if (!s) { fprintf(stderr, "svg: %s\n", IMG_GetError()); return 1; }
    if (IMG_SavePNG(s, argv[4]) != 0) { fprintf(stderr, "png: %s\n", IMG_GetError()); return 1; }
    SDL_FreeSurface(s);
    return 0;
}
