/*
 * Decodes Vorbis tracks into PCM WAV files named by a hash of the track's bytes, so a changed
 * track gets a new file. Find gives the path of a whole file or else asks Prepare to queue the
 * track. One worker thread, started with the first queued track, takes the queue in order and
 * decodes to a temporary name before renaming. mutex_ guards the queue, the failed set, the path
 * map and busy_, and is not held while hashing or decoding.
 */
#include "backends/sdl/MusicPcmCache.h"

#include <sys/resource.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "backends/sdl/ContentHash.h"
#include "platform/Log.h"

namespace brisolia {

namespace {

constexpr size_t kWavHeader = 44;

/// The hash of a file's content, read a piece at a time: a track is a megabyte, not worth holding.
bool HashFile(const std::string& path, uint64_t& hash) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char piece[16384];
  hash = kContentHashStart;
  // The last piece is usually short: read() then reports failure, but gcount() still has its
  // bytes. A 20000-byte file gives 16384, then 3616, then 0, which ends the loop.
  while (in.read(piece, sizeof piece) || in.gcount() > 0)
    hash = ContentHash(hash, piece, static_cast<size_t>(in.gcount()));
  // A read error also ends the loop, but without the end-of-file flag, so the hash of half a file
  // is not taken for the whole.
  return in.eof();
}

std::string NameFor(uint64_t hash) {
  char name[40];
  std::snprintf(name, sizeof name, "%016llx.wav", static_cast<unsigned long long>(hash));
  return name;
}

void Put16(unsigned char* at, uint32_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}
// Low byte first whatever the host's order: 44100 (0xAC44) is stored as 44 AC 00 00.
void Put32(unsigned char* at, uint32_t v) {
  Put16(at, v);
  Put16(at + 2, v >> 16);
}
uint32_t Get16(const unsigned char* at) { return at[0] | at[1] << 8; }
uint32_t Get32(const unsigned char* at) { return Get16(at) | Get16(at + 2) << 16; }

/// The canonical 44-byte header of a 16-bit PCM file.
void WavHeader(unsigned char (&h)[kWavHeader], int channels, long rate, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  // RIFF counts what follows its first 8 bytes: 44 - 8 = 36 bytes of header, plus the samples.
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, static_cast<uint32_t>(channels));
  Put32(h + 24, static_cast<uint32_t>(rate));
  // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
  Put32(h + 28, static_cast<uint32_t>(rate * channels * 2));
  Put16(h + 32, static_cast<uint32_t>(channels * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}

}  // namespace

MusicPcmCache::MusicPcmCache(std::string folder) : folder_(std::move(folder)) {}

MusicPcmCache::~MusicPcmCache() {
  {
    // Set under the mutex, or the worker could test its wait condition, miss the change and sleep
    // through the notify, leaving join() waiting.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::string MusicPcmCache::PathFor(const std::string& content) const {
  return folder_ + "/" + NameFor(ContentHash(kContentHashStart, content.data(), content.size()));
}

std::string MusicPcmCache::Key(const std::string& vorbisFile) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = keys_.find(vorbisFile); it != keys_.end()) return it->second;
  }
  uint64_t hash = 0;
  const std::string path = HashFile(vorbisFile, hash) ? folder_ + "/" + NameFor(hash) : std::string();
  std::lock_guard lock(mutex_);
  // Two threads may hash the same file at once; emplace keeps the first entry. An unreadable file
  // is remembered too, as an empty path.
  return keys_.emplace(vorbisFile, path).first->second;
}

bool MusicPcmCache::IsWhole(const std::string& wavFile) {
  std::ifstream in(wavFile, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  unsigned char h[kWavHeader];
  in.seekg(0);
  if (size < static_cast<std::streamoff>(kWavHeader) || !in.read(reinterpret_cast<char*>(h), kWavHeader)) return false;
  const uint32_t channels = Get16(h + 22), data = Get32(h + 40);
  // The channel range is tested before the modulo, which would divide by zero for 0 channels. In
  // stereo the data must be a multiple of 4 bytes, and 1000 bytes of data need a file of exactly
  // 1044.
  return std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVEfmt ", 8) == 0 && Get16(h + 20) == 1 &&
         Get16(h + 34) == 16 && channels >= 1 && channels <= 8 && Get32(h + 24) > 0 &&
         std::memcmp(h + 36, "data", 4) == 0 && data % (channels * 2) == 0 &&
         static_cast<uint64_t>(size) == kWavHeader + static_cast<uint64_t>(data);
}

std::string MusicPcmCache::Find(const std::string& vorbisFile) {
  if (folder_.empty()) return {};
  const std::string path = Key(vorbisFile);
  if (path.empty()) return {};
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    if (IsWhole(path)) return path;
    Log::Warn("music cache: ", path, " is damaged; decoding it again");
    std::filesystem::remove(path, ec);
  }
  Prepare(vorbisFile);
  return {};
}

