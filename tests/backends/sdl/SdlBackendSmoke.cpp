// Opens the SDL backend on the current display, draws a frame, saves screenshots and plays silence.
// Usage: sdl_backend_smoke [assets-dir] [output-dir]. Without a display it reports a skip and exits 0.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <SDL_image.h>
#include <SDL_mixer.h>

#include "backends/sdl/MusicPcmCache.h"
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

/// A board-like frame at step t: a gem that falls by fractions of a pixel, one that swells, one that
/// turns, sparks that come and go, a label that changes, a fading shade, a clipped row.
DrawList MovingFrame(int t) {
  DrawList list = TestFrame();
  list.items.pop_back();
  const float ft = static_cast<float>(t);
  for (int g = 0; g < 12; ++g) {
    DrawItem gem;
    gem.sprite = "Sprites/Gems/gem" + std::to_string(g % 5);
    gem.dst = {30.f + 60.f * static_cast<float>(g % 8), 500.f + 60.f * static_cast<float>(g / 8), 55, 55};
    if (g == 2) gem.dst.y += 0.3f * ft;
    if (g == 5 && t < 9) gem.dst = {270 - 0.5f * ft, 500 - 0.5f * ft, 55.f + ft, 55.f + ft};
    if (g == 7) gem.rotation = 7.5f * ft;
    list.items.push_back(gem);
  }
  for (int k = 0; k < (t / 8 % 2 + 1) * 5; ++k) {
    DrawItem spark;
    spark.sprite = "Sprites/Particles/particle" + std::to_string(k % 5);
    spark.dst = {200.f + 13.7f * k + 3.1f * ft, 540.f + 7.3f * k - 2.f * ft, 4.5f + 0.3f * k, 4.5f + 0.3f * k};
    spark.color.a = 0.2f + 0.05f * k;
    list.items.push_back(spark);
  }
  // A size that settles (its picture turns exact a frame later, the item unchanged) and a turned
  // picture that holds still while another passes over a part of it.
  DrawItem settling;
  settling.sprite = "Sprites/Gems/gem3";
  const float side = t < 9 ? 40.f + 2.f * ft : 57.f;
  settling.dst = {420, 300, side, side};
  list.items.push_back(settling);
  DrawItem turned;
  turned.sprite = "Sprites/Gems/gem4";
  turned.dst = {300, 700, 55, 55};
  turned.rotation = 20;
  list.items.push_back(turned);
  DrawItem passing;
  passing.sprite = "Sprites/Gems/gem0";
  passing.dst = {250.f + 4.f * ft, 672, 55, 55};
  list.items.push_back(passing);
  DrawItem label;
  label.kind = DrawItem::Kind::Text;
  label.text = "59:" + std::to_string(50 - t / 4);
  label.dst = {400, 20, 0, 30};
  label.fontPixels = 24;
  list.items.push_back(label);
  DrawItem shade;
  shade.kind = DrawItem::Kind::Rect;
  shade.dst = {100, 800, 300, 80};
  shade.color = {0, 0, 0, 0.1f * static_cast<float>(t / 3 % 5)};
  list.items.push_back(shade);
  // A dimming over most of the view that comes in at once (as a window's does).
  DrawItem dim;
  dim.kind = DrawItem::Kind::Rect;
  dim.dst = {20, 100, 500, 800};
  dim.color = {0, 0, 0, t >= 35 ? 0.6f : 0};
  list.items.push_back(dim);
  DrawItem row;
  row.sprite = "Sprites/Gems/gem1";
  row.dst = {10.f + 9.f * ft, 900, 55, 55};
  row.clip = RectF{50, 905, 200.5f, 40};
  list.items.push_back(row);
  return list;
}

