#pragma once
#include <string>
#include <vector>

#include "levels/Target.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace brisolia {

class Image;
class Label;

/// One target in the header: the gem picture and the count still to collect.
class TargetIcon : public Component {
 public:
  Ref<Image> image;
  Ref<Label> countText;
  std::vector<std::string> images;  ///< picture per gem value
  TargetRef target;

 protected:
  void Start() override;
  void FixedUpdate() override;
  double QuietUntil(double now) const override;
};

}  // namespace brisolia