void MusicPcmCache::Prepare(const std::string& vorbisFile) {
  if (folder_.empty()) return;
  {
    std::lock_guard lock(mutex_);
    if (failed_.count(vorbisFile)) return;
    // The track being decoded has already left the queue, so it can be queued again; Work skips it
    // if its file is whole by then.
    for (const std::string& queued : queue_)
      if (queued == vorbisFile) return;
    queue_.push_back(vorbisFile);
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
  }
  wake_.notify_one();
}

void MusicPcmCache::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return (queue_.empty() && !busy_) || stop_; });
}

void MusicPcmCache::Work() {
  // Decoding is a one-time chore: it must not take time from the game's own threads.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
  for (;;) {
    std::string file;
    {
      std::unique_lock lock(mutex_);
      // Cleared at the top of the loop, so each `continue` below reports idle through here.
      busy_ = false;
      idle_.notify_all();
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) break;
      file = queue_.front();
      queue_.pop_front();
      // Set under the same lock as the pop, so WaitIdle cannot see an empty queue while a track is
      // still in hand.
      busy_ = true;
    }
    const std::string path = Key(file);
    std::error_code ec;
    if (path.empty() || (std::filesystem::exists(path, ec) && IsWhole(path))) continue;
    std::filesystem::create_directories(folder_, ec);
    if (Decode(file, path, stop_)) {
      // The release pairs with the acquire in decoded(): a thread that sees the new count also
      // sees the work done before it.
      decoded_.fetch_add(1, std::memory_order_release);
      continue;
    }
    // A decoding cut short by shutdown says nothing about the track, so it is not marked as
    // failed.
    if (stop_) break;
    std::lock_guard lock(mutex_);
    failed_.insert(file);
    if (!warned_) Log::Warn("music cache: cannot decode ", file, " into ", folder_, "; music is decoded as it plays");
    warned_ = true;
  }
  std::lock_guard lock(mutex_);
  busy_ = false;
  idle_.notify_all();
}

bool MusicPcmCache::Decode(const std::string& vorbisFile, const std::string& wavFile, const std::atomic<bool>& stop) {
  OggVorbis_File vf;
  if (ov_fopen(vorbisFile.c_str(), &vf) != 0) return false;
  const vorbis_info* info = ov_info(&vf, -1);
  const int channels = info ? info->channels : 0;
  const long rate = info ? info->rate : 0;
  // Written aside and renamed: a start reading it meanwhile sees the whole file or none.
  const std::string temp = wavFile + ".tmp" + std::to_string(getpid());
  bool ok = channels > 0 && channels <= 8 && rate > 0;
  uint64_t bytes = 0;
  if (ok) {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    unsigned char header[kWavHeader];
    // Holds the place of the header with a data size of 0; the real size is known only after the
    // last sample.
    WavHeader(header, channels, rate, 0);
    out.write(reinterpret_cast<const char*>(header), kWavHeader);
    char buffer[16384];
    int section = 0, firstSection = -1;
    while (ok && out) {
      if (stop) ok = false;
      const long got = ov_read(&vf, buffer, sizeof buffer, /*bigendianp=*/0, /*word=*/2, /*sgned=*/1, &section);
      if (got == 0) break;
      if (got < 0) {
        ok = false;  // a hole in the stream: better decoded as it plays than kept with a gap
        break;
      }
      if (firstSection < 0) firstSection = section;
      // A chained Ogg file may change rate or channels from one section to the next, which a
      // single WAV header cannot describe.
      if (section != firstSection) {
        const vorbis_info* now = ov_info(&vf, section);
        if (!now || now->channels != channels || now->rate != rate) ok = false;
      }
      out.write(buffer, got);
      bytes += static_cast<uint64_t>(got);
      // WAV sizes are 32-bit; this limit keeps 36 + bytes in the header from wrapping round.
      if (bytes > 0xffffffffull - kWavHeader) ok = false;
    }
    if (ok && out) {
      WavHeader(header, channels, rate, static_cast<uint32_t>(bytes));
      out.seekp(0);
      out.write(reinterpret_cast<const char*>(header), kWavHeader);
    }
    ok = ok && static_cast<bool>(out);
  }
  ov_clear(&vf);
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, wavFile, ec);
  if (!ok || ec) std::filesystem::remove(temp, ec);
  return ok && !ec;
}

}  // namespace brisolia
