#pragma once
#include <vector>

namespace brisolia {

/// A longer claim is a damaged header (an Ogg granule of -1 claims 10^14 years).
constexpr double kMaxSoundDuration = 3600;

/// Length in seconds of an OGG Vorbis or WAV file from its bytes: 0 when unknown, never more
/// than kMaxSoundDuration.
double SoundDuration(const std::vector<unsigned char>& data);

}  // namespace brisolia
