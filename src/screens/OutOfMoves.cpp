#include "screens/OutOfMoves.h"

namespace brisolia {

Ref<OutOfMoves> OutOfMoves::Singleton;

void OutOfMoves::Awake() { Singleton = this; }

void OutOfMoves::Show() { ++showCalls; }

}  // namespace brisolia
