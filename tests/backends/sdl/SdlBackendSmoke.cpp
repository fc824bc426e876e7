// Opens the SDL backend on the current display, draws a frame, saves screenshots and plays silence.
// Usage: sdl_backend_smoke [assets-dir] [output-dir]. Without a display it reports a skip and exits 0.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "backends/sdl/SdlAudioDevice.h"
#include "backends/sdl/SdlBackend.h"

#ifndef BRISOLIA_ASSETS_DIR
#define BRISOLIA_ASSETS_DIR "assets"
#endif

using namespace brisolia;

namespace {
int passed = 0, failed = 0;
void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  ++(ok ? passed : failed);
}

DrawList TestFrame() {
  DrawList list;
  DrawItem background;
  background.sprite = "Sprites/Backgrounds/level";
  background.dst = {0, 0, 540, 960};
  list.items.push_back(background);
  DrawItem panel;
  panel.sprite = "Sprites/UI/panel";
  panel.dst = {40, 200, 460, 300};
  panel.sliceFraction = 0.25f;
  panel.slicePixels = 40;
  list.items.push_back(panel);
  DrawItem shade;
  shade.kind = DrawItem::Kind::Rect;
  shade.dst = {0, 600, 540, 100};
  shade.color = {0, 0, 0, 0.5f};
  list.items.push_back(shade);
  DrawItem title;
  title.kind = DrawItem::Kind::Text;
  title.text = "Brisolia";
  title.dst = {60, 620, 0, 60};
  title.fontPixels = 48;
  title.outline = {0, 0, 0, 1};
  list.items.push_back(title);
  DrawItem missing;
  missing.sprite = "Sprites/NoSuchPicture";
  missing.dst = {0, 0, 10, 10};
  list.items.push_back(missing);
  return list;
}

bool MixerLoaded() {
  void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (library) dlclose(library);
  return library != nullptr;
}

bool NonEmptyFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::file_size(path, ec) > 1000 && !ec;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string assets = argc > 1 ? argv[1] : BRISOLIA_ASSETS_DIR;
  const std::string out = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
  if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
    std::printf("skipped: no DISPLAY\n");
    return 0;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card on CI

  std::string error;
  SdlBackend::Options bad;
  bad.renderer = "pixie-dust";
  Check(!SdlBackend::Create(bad, &error) && error.find("unknown renderer") != std::string::npos,
        "an unknown renderer is refused with a reason");

  SdlBackend::Options options;
  options.assetsDir = assets;
  options.audio = false;
  auto backend = SdlBackend::Create(options, &error);
  Check(backend != nullptr, "the software renderer opens a window");
  if (!backend) {
    std::printf("%s\n", error.c_str());
    std::printf("%d passed, %d failed\n", passed, failed);
    return 1;
  }
  Check(backend->RendererName() == "software", "software is the default renderer");
  Check(backend->WindowSize() == Vec2{540, 960}, "the window is 540 x 960 pixels");
  Check(backend->Audio() == nullptr, "no audio device when audio is off");
  const float wide = backend->MeasureText("Brisolia Brisolia", 32, true);
  const float narrow = backend->MeasureText("Brisolia", 32, true);
  Check(narrow > 0 && wide > narrow * 1.8f, "text width grows with the text");

  Check(!backend->SaveScreenshot(out + "/sdl-smoke-none.png"), "no screenshot before the first frame");
  const DrawList frame = TestFrame();
  backend->RequestScreenshot(out + "/sdl-smoke-requested.png");
  backend->Present(frame);
  Check(NonEmptyFile(out + "/sdl-smoke-requested.png"), "a requested screenshot is written by the next frame");
  Check(backend->SaveScreenshot(out + "/sdl-smoke-direct.png") && NonEmptyFile(out + "/sdl-smoke-direct.png"),
        "a direct screenshot redraws the last frame");
  std::vector<InputEvent> events;
  backend->PollEvents(events, 1);
  Check(true, "events can be polled");
  backend.reset();

  // Sound comes behind the first picture: SDL_mixer and its decoders are not in the process before it.
  const std::string button = assets + "/Sounds/Button.ogg";
  options.audio = true;
  auto sounding = SdlBackend::Create(options, &error);
  Check(sounding && sounding->Audio() && !MixerLoaded(), "SDL_mixer is not loaded before the first picture");
  if (sounding && sounding->Audio()) {
    sounding->Audio()->SetPaused(true);  // asked for before the output is open: kept for it
    sounding->Present(frame);
    const int v = sounding->Audio()->Play({"Sounds/Button", button, 0.5, false}, 1, 0);
    Check(MixerLoaded() && v > 0 && sounding->Audio()->IsPlaying(v), "a sound asked for after it plays");
    sounding->Audio()->Stop(v);
    Check(!sounding->Audio()->IsPlaying(v), "and stops when told");
  }
  sounding.reset();

  SdlAudioDevice audio;
  AudioClip missing{"Sounds/NoSuchSound", "/nonexistent/NoSuchSound.ogg", 0.05, false};
  const int a = audio.Play(missing, 1, 128);
  const int b = audio.Play(missing, 1, 128);
  Check(a > 0 && b > a, "voices get increasing ids even for a missing file");
  Check(audio.IsPlaying(a), "a missing clip keeps time while it would play");
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  Check(!audio.IsPlaying(a), "and stops when its duration has passed");
  if (std::filesystem::exists(button)) {
    const int v = audio.Play({"Sounds/Button", button, 0.5, false}, 1, 0);
    Check(v > 0 && audio.IsPlaying(v), "a sound effect plays");
    audio.Stop(v);
    Check(!audio.IsPlaying(v), "and stops when told");
  }

  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
