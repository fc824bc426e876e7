#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace brisolia {

/// Music tracks decoded once into PCM WAV files in a cache folder, keyed by the track's content, so that
/// playing a song streams samples from disk instead of decoding Vorbis for as long as the music plays
/// (and holds no song in memory). Decoding runs on a worker thread at the lowest priority; until a
/// track's file is whole, the track plays from its own file (and the device then hands it over). Without a folder, or
/// when it cannot be written, nothing changes.
class MusicPcmCache {
 public:
  explicit MusicPcmCache(std::string folder);
  ~MusicPcmCache();
  MusicPcmCache(const MusicPcmCache&) = delete;
  MusicPcmCache& operator=(const MusicPcmCache&) = delete;

  /// The WAV file to stream instead of this Vorbis file; empty while there is none (it is then queued).
  std::string Find(const std::string& vorbisFile);
  /// Queues the track for decoding unless it is cached already.
  void Prepare(const std::string& vorbisFile);
  /// Blocks until the queue is empty and nothing is being decoded.
  void WaitIdle();
  /// False without a folder: nothing is ever cached.
  bool caching() const { return !folder_.empty(); }
  /// How many decodings have been finished so far: a cheap look for whether Find may now find more.
  unsigned decoded() const { return decoded_.load(std::memory_order_acquire); }

  /// Where the decoding of a track with this content is kept.
  std::string PathFor(const std::string& content) const;
  /// True when the file is a whole WAV file as Decode writes them (its header matches its size).
  static bool IsWhole(const std::string& wavFile);
  /// Decodes the Vorbis file into 16-bit PCM at its own rate and channels; the file appears whole or
  /// not at all. Gives up (false) when stop is set, or the input is unreadable or changes format midway.
  static bool Decode(const std::string& vorbisFile, const std::string& wavFile, const std::atomic<bool>& stop);

 private:
  std::string Key(const std::string& vorbisFile);
  void Work();

  std::string folder_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::string> queue_;
  std::set<std::string> failed_;             ///< tracks that could not be decoded: not tried again
  std::map<std::string, std::string> keys_;  ///< Vorbis file -> cache path, read once
  bool busy_ = false;
  bool warned_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> decoded_{0};
  std::thread worker_;
};

}  // namespace brisolia
