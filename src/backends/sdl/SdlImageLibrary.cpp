/*
 * Opens SDL_image at run time with SDL_LoadObject instead of linking to it, so the program starts
 * without the library. The first call to a forwarder or to Load() fills a shared table of function
 * pointers, and later calls go through it. When opening fails, a forwarder returns its listed
 * failure value, with the reason in SDL's error.
 */
#include "backends/sdl/SdlImageLibrary.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <mutex>

namespace brisolia {

namespace {

// Every IMG_ function the game calls, with what it answers when the library is not there.
#define BRISOLIA_IMAGE_FUNCTIONS(F)                                                                             \
  F(int, IMG_Init, (int flags), (flags), 0)                                                                     \
  F(SDL_Surface*, IMG_Load, (const char* file), (file), nullptr)                                                \
  F(SDL_Surface*, IMG_LoadSizedSVG_RW, (SDL_RWops * src, int width, int height), (src, width, height), nullptr) \
  F(int, IMG_SavePNG, (SDL_Surface * surface, const char* file), (surface, file), -1)

struct Table {
#define BRISOLIA_IMAGE_FIELD(ret, name, params, args, failed) ret(SDLCALL* name) params = nullptr;
  BRISOLIA_IMAGE_FUNCTIONS(BRISOLIA_IMAGE_FIELD)
#undef BRISOLIA_IMAGE_FIELD
  void(SDLCALL* IMG_Quit)(void) = nullptr;
};

Table table;
std::atomic<bool> loaded{false};

bool Open() {
  void* library = SDL_LoadObject("libSDL2_image-2.0.so.0");
  if (!library) return false;
  bool complete = true;
// Stringises each name for the lookup; one missing symbol leaves complete false, though the
// remaining lookups still run.
#define BRISOLIA_IMAGE_LOOKUP(ret, name, params, args, failed)                           \
  table.name = reinterpret_cast<ret(SDLCALL*) params>(SDL_LoadFunction(library, #name)); \
  complete = complete && table.name;
  BRISOLIA_IMAGE_FUNCTIONS(BRISOLIA_IMAGE_LOOKUP)
#undef BRISOLIA_IMAGE_LOOKUP
  table.IMG_Quit = reinterpret_cast<void(SDLCALL*)(void)>(SDL_LoadFunction(library, "IMG_Quit"));
  if (!complete || !table.IMG_Quit) return false;
  // Goes through the table because the IMG_Init forwarder would call Load() again inside its own
  // call_once.
  table.IMG_Init(IMG_INIT_PNG);
  return true;
}

}  // namespace

bool SdlImageLibrary::Load() {
  static std::once_flag once;
  static char why[256] = "";
  // One attempt per process: a failure is remembered, not retried. The reason is copied because
  // later SDL calls can overwrite the error text.
  std::call_once(once, [] {
    loaded = Open();
    if (!loaded) SDL_strlcpy(why, SDL_GetError(), sizeof why);
  });
  if (!loaded) SDL_SetError("SDL_image: %s", why);
  return loaded;
}

// Only reads the flag, so asking never opens the library.
bool SdlImageLibrary::Loaded() { return loaded; }

}  // namespace brisolia

// The forwarders, under SDL_image's own names, so the callers read as plain SDL_image code.
#define BRISOLIA_IMAGE_FORWARD(ret, name, params, args, failed) \
  extern "C" ret SDLCALL name params {                          \
    if (!brisolia::SdlImageLibrary::Load()) return failed;      \
    return brisolia::table.name args;                           \
  }
// Without the library, IMG_Load gives nullptr and IMG_SavePNG gives -1.
BRISOLIA_IMAGE_FUNCTIONS(BRISOLIA_IMAGE_FORWARD)
#undef BRISOLIA_IMAGE_FORWARD

/// Quitting a library that was never opened has nothing to do.
extern "C" void SDLCALL IMG_Quit(void) {
  if (brisolia::SdlImageLibrary::Loaded()) brisolia::table.IMG_Quit();
}
