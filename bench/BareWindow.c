/* A bare SDL window drawn the way the game draws (software renderer, no GL): the yardstick
   for the first picture and for idle. Logs "[HH:MM:SS.mmm] first frame drawn" like the game,
   then waits for events until quit or until the seconds given as its argument have passed. */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

static void Stamp(const char* what) {
  struct timeval tv;
  gettimeofday(&tv, NULL);
  struct tm t;
  localtime_r(&tv.tv_sec, &t);
  printf("[%02d:%02d:%02d.%03ld] %s\n", t.tm_hour, t.tm_min, t.tm_sec, (long)(tv.tv_usec / 1000), what);
  fflush(stdout);
}

int main(int argc, char** argv) {
  double seconds = argc > 1 ? atof(argv[1]) : 1e9;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w =
      SDL_CreateWindow("Bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960, SDL_WINDOW_RESIZABLE);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 250, 200, 220, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  Stamp("first frame drawn");
  Uint32 end = SDL_GetTicks() + (Uint32)(seconds * 1000);
  for (;;) {
    Uint32 now = SDL_GetTicks();
    if (now >= end) break;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, (int)(end - now)) && e.type == SDL_QUIT) break;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
      SDL_RenderClear(r);
      SDL_RenderPresent(r);
    }
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
