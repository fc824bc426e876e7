#pragma once

namespace brisolia {

/// SDL_mixer is opened when sound is first wanted, not at start: with its decoders (FluidSynth, GLib,
/// FLAC, MP3, Opus, ...) it is some 30 shared libraries, about a tenth of the time to the first picture.
/// The Mix_ functions the game calls forward to it, opening it if nothing has yet, and fail as SDL_mixer
/// fails (null, -1, the reason in SDL_GetError()) when it cannot be opened.
class SdlMixerLibrary {
 public:
  /// Opens the library and looks up every function the game calls, once; thread-safe. False when it
  /// is missing or lacks one of them (the reason in SDL_GetError()).
  static bool Load();
};

}  // namespace brisolia
