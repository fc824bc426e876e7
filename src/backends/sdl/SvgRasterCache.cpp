/*
 * Turns SVG files into pixels and keeps the results on disk under a name made from content hash
 * and size. KeptTexture is the short way, from a kept file straight into a texture; when it
 * returns null, Rasterise loads the kept file as a surface or renders the SVG and saves it. Both
 * ways find files through PathFor, check them with OpenKept and read them with ReadRows, so they
 * agree on the layout that Save writes. Trouble with a kept file leads to rasterising, not to an
 * error for the caller.
 */
#include "backends/sdl/SvgRasterCache.h"

#include <SDL_image.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "backends/sdl/ContentHash.h"
#include "platform/Log.h"

namespace brisolia {

// Written and read back as raw memory: 24 bytes without padding, in the machine's byte order,
// followed by the rows. A change of layout needs a new kMagic, or files already kept would be
// misread.
struct SvgRasterCache::Header {
  char magic[8];
  uint32_t w, h, pitch, format;
};

namespace {

constexpr char kMagic[8] = {'B', 'R', 'S', 'V', 'G', 'P', 'X', '1'};
// Bounds the height a header may claim, before any memory is asked for on its word.
constexpr int kMaxSide = 8192;

bool ReadFile(const std::string& path, std::string& out) {
  // In one read: a full-window picture is megabytes, too many to take a character at a time.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  // tellg answers -1 on failure, which must not reach resize as a huge unsigned size.
  if (size < 0) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(out.data(), size)) || size == 0;
}

SDL_Surface* FromMemory(const std::string& content, int w, int h) {
  // The stream reads from content without copying it, so content has to outlive the load. An empty
  // string gives no stream and so a null result.
  SDL_RWops* rw = SDL_RWFromConstMem(content.data(), static_cast<int>(content.size()));
  if (!rw) return nullptr;
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
  // The sized SVG loader leaves its stream open, so it is closed here whether or not the load
  // worked.
  SDL_RWclose(rw);
  return surface;
}

}  // namespace

SvgRasterCache::SvgRasterCache(std::string folder, SdlTextureFormats formats)
    : folder_(std::move(folder)), formats_(formats) {}

std::string SvgRasterCache::PathFor(const std::string& content, int w, int h) const {
  char name[64];
  // The hash fills 16 hex digits, then comes the size, as in -640x360.px. An edited SVG hashes to
  // another name, so its old pixels are no longer found.
  std::snprintf(name, sizeof name, "%016llx-%dx%d.px",
                static_cast<unsigned long long>(ContentHash(kContentHashStart, content.data(), content.size())), w, h);
  return folder_ + "/" + name;
}

SDL_Surface* SvgRasterCache::Rasterise(const std::string& svgFile, int w, int h) {
  std::string content;
  if (!ReadFile(svgFile, content)) {
    IMG_SetError("cannot read %s", svgFile.c_str());
    return nullptr;
  }
  // Without a folder nothing is looked up or written.
  if (folder_.empty()) return FromMemory(content, w, h);
  const std::string path = PathFor(content, w, h);
  if (SDL_Surface* cached = Load(path, w, h)) return cached;
  SDL_Surface* surface = FromMemory(content, w, h);
  // Saving is a side effect: if it fails, the caller still gets the surface. A damaged file that
  // Load refused is replaced here.
  if (surface) Save(path, surface);
  return surface;
}

