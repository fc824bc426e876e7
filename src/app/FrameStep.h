#pragma once
#include <functional>

namespace brisolia {

class Engine;

/// One frame of the window loop, `elapsed` seconds of wall time after the last. After a quiet sleep
/// the clock catches up without computing the frames in which nothing happened (a frame's step is
/// capped, so a long sleep would otherwise lose game time). `input` hands in what came meanwhile.
/// Returns the game time the frame's own step covered.
double StepFrame(Engine& engine, double elapsed, double frameSeconds, const std::function<void()>& input);

}  // namespace brisolia
