/*
 * Carries the window's size, position and fullscreen state from one run to the next through the
 * preference store. Remember writes all five keys together, so Restore can take the width key as
 * the sign that a placement was saved.
 */
#include "app/WindowPlacement.h"

#include "platform/PreferenceStore.h"

namespace brisolia {

namespace {
// Stored names: changing one loses the value saved under the old name.
constexpr const char* kX = "windowX";
constexpr const char* kY = "windowY";
constexpr const char* kWidth = "windowWidth";
constexpr const char* kHeight = "windowHeight";
constexpr const char* kFullscreen = "windowFullscreen";
constexpr int kSmallest = 200, kLargest = 8192;  // what --width and --height accept
}  // namespace

void WindowPlacement::Restore(PreferenceStore& store, bool keepSize, SdlBackendOptions& options) {
  if (!store.HasKey(kWidth)) return;  // a first run opens centred at the chosen size
  const int width = store.GetInt(kWidth, 0), height = store.GetInt(kHeight, 0);
  // A missing height reads as 0 and fails here, so the size is taken as a pair or not at all.
  const bool sane = width >= kSmallest && width <= kLargest && height >= kSmallest && height <= kLargest;
  if (!keepSize && sane) {
    options.width = width;
    options.height = height;
  }
  // Position and fullscreen are restored even when keepSize holds the size back.
  if (store.HasKey(kX)) options.position = SdlBackendOptions::Point{store.GetInt(kX, 0), store.GetInt(kY, 0)};
  options.fullscreen = store.GetInt(kFullscreen, 0) == 1;
}

void WindowPlacement::Remember(PreferenceStore& store, const SdlBackend::Placement& placement) {
  if (placement.width <= 0 || placement.height <= 0) return;
  PreferenceBatch batch(store);  // one write: the whole placement or the last one
  store.SetInt(kX, placement.x);
  store.SetInt(kY, placement.y);
  store.SetInt(kWidth, placement.width);
  store.SetInt(kHeight, placement.height);
  store.SetInt(kFullscreen, placement.fullscreen ? 1 : 0);
}

}  // namespace brisolia
