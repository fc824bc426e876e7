#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/sdl/SdlAudioDevice.h"
#include "platform/Backend.h"
#include "platform/DrawList.h"
#include "platform/Vec.h"

namespace brisolia {

/// How to open the SDL window.
struct SdlBackendOptions {
  int width = 540;
  int height = 960;
  std::string title = "Brisolia";
  bool resizable = true;
  /// "software" keeps GL (and Mesa's LLVM) out of the process; also "accelerated", "opengl", "opengles2".
  std::string renderer = "software";
  bool vsync = true;
  /// Folder that sprite asset paths ("Sprites/Gems/gem0") are relative to.
  std::string assetsDir = "assets";
  bool audio = true;
  /// Where SVG rasterisations are kept across starts; empty keeps none.
  std::string pictureCacheDir;
  /// Bytes of pictures kept past what the last frames drew (what the last frames drew is always kept):
  /// two full-view backdrops (2 MB each) and a screen's small pictures.
  size_t pictureBudget = 6u << 20;
  /// Where music decoded to PCM is kept across starts; empty keeps none (the music is decoded as it plays).
  std::string musicCacheDir;
  /// Sample frames the sound output is fed at a time (see SdlAudioOptions).
  int audioBufferFrames = SdlAudioOptions::kDefaultBufferFrames;
  struct Point {
    int x = 0, y = 0;
  };
  /// Where to put the window (a remembered place); centred when unset or off every screen.
  std::optional<Point> position;
  bool fullscreen = false;
};

/// Something the window system reported, already turned into what the game cares about.
struct InputEvent {
  /// FocusLost / FocusGained: another window has the keyboard, or this one again; Hidden: minimised
  /// or hidden; Shown: back again (or uncovered), so the picture is drawn anew. A press is Press,
  /// then Tap when it stayed a tap, or Release when it did not.
  enum Kind { Tap, Quit, Resize, Key, FocusLost, FocusGained, Hidden, Shown, Press, Release } kind = Tap;
  Vec2 position;  ///< Tap, Press, Release: window pixels; Resize: the new output size
  int key = 0;    ///< Key: kEscape (Escape or the Android back key)
  static constexpr int kEscape = 27;
};

/// The real window: draws DrawLists with SDL's renderer, maps mouse and touch to taps, owns the audio device.
class SdlBackend : public Backend {
 public:
  using Options = SdlBackendOptions;
  /// Opens the window; nullptr and a one-line reason in *error when there is no display or SDL fails.
  static std::unique_ptr<SdlBackend> Create(const Options& options, std::string* error);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  Vec2 WindowSize() override;
  float MeasureText(std::string_view text, float pixels, bool bold) override;
  void Present(const DrawList& list) override;
  std::shared_ptr<AudioDevice> Audio() override;

  /// Appends what happened since the last call. With waitMs > 0 it sleeps up to that long for the
  /// first event, so an idle game does not spin. Returns true when anything was appended.
  bool PollEvents(std::vector<InputEvent>& out, int waitMs = 0);
  /// From any thread: ends a PollEvents wait now (it returns with nothing appended for it).
  void Wake();

  /// The next Present writes its frame to this PNG before showing it.
  void RequestScreenshot(const std::string& pngPath);
  /// Draws the last presented list again and writes it to a PNG now; false if nothing was presented or writing failed.
  bool SaveScreenshot(const std::string& pngPath);
  /// The share of the view the last frame drew anew (1: all of it; less when only a part changed).
  double RedrawnShare() const;

  /// F11: full screen on the window's display, or back to the window.
  void ToggleFullscreen();
  /// The window's place and size out of full screen, and whether it is full screen now.
  struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
  };
  Placement WindowPlacement() const;

  /// Name of the SDL render driver in use ("software", "opengl", ...).
  std::string RendererName() const;

 private:
  struct Impl;
  explicit SdlBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisolia
