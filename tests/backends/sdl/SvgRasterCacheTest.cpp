// The picture cache hands back what the rasteriser made, reads it back on a later start, and
// never trusts a damaged file.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/sdl/SvgRasterCache.h"

namespace brisolia {
namespace {

const char* kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" viewBox=\"0 0 40 20\">"
    "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "<circle cx=\"30\" cy=\"10\" r=\"8\" fill=\"#0000ff\"/></svg>";

std::string Pixels(SDL_Surface* s) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  std::string out;
  for (int y = 0; y < rgba->h; ++y)
    out.append(static_cast<const char*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(rgba->w) * 4);
  out += "/" + std::to_string(rgba->w) + "x" + std::to_string(rgba->h);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);
  return out;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class SvgRasterCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("brisolia-pictures-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    svg = (dir / "art.svg").string();
    Write(svg, kSvg);
  }
  void TearDown() override {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
    std::filesystem::remove_all(dir);
  }
  SDL_Renderer* Renderer() {
    target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(target);
    return renderer;
  }
  std::filesystem::path dir;
  std::string svg;
  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
};

TEST_F(SvgRasterCacheTest, KeepsWhatTheRasteriserMadeAndReadsItBack) {
  const std::string fresh = Pixels(SvgRasterCache().Rasterise(svg, 40, 22));
  SvgRasterCache cache((dir / "cache").string());
  EXPECT_EQ(Pixels(cache.Rasterise(svg, 40, 22)), fresh);
  const std::string kept = cache.PathFor(kSvg, 40, 22);
  ASSERT_TRUE(std::filesystem::exists(kept));

  // A later start takes the kept pixels: a changed pixel in the file shows, so it was read.
  std::string bytes = Read(kept);
  bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x40);
  Write(kept, bytes);
  EXPECT_NE(Pixels(SvgRasterCache((dir / "cache").string()).Rasterise(svg, 40, 22)), fresh);

  // Another size, or other content, is another picture.
  EXPECT_NE(cache.PathFor(kSvg, 80, 42), kept);
  EXPECT_NE(cache.PathFor(std::string(kSvg) + " ", 40, 22), kept);
}

// A later start reads a picture back in the format of its texture, so nothing is converted or
// searched for translucent pixels: opaque art without alpha, translucent art with it, pixels the same,
// into a surface or straight into a texture.
TEST_F(SvgRasterCacheTest, KeepsEachPictureInItsTexturesFormat) {
  const std::string opaqueSvg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" viewBox=\"0 0 40 20\">"
      "<rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" fill=\"#30a050\"/></svg>";
  const std::string opaque = (dir / "opaque.svg").string();
  Write(opaque, opaqueSvg);
  const SdlTextureFormats formats;
  ASSERT_NE(Renderer(), nullptr);
  const struct {
    std::string file;
    Uint32 format;
  } cases[] = {{opaque, formats.opaque}, {svg, formats.alpha}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string fresh = Pixels(SvgRasterCache().Rasterise(c.file, 40, 22));
    Pixels(SvgRasterCache((dir / "cache").string(), formats).Rasterise(c.file, 40, 22));
    SDL_Surface* again = SvgRasterCache((dir / "cache").string(), formats).Rasterise(c.file, 40, 22);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->format->format, c.format);
    // The same pixels go straight into a texture, with no surface between.
    SvgRasterCache::Kept kept;
    SDL_Texture* texture =
        SvgRasterCache((dir / "cache").string(), formats).KeptTexture(c.file, 40, 22, renderer, &kept);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(kept.w, again->w);
    EXPECT_EQ(kept.h, again->h);
    EXPECT_EQ(kept.opaque, c.format == formats.opaque);
    void* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(SDL_LockTexture(texture, nullptr, &pixels, &pitch), 0);
    SDL_Surface* read = SDL_CreateRGBSurfaceWithFormatFrom(pixels, kept.w, kept.h, 32, pitch, c.format);
    EXPECT_EQ(Pixels(SDL_DuplicateSurface(read)), Pixels(SDL_DuplicateSurface(again)));
    SDL_FreeSurface(read);
    SDL_UnlockTexture(texture);
    SDL_DestroyTexture(texture);
    EXPECT_EQ(Pixels(again), fresh);
  }
}

TEST_F(SvgRasterCacheTest, DamagedFilesAreRasterisedAgainAndRepaired) {
  const std::string fresh = Pixels(SvgRasterCache().Rasterise(svg, 40, 22));
  SvgRasterCache cache((dir / "cache").string());
  Pixels(cache.Rasterise(svg, 40, 22));
  const std::string kept = cache.PathFor(kSvg, 40, 22);
  const std::string good = Read(kept);
  const std::string damages[] = {
      "",                                // empty
      good.substr(0, good.size() / 2),   // cut short
      "XXXXXXXX" + good.substr(8),       // not our format
      good + "trailing",                 // too long
      std::string(good.size(), '\xff'),  // noise
  };
  for (const auto& damaged : damages) {
    SCOPED_TRACE(damaged.size());
    Write(kept, damaged);
    EXPECT_EQ(Pixels(SvgRasterCache((dir / "cache").string()).Rasterise(svg, 40, 22)), fresh);
    EXPECT_EQ(Read(kept), good);
  }
}

TEST_F(SvgRasterCacheTest, AnUnwritableFolderOnlyCostsTheRasterisation) {
  const std::string fresh = Pixels(SvgRasterCache().Rasterise(svg, 40, 22));
  Write((dir / "file").string(), "not a folder");
  EXPECT_EQ(Pixels(SvgRasterCache((dir / "file" / "cache").string()).Rasterise(svg, 40, 22)), fresh);
  EXPECT_EQ(SvgRasterCache((dir / "cache").string()).Rasterise((dir / "missing.svg").string(), 40, 22), nullptr);
}

}  // namespace
}  // namespace brisolia
