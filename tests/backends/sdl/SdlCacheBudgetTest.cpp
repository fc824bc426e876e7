// The picture and text caches drop what was drawn a while ago once they are over budget, and never
// what the last frames drew: a screen that outgrows the budget must not make its pictures anew each frame.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "backends/sdl/SdlSpriteCache.h"
#include "backends/sdl/SdlTextCache.h"

namespace brisolia {
namespace {

class SdlCacheBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("brisolia-budget-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Sprites");
    for (const char* name : {"a", "b", "c"})
      std::ofstream(dir / "Sprites" / (std::string(name) + ".svg"))
          << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\" viewBox=\"0 0 40 40\">"
             "<rect width=\"40\" height=\"40\" fill=\"#336699\"/></svg>";
    // Rings: a picture drawn from a bucket and scaled shows it in every ring.
    std::ofstream(dir / "Sprites" / "rings.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\" viewBox=\"0 0 40 40\">"
           "<circle cx=\"20\" cy=\"20\" r=\"19\" fill=\"#c03\"/><circle cx=\"20\" cy=\"20\" r=\"13\" fill=\"#fc0\"/>"
           "<circle cx=\"20\" cy=\"20\" r=\"7\" fill=\"#06c\"/></svg>";
    target = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
  }
  void TearDown() override {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
};

TEST_F(SdlCacheBudgetTest, PicturesDrawnLatelyOutlastTheBudgetAndOldOnesGo) {
  SdlSpriteCache cache(renderer, dir.string(), 1);  // any two pictures are over budget
  const size_t one = static_cast<size_t>(40) * 40 * 4;
  cache.BeginFrame();
  ASSERT_NE(cache.ForSize("Sprites/a", 40, 40).texture, nullptr);
  cache.BeginFrame();
  cache.ForSize("Sprites/b", 40, 40);
  EXPECT_EQ(cache.bytes(), 2 * one) << "a, drawn in the last frame, stays";
  const SDL_Texture* b = cache.ForSize("Sprites/b", 40, 40).texture;
  for (int frame = 0; frame < 200; ++frame) {
    cache.BeginFrame();
    EXPECT_EQ(cache.ForSize("Sprites/b", 40, 40).texture, b) << "a picture on the screen is never made again";
  }
  cache.ForSize("Sprites/c", 40, 40);
  EXPECT_EQ(cache.bytes(), 2 * one) << "a, not drawn for a long while, has gone for c";
}

TEST_F(SdlCacheBudgetTest, TheSourceOfAComposedPictureGoesFirst) {
  // A stretched picture: its source is made at the width, composed once the size holds, then only the result stays.
  SdlSpriteCache cache(renderer, dir.string(), 1);
  cache.BeginFrame();
  EXPECT_EQ(cache.ForStretchedSize("Sprites/a", 48, 24).texture, nullptr) << "a size in motion is not composed";
  cache.BeginFrame();
  const SdlSpriteCache::Picture whole = cache.ForStretchedSize("Sprites/a", 48, 24);
  ASSERT_NE(whole.texture, nullptr);
  EXPECT_EQ(cache.bytes(), static_cast<size_t>(48 * 24) * 4) << "the 48 x 48 source has gone";
  for (int frame = 0; frame < 10; ++frame) {  // drawn as the backend draws it: the source's shape, then the whole
    cache.BeginFrame();
    const SdlSpriteCache::Picture shape = cache.ShapeFor("Sprites/a", 48, 24);
    EXPECT_EQ(shape.w, 48);
    EXPECT_EQ(shape.texture, nullptr);
    EXPECT_EQ(cache.ForStretchedSize("Sprites/a", 48, 24).texture, whole.texture);
  }
  EXPECT_EQ(cache.bytes(), static_cast<size_t>(48 * 24) * 4) << "its shape does not bring the source back";
  EXPECT_EQ(cache.ShapeFor("Sprites/missing", 48, 24).id, 0u) << "a missing sprite has no shape";
  // Drawn for itself too, a source is made again and stays like any picture on the screen.
  const SDL_Texture* a = cache.ForSize("Sprites/a", 48, 48).texture;
  cache.BeginFrame();
  EXPECT_EQ(cache.ForStretchedSize("Sprites/a", 48, 24).texture, whole.texture);
  EXPECT_EQ(cache.ForSize("Sprites/a", 48, 48).texture, a);
}

/// One frame of a script: pictures at sizes, a stretched one drawn as the backend draws it.
struct Drawn {
  const char* path;
  float w, h;
  bool stretched = false;
};

/// The frame's pixels, drawn with the cache as the backend draws them.
std::vector<Uint32> DrawFrame(SdlSpriteCache& cache, SDL_Renderer* renderer, SDL_Surface* target,
                              const std::vector<Drawn>& frame) {
  cache.BeginFrame();
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  float x = 0;
  for (const Drawn& d : frame) {
    SdlSpriteCache::Picture p = cache.ForSize(d.path, d.w, d.h);
    if (d.stretched)
      if (const SdlSpriteCache::Picture whole = cache.ForStretchedSize(d.path, d.w, d.h); whole.texture) p = whole;
    const SDL_FRect at{x, 0, d.w, d.h};
    SDL_RenderCopyF(renderer, p.texture, nullptr, &at);
    x += d.w;
  }
  SDL_RenderFlush(renderer);
  const auto* pixels = static_cast<const Uint32*>(target->pixels);
  return {pixels, pixels + target->w * target->h};
}

TEST_F(SdlCacheBudgetTest, TheSameFramesDrawTheSamePixelsWhateverTheBudget) {
  // A size settles, goes off the screen for a while (long enough to be evicted on a tight budget) and
  // comes back; so does a stretched picture. Both must come back as they were, cached or not.
  std::vector<std::vector<Drawn>> script;
  for (int f = 0; f < 2; ++f) script.push_back({{"Sprites/rings", 37, 37}, {"Sprites/rings", 60, 20, true}});
  for (int f = 0; f < 40; ++f) script.push_back({{"Sprites/a", 40, 40}, {"Sprites/b", 40.f + f, 40}});  // a swell
  for (int f = 0; f < 3; ++f) script.push_back({{"Sprites/rings", 37, 37}, {"Sprites/rings", 60, 20, true}});
  SdlSpriteCache roomy(renderer, dir.string(), 64u << 20), tight(renderer, dir.string(), 1);
  for (size_t f = 0; f < script.size(); ++f) {
    const std::vector<Uint32> a = DrawFrame(roomy, renderer, target, script[f]);
    const std::vector<Uint32> b = DrawFrame(tight, renderer, target, script[f]);
    EXPECT_TRUE(a == b) << "frame " << f << " differs";
  }
  EXPECT_LT(tight.bytes(), roomy.bytes()) << "the tight cache let pictures go";
}

TEST_F(SdlCacheBudgetTest, APictureMadeAgainIsTheSamePictureAndAnotherIsNot) {
  // The partial redraw tells pictures apart by id: a freed texture's address may come back for another.
  SdlSpriteCache cache(renderer, dir.string(), 1);
  cache.BeginFrame();
  const SdlSpriteCache::Picture a = cache.ForSize("Sprites/a", 40, 40);
  for (int frame = 0; frame < 5; ++frame) cache.BeginFrame();
  const SdlSpriteCache::Picture b = cache.ForSize("Sprites/b", 40, 40);
  for (int frame = 0; frame < 5; ++frame) cache.BeginFrame();
  const SdlSpriteCache::Picture again = cache.ForSize("Sprites/a", 40, 40);
  EXPECT_EQ(cache.bytes(), static_cast<size_t>(40 * 40) * 4) << "each was made again in the place of the other";
  EXPECT_EQ(again.id, a.id);
  EXPECT_NE(b.id, a.id);
  EXPECT_NE(cache.ForSize("Sprites/a", 48, 48).id, a.id) << "another size";
  cache.BeginFrame();
  cache.ForStretchedSize("Sprites/a", 48, 24);
  cache.BeginFrame();
  const SdlSpriteCache::Picture whole = cache.ForStretchedSize("Sprites/a", 48, 24);
  ASSERT_NE(whole.texture, nullptr);
  EXPECT_NE(whole.id, cache.ForSize("Sprites/a", 48, 48).id) << "a composition is not its source";
}

TEST_F(SdlCacheBudgetTest, LinesOnTheScreenOutlastTheBudgetAndOldDigitsGo) {
  ASSERT_EQ(TTF_Init(), 0);
  {
    SdlTextCache cache(renderer, 256, 1);
    SdlTextCache::Style style;
    style.pixels = 20;
    cache.BeginFrame();
    if (!cache.Get("Moves", style).texture) GTEST_SKIP() << "no font on this machine";
    for (int second = 0; second < 3; ++second) {  // a countdown beside a steady label
      cache.BeginFrame();
      cache.Get("Moves", style);
      cache.Get("0:0" + std::to_string(second), style);
    }
    EXPECT_EQ(cache.size(), 3u) << "the lines of this frame and the last stay, the digits before them go";
    for (int frame = 0; frame < 200; ++frame) {
      cache.BeginFrame();
      cache.Get("Moves", style);
    }
    cache.Get("0:09", style);
    EXPECT_EQ(cache.size(), 2u) << "the old digits have gone, the steady label stays";
  }
  TTF_Quit();
}

/// The pixels of a line drawn alone at the top left.
std::vector<Uint32> LinePixels(SDL_Renderer* renderer, SDL_Surface* target, const SdlTextCache::Line& line) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect at{0, 0, line.w, line.h};
  SDL_RenderCopy(renderer, line.texture, nullptr, &at);
  SDL_RenderFlush(renderer);
  const auto* pixels = static_cast<const Uint32*>(target->pixels);
  return {pixels, pixels + target->w * target->h};
}

TEST_F(SdlCacheBudgetTest, AZoomKeepsOneFontAndLinesComeOutAsFromAFreshOne) {
  ASSERT_EQ(TTF_Init(), 0);
  {
    SdlTextCache cache(renderer, 256), fresh(renderer, 256);
    SdlTextCache::Style style;
    style.pixels = 20;
    style.outline = {0, 0, 0, 255};
    cache.BeginFrame();
    if (!cache.Get("Moves", style).texture) GTEST_SKIP() << "no font on this machine";
    cache.BeginFrame();
    const float settled = cache.Measure("Moves", 20, true);
    for (float px = 224; px > 16; px *= 0.9f) {  // a banner that zooms out, a size each frame
      cache.BeginFrame();
      SdlTextCache::Style zoom = style;
      zoom.pixels = px;
      cache.Get("Level 7", zoom);
      EXPECT_EQ(cache.Measure("Moves", 20, true), settled);
      EXPECT_LE(cache.fonts(), 3u) << "the steady label's, and one with an outline and one without for the zoom";
    }
    // A font set to a size after others draws as one opened at that size.
    fresh.BeginFrame();
    const std::vector<Uint32> expected = LinePixels(renderer, target, fresh.Get("Moves 2", style));
    EXPECT_TRUE(LinePixels(renderer, target, cache.Get("Moves 2", style)) == expected);
    for (int frame = 0; frame < 100; ++frame) cache.BeginFrame();
    EXPECT_EQ(cache.fonts(), 0u) << "unused fonts are closed";
    EXPECT_EQ(cache.Measure("Moves", 20, true), settled) << "the width was kept";
    cache.BeginFrame();
    EXPECT_TRUE(LinePixels(renderer, target, cache.Get("Moves 2", style)) == expected) << "a closed font opens again";
  }
  TTF_Quit();
}

}  // namespace
}  // namespace brisolia