// On success the stream stands just after the header, where ReadRows goes on; on failure header
// may hold unchecked values and must not be used.
bool SvgRasterCache::OpenKept(const std::string& path, int w, int h, std::ifstream& in, Header& header,
                              bool warn) const {
  in.open(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  in.seekg(0);
  if (size < static_cast<std::streamoff>(sizeof header) || !in.read(reinterpret_cast<char*>(&header), sizeof header))
    return false;
  // The rasteriser keeps the picture's shape inside the size asked for. Anything else is damage.
  const bool known =
      header.format == SDL_PIXELFORMAT_RGBA32 || header.format == formats_.opaque || header.format == formats_.alpha;
  // Each side may exceed the request by 2 pixels, and the file must have exactly the length its
  // header implies: 100 x 50 has a pitch of 400 and takes 24 + 400 * 50 = 20024 bytes. This
  // catches cut-off files before the pixels are read.
  const bool sane = std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 && header.w > 0 &&
                    header.w <= static_cast<uint32_t>(w) + 2 && header.h > 0 && header.h <= kMaxSide &&
                    header.h <= static_cast<uint32_t>(h) + 2 && known && SDL_BYTESPERPIXEL(header.format) == 4 &&
                    header.pitch == header.w * 4 &&
                    static_cast<size_t>(size) == sizeof(Header) + static_cast<size_t>(header.pitch) * header.h;
  // KeptTexture passes warn as false, because Rasterise will open the same file next and report it
  // then.
  if (!sane && warn) Log::Warn("picture cache: ", path, " is damaged; rasterising again");
  return sane;
}

bool SvgRasterCache::ReadRows(std::ifstream& in, const Header& header, void* pixels, int pitch) {
  bool ok = true;
  // Rows are packed in the file but may be padded in memory, hence one read a row. After a short
  // read the earlier rows are already filled, so callers discard the target.
  for (uint32_t y = 0; ok && y < header.h; ++y)
    ok = static_cast<bool>(in.read(static_cast<char*>(pixels) + static_cast<size_t>(y) * pitch, header.pitch));
  return ok;
}

SDL_Surface* SvgRasterCache::Load(const std::string& path, int w, int h) const {
  std::ifstream in;
  Header header;
  if (!OpenKept(path, w, h, in, header, true)) return nullptr;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(header.w), static_cast<int>(header.h), 32, header.format);
  if (!surface) return nullptr;
  // Straight into the surface: a full-window picture is megabytes, not worth a second copy.
  if (!ReadRows(in, header, surface->pixels, surface->pitch)) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

SDL_Texture* SvgRasterCache::KeptTexture(const std::string& svgFile, int w, int h, SDL_Renderer* renderer,
                                         Kept* kept) const {
  std::string content;
  if (folder_.empty() || !ReadFile(svgFile, content)) return nullptr;
  std::ifstream in;
  Header header;
  // Anything else (not kept, kept before pictures took their texture's format, damaged) is Rasterise's.
  if (!OpenKept(PathFor(content, w, h), w, h, in, header, false) ||
      (header.format != formats_.opaque && header.format != formats_.alpha))
    return nullptr;
  // Streaming access is what allows the texture to be locked and written directly.
  SDL_Texture* texture = SDL_CreateTexture(renderer, header.format, SDL_TEXTUREACCESS_STREAMING,
                                           static_cast<int>(header.w), static_cast<int>(header.h));
  void* pixels = nullptr;
  int pitch = 0;
  if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
    if (texture) SDL_DestroyTexture(texture);
    return nullptr;
  }
  const bool ok = ReadRows(in, header, pixels, pitch);
  // Unlocked even after a failed read, since this must come before the texture is either destroyed
  // or handed over.
  SDL_UnlockTexture(texture);
  if (!ok) {
    SDL_DestroyTexture(texture);
    return nullptr;
  }
  // Filled in only on success; on a null return kept is left as it was.
  kept->w = static_cast<int>(header.w);
  kept->h = static_cast<int>(header.h);
  kept->opaque = header.format == formats_.opaque;
  return texture;
}

void SvgRasterCache::Save(const std::string& path, SDL_Surface* surface) {
  // Kept in the format its texture will have, so a later start copies it in without converting it
  // or looking for translucent pixels.
  const Uint32 format = IsOpaque(surface) ? formats_.opaque : formats_.alpha;
  // Either the caller's own surface or a converted copy; only the copy is freed below.
  SDL_Surface* rgba = surface->format->format == format ? surface : SDL_ConvertSurfaceFormat(surface, format, 0);
  if (!rgba) return;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // Written aside and renamed: another start reading it sees the whole file or none.
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  // The stream lives in the inner block so that the file is closed before it is renamed. The
  // process id in the temporary name keeps two running copies from writing into one file.
  bool ok = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.w = static_cast<uint32_t>(rgba->w);
    header.h = static_cast<uint32_t>(rgba->h);
    header.pitch = header.w * 4;
    header.format = format;
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    // Only w * 4 bytes of each row go out, without the surface's padding, to match the length
    // OpenKept expects.
    for (int y = 0; y < rgba->h; ++y)
      out.write(static_cast<const char*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch, header.pitch);
    ok = static_cast<bool>(out);
  }
  if (rgba != surface) SDL_FreeSurface(rgba);
  if (ok) std::filesystem::rename(temp, path, ec);
  // A successful rename clears ec, so an earlier complaint from creating the folder does not
  // count. The warning comes once per cache object, not per picture.
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    if (!warned_) Log::Warn("picture cache: cannot write in ", folder_, "; pictures are rasterised at every start");
    warned_ = true;
  }
}

}  // namespace brisolia
