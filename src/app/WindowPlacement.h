#pragma once
#include "backends/sdl/SdlBackend.h"

namespace brisolia {

class PreferenceStore;

/// The window's place, size and full-screen state, kept from one run to the next.
class WindowPlacement {
 public:
  /// Puts the last run's place into `options`; its size too, unless the player chose one.
  static void Restore(PreferenceStore& store, bool keepSize, SdlBackendOptions& options);
  static void Remember(PreferenceStore& store, const SdlBackend::Placement& placement);
};

}  // namespace brisolia
