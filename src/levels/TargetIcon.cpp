#include "levels/TargetIcon.h"

#include <limits>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace brisolia {

void TargetIcon::Start() {
  auto* picture = image.get();
  if (!picture || !target) return;
  if (target->value >= 0 && target->value < static_cast<int>(images.size())) picture->sprite = images[target->value];
}

double TargetIcon::QuietUntil(double now) const {
  // The label mirrors the count: quiet once it shows it.
  auto* label = countText.get();
  return !label || !target || label->text == std::to_string(target->count) ? std::numeric_limits<double>::infinity()
                                                                           : now;
}

void TargetIcon::FixedUpdate() {
  if (auto* label = countText.get(); label && target) label->text = std::to_string(target->count);
}

}  // namespace brisolia
