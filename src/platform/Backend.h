#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/Vec.h"

namespace brisolia {

struct DrawList;
class AudioDevice;

/// What the engine needs of a window system. The SDL backend is the real one; headless has none.
class Backend {
 public:
  virtual ~Backend() = default;
  /// Window size in pixels.
  virtual Vec2 WindowSize() = 0;
  /// Width in pixels of a line of text at a pixel size.
  virtual float MeasureText(std::string_view text, float pixels, bool bold) = 0;
  /// Draws a frame and shows it.
  virtual void Present(const DrawList& list) = 0;
  /// The sound output, or nullptr for silence.
  virtual std::shared_ptr<AudioDevice> Audio() = 0;
};

/// Width of text when there is no font to ask (headless): a fixed average advance.
float EstimateTextWidth(std::string_view text, float pixels);

}  // namespace brisolia