/// Pixels of two PNG files that differ.
long Differing(const std::string& a, const std::string& b) {
  SDL_Surface* x = IMG_Load(a.c_str());
  SDL_Surface* y = IMG_Load(b.c_str());
  long diff = -1;
  if (!x || !y) std::printf("cannot read %s: %s\n", (x ? b : a).c_str(), IMG_GetError());
  else if (x->w != y->w || x->h != y->h || x->format->format != y->format->format)
    std::printf("%s is %dx%d, %s is %dx%d\n", a.c_str(), x->w, x->h, b.c_str(), y->w, y->h);
  if (x && y && x->w == y->w && x->h == y->h && x->format->format == y->format->format) {
    diff = 0;
    for (int row = 0; row < x->h; ++row)
      for (int col = 0; col < x->w * x->format->BytesPerPixel; ++col)
        diff += static_cast<const Uint8*>(x->pixels)[row * x->pitch + col] !=
                static_cast<const Uint8*>(y->pixels)[row * y->pitch + col];
  }
  if (x) SDL_FreeSurface(x);
  if (y) SDL_FreeSurface(y);
  return diff;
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
  // Frames after the first redraw only where they differ from the one on screen: each must come out
  // exactly as the whole frame drawn afresh.
  long worst = 0;
  int partly = 0;
  for (int t = 0; t < 36; ++t) {
    // Every third frame is looked at: it is drawn over a partly drawn frame, that over a whole one.
    if (t % 3 != 2) {
      backend->Present(MovingFrame(t));
      continue;
    }
    backend->RequestScreenshot(out + "/sdl-smoke-part.png");
    backend->Present(MovingFrame(t));
    partly += backend->RedrawnShare() < 0.5;
    backend->SaveScreenshot(out + "/sdl-smoke-whole.png");
    const long diff = Differing(out + "/sdl-smoke-part.png", out + "/sdl-smoke-whole.png");
    if (diff != 0) std::printf("frame %d: %ld bytes differ\n", t, diff);
    if (diff < 0 || diff > worst) worst = diff < 0 ? 1 << 30 : diff;
  }
  Check(partly >= 6, "most of those frames redraw only a part of the view");
  Check(worst == 0, "a frame drawn where it changed is the frame drawn whole");

  std::vector<InputEvent> events;
  backend->PollEvents(events, 1);
  Check(true, "events can be polled");
  // A worker's reply ends the loop's sleep: a wait of 20 s returns as soon as it comes.
  events.clear();
  while (backend->PollEvents(events, 0)) events.clear();
  const auto waitFrom = std::chrono::steady_clock::now();
  std::thread waker([&backend] { backend->Wake(); });
  backend->PollEvents(events, 20000);
  waker.join();
  Check(std::chrono::steady_clock::now() - waitFrom < std::chrono::seconds(15) && events.empty(),
        "a wake from another thread ends a wait for events and adds none");
  backend.reset();

  // With a picture budget of nothing, pictures go as soon as the last frames stop drawing them and are
  // made again when asked for: the frames must come out as with room for all of them, drawn in part or whole.
  const auto returning = [](int t) {
    DrawList list = MovingFrame(t);
    if (t < 3 || t >= 34) {  // a size that settled, away long enough to be evicted, back again
      DrawItem back;
      back.sprite = "Sprites/Gems/gem2";
      back.dst = {120, 420, 37, 37};
      list.items.push_back(back);
    }
    return list;
  };
  long budgetWorst = 0, tightWorst = 0;
  for (const size_t budget : {size_t{64} << 20, size_t{1}}) {
    SdlBackend::Options small = options;
    small.pictureBudget = budget;
    auto run = SdlBackend::Create(small, &error);
    if (!run) break;
    for (int t = 0; t < 36; ++t) {
      const std::string shot =
          out + "/sdl-smoke-budget-" + std::to_string(budget > 1) + "-" + std::to_string(t) + ".png";
      if (t % 3 == 2) run->RequestScreenshot(shot);
      run->Present(returning(t));
      if (t % 3 != 2 || budget > 1) continue;
      run->SaveScreenshot(out + "/sdl-smoke-whole.png");
      const long whole = Differing(shot, out + "/sdl-smoke-whole.png");
      tightWorst = whole < 0 ? 1 << 30 : std::max(tightWorst, whole);
      const long diff = Differing(shot, out + "/sdl-smoke-budget-1-" + std::to_string(t) + ".png");
      if (diff != 0) std::printf("frame %d on no budget: %ld bytes differ\n", t, diff);
      budgetWorst = diff < 0 ? 1 << 30 : std::max(budgetWorst, diff);
    }
  }
  Check(tightWorst == 0, "on no budget, a frame drawn where it changed is the frame drawn whole");
  Check(budgetWorst == 0, "the frames are the same whatever the picture budget");

  // A board that the layer holds for long: the backdrop and cells at a size between buckets, a gem that
  // moves above them. Cells asked for long ago no longer count as settled, so when the layer is made
  // again (gems come to rest on the board) the cells come from another picture: the frame shows them so
  // everywhere, not only where the gem moved. Then the gems at rest go on top of what the layer holds:
  // the frames are those of a window that draws the same board afresh (cells and gems at bucket sizes).
  const auto board = [](int t, float cell) {
    DrawList list;
    DrawItem backdrop;
    backdrop.sprite = "Sprites/Backgrounds/level";
    backdrop.dst = {0, 0, 540, 960};
    list.items.push_back(backdrop);
    for (int c = 0; c < 16; ++c) {
      DrawItem square;
      square.sprite = c % 2 ? "Sprites/Board/cell" : "Sprites/Board/cell_alt";
      square.dst = {30.f + 64.f * static_cast<float>(c % 8), 300.f + 64.f * static_cast<float>(c / 8), cell, cell};
      list.items.push_back(square);
    }
    for (int g = 0; g < (t >= 130 ? 8 : 0) + (t >= 150 ? 8 : 0); ++g) {
      DrawItem gem;
      gem.sprite = "Sprites/Gems/gem" + std::to_string(g % 5);
      gem.dst = {34.f + 64.f * static_cast<float>(g % 8), 304.f + 64.f * static_cast<float>(g / 8), 56, 56};
      list.items.push_back(gem);
    }
    DrawItem moving;
    moving.sprite = "Sprites/Gems/gem1";
    moving.dst = {40.f + 2.f * static_cast<float>(t % 100), 600, 48, 48};
    list.items.push_back(moving);
    return list;
  };
  long layerWorst = 0, afreshWorst = 0;
  if (auto run = SdlBackend::Create(options, &error)) {
    for (int t = 0; t < 175; ++t) {
      const bool looked = t >= 135 && t <= 175;  // the layer is made again at 140 and grows at 160
      if (looked) run->RequestScreenshot(out + "/sdl-smoke-layer.png");
      run->Present(board(t, 60.5f));
      if (!looked) continue;
      run->SaveScreenshot(out + "/sdl-smoke-whole.png");
      const long diff = Differing(out + "/sdl-smoke-layer.png", out + "/sdl-smoke-whole.png");
      if (diff != 0) std::printf("board frame %d: %ld bytes differ from the frame drawn whole\n", t, diff);
      layerWorst = diff < 0 ? 1 << 30 : std::max(layerWorst, diff);
    }
    run.reset();
    auto fresh = SdlBackend::Create(options, &error);
    if (!fresh) std::printf("board: no second window: %s\n", error.c_str());
    if (fresh) fresh->Present(board(174, 60.5f));
    const long diff = fresh && fresh->SaveScreenshot(out + "/sdl-smoke-whole.png")
                          ? Differing(out + "/sdl-smoke-layer.png", out + "/sdl-smoke-whole.png")
                          : -1;
    if (diff != 0) std::printf("board: %ld bytes differ from the board drawn afresh\n", diff);
    afreshWorst = diff < 0 ? 1 << 30 : diff;
  }
  Check(layerWorst == 0, "a layer made again from other pictures shows them everywhere");
  Check(afreshWorst == 0, "a layer grown on top holds what a layer made afresh holds");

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

  // Music decoded into the cache is mixed in through the music hook, not SDL_mixer's own music.
  const std::string song = assets + "/Sounds/Music/1.ogg";
  const auto cacheDir = std::filesystem::temp_directory_path() / ("brisolia-smoke-music-" + std::to_string(getpid()));
  if (std::filesystem::exists(song)) {
    SdlAudioDevice music({cacheDir.string()});
    const AudioClip clip{"Sounds/Music/1", song, 180, true};
    music.Prepare(clip);
    const auto decodedBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto decoded = [&] {
      std::error_code none;
      for (const auto& entry : std::filesystem::directory_iterator(cacheDir, none))
        if (MusicPcmCache::IsWhole(entry.path().string())) return true;
      return false;
    };
    while (!decoded() && std::chrono::steady_clock::now() < decodedBy)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int v = music.Play(clip, 0.6f, 0);
    Check(decoded() && music.IsPlaying(v) && Mix_PlayingMusic() == 0, "a decoded song plays through the music hook");
    music.SetPaused(true);
    Check(music.IsPlaying(v), "paused, it still counts as playing");
    music.SetPaused(false);
    music.Stop(v);
    Check(!music.IsPlaying(v), "and stops when told");
    const int again = music.Play(clip, 0.6f, 0);
    Check(again > v && music.IsPlaying(again), "and plays again");
  }
  std::filesystem::remove_all(cacheDir);

  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
