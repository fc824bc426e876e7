#pragma once
#include <cstddef>
#include <cstdint>

namespace brisolia {

/// FNV-1a over bytes, for naming cache files by what they were made from. Feed pieces in order,
/// starting from `kContentHashStart`, to hash a file without holding it whole.
constexpr uint64_t kContentHashStart = 1469598103934665603ull;

inline uint64_t ContentHash(uint64_t hash, const char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  return hash;
}

}  // namespace brisolia
