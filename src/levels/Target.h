#pragma once
#include <memory>

namespace brisolia {

/// One collection goal: a gem value and how many are still missing (never below 0).
struct Target {
  Target(int v, int c) : value(v), count(c) {}
  int value;
  int count;
};
using TargetRef = std::shared_ptr<Target>;

}  // namespace brisolia
