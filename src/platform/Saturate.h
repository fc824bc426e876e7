#pragma once
#include <climits>

namespace brisolia {

/// a + b, held at the ends of the int range instead of overflowing (stored counts come from outside).
inline int SaturatingAdd(int a, int b) {
  int sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT_MAX : INT_MIN;
}

inline int SaturatingSub(int a, int b) {
  int difference;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? INT_MAX : INT_MIN;
}

}  // namespace brisolia
