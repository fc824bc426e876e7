#include "app/FrameStep.h"

#include "platform/Engine.h"

namespace brisolia {

double StepFrame(Engine& engine, double elapsed, double frameSeconds, const std::function<void()>& input) {
  double dt = elapsed;
  if (dt > 2 * frameSeconds)
    dt -= frameSeconds * static_cast<double>(engine.SkipQuietFrames(engine.time() + dt - frameSeconds, frameSeconds));
  // Only now: handed in before the catch-up, a tap after an idle second would start its fade or
  // shake in the past, nothing would be quiet any more, and the capped step would jump over it.
  if (input) input();
  engine.Step(dt);
  return dt;
}

}  // namespace brisolia
