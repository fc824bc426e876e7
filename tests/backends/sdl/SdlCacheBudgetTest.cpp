// The picture and text caches drop what was drawn a while ago once they are over budget, and never
// what the last frames drew: a screen that outgrows the budget must not make its pictures anew each frame.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <string>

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
    target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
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
  cache.BeginFrame();
  EXPECT_EQ(cache.ForStretchedSize("Sprites/a", 48, 24).texture, whole.texture);
  // Drawn for itself too, a source is made again and stays like any picture on the screen.
  const SDL_Texture* a = cache.ForSize("Sprites/a", 48, 48).texture;
  cache.BeginFrame();
  EXPECT_EQ(cache.ForStretchedSize("Sprites/a", 48, 24).texture, whole.texture);
  EXPECT_EQ(cache.ForSize("Sprites/a", 48, 48).texture, a);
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

}  // namespace
}  // namespace brisolia
