#pragma once

namespace brisolia {

/// SDL_image is opened when a picture is first decoded, rasterised or saved, not at start: with the
/// PNG, JPEG, TIFF and WebP libraries it brings, it is a dozen shared objects that the first picture,
/// read from the picture cache, does not need. The IMG_ functions the game calls open it themselves and
/// fail as SDL_image fails (null, -1, the reason in SDL_GetError()) when it cannot be opened.
class SdlImageLibrary {
 public:
  /// Opens the library once; thread-safe. False when it is missing or lacks a function the game calls.
  static bool Load();
  /// Whether it has been opened.
  static bool Loaded();
};

}  // namespace brisolia
