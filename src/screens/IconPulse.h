#pragma once

namespace brisolia {

class GameObject;

/// The pulse of a counter's icon when its count grows: up to 1.34 in 0.09 s, back in 0.28 s.
void PulseIcon(GameObject& icon);

}  // namespace brisolia
