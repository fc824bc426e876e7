/*
 * Binds SDL_mixer at run time from one macro list, whose rows are expanded three times: into the
 * pointer fields of a table, into the look-ups that fill it, and into the global functions the
 * game links against. A call enters a forwarder, which asks Load() first and then jumps through
 * the table, or returns the row's last column when loading failed. Because all three expansions
 * share the list, one new row is enough to add a function, and its signature must agree with the
 * declaration in SDL_mixer.h.
 */
#include "backends/sdl/SdlMixerLibrary.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <mutex>

namespace brisolia {

namespace {

// Every Mix_ function the game calls, with what it answers when the library is not there.
#define BRISOLIA_MIXER_FUNCTIONS(F)                                                                         \
  F(int, Mix_Init, (int flags), (flags), 0)                                                                 \
  F(void, Mix_Quit, (void), (), )                                                                           \
  F(int, Mix_OpenAudio, (int f, Uint16 fmt, int ch, int size), (f, fmt, ch, size), -1)                      \
  F(int, Mix_QuerySpec, (int* f, Uint16* fmt, int* ch), (f, fmt, ch), 0)                                    \
  F(void, Mix_CloseAudio, (void), (), )                                                                     \
  F(int, Mix_AllocateChannels, (int n), (n), 0)                                                             \
  F(Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * rw, int freesrc), (rw, freesrc), nullptr)                      \
  F(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), )                                                    \
  F(Mix_Music*, Mix_LoadMUS_RW, (SDL_RWops * rw, int freesrc), (rw, freesrc), nullptr)                      \
  F(void, Mix_FreeMusic, (Mix_Music * music), (music), )                                                    \
  F(int, Mix_PlayChannel, (int c, Mix_Chunk* chunk, int loops), (c, chunk, loops), -1)                      \
  F(int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops), -1)                                 \
  F(int, Mix_Volume, (int c, int volume), (c, volume), 0)                                                   \
  F(int, Mix_VolumeMusic, (int volume), (volume), 0)                                                        \
  F(int, Mix_HaltChannel, (int c), (c), 0)                                                                  \
  F(int, Mix_HaltMusic, (void), (), 0)                                                                      \
  F(int, Mix_Playing, (int c), (c), 0)                                                                      \
  F(int, Mix_PlayingMusic, (void), (), 0)                                                                   \
  F(void, Mix_Pause, (int c), (c), )                                                                        \
  F(void, Mix_Resume, (int c), (c), )                                                                       \
  F(void, Mix_PauseMusic, (void), (), )                                                                     \
  F(void, Mix_ResumeMusic, (void), (), )                                                                    \
  F(int, Mix_PausedMusic, (void), (), 0)                                                                    \
  F(void, Mix_HookMusic, (void(SDLCALL * fn)(void*, Uint8*, int), void* arg), (fn, arg), )                  \
  F(int, Mix_RegisterEffect, (int c, Mix_EffectFunc_t f, Mix_EffectDone_t d, void* arg), (c, f, d, arg), 0) \
  F(int, Mix_UnregisterEffect, (int c, Mix_EffectFunc_t f), (c, f), 0)

// One pointer per row, named like the function it holds: the Mix_HaltChannel row becomes int
// (SDLCALL* Mix_HaltChannel)(int c) = nullptr.
struct Table {
#define BRISOLIA_MIXER_FIELD(ret, name, params, args, failed) ret(SDLCALL* name) params = nullptr;
  BRISOLIA_MIXER_FUNCTIONS(BRISOLIA_MIXER_FIELD)
#undef BRISOLIA_MIXER_FIELD
};

// Written only by Open(), inside the call_once of Load(). A forwarder reads it only after Load()
// has returned true, so it needs no lock and never sees a half-filled table.
Table table;

bool Open() {
  void* library = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
  if (!library) return false;
  bool complete = true;
// The look-up goes through the library's handle, so it finds the library's own function and not
// the forwarder of the same name. One missing name makes the result false, though the remaining
// rows are still looked up.
#define BRISOLIA_MIXER_LOOKUP(ret, name, params, args, failed)                           \
  table.name = reinterpret_cast<ret(SDLCALL*) params>(SDL_LoadFunction(library, #name)); \
  complete = complete && table.name;
  BRISOLIA_MIXER_FUNCTIONS(BRISOLIA_MIXER_LOOKUP)
#undef BRISOLIA_MIXER_LOOKUP
  // Kept open for the rest of the process: its threads and atexit handlers may still run.
  return complete;
}

}  // namespace

// The first call does the work and its result is final: a failed opening is not tried again.
// Threads that arrive meanwhile wait in call_once until the result is known.
bool SdlMixerLibrary::Load() {
  static std::once_flag once;
  static bool loaded = false;
  static char why[256] = "";
  std::call_once(once, [] {
    loaded = Open();
    // Saved because SDL keeps its error text per thread and later SDL calls may replace it.
    if (!loaded) SDL_strlcpy(why, SDL_GetError(), sizeof why);
  });
  // Set again on every failed call, so each caller finds the reason in its own thread.
  if (!loaded) SDL_SetError("%s", why);
  return loaded;
}

}  // namespace brisolia

// The forwarders, under SDL_mixer's own names, so the callers read as plain SDL_mixer code; they
// open the library themselves when nothing has yet.
#define BRISOLIA_MIXER_FORWARD(ret, name, params, args, failed) \
  extern "C" ret SDLCALL name params {                          \
    if (!brisolia::SdlMixerLibrary::Load()) return failed;      \
    return brisolia::table.name args;                           \
  }
// For void rows the last column is empty, which leaves a plain return on failure.
BRISOLIA_MIXER_FUNCTIONS(BRISOLIA_MIXER_FORWARD)
#undef BRISOLIA_MIXER_FORWARD
