/*
 * Registers each canvas with the engine's interface system when it awakes.
 */
#include "platform/ui/Canvas.h"

#include "platform/Engine.h"
#include "platform/ui/UiSystem.h"

namespace brisolia {

void Canvas::Awake() { engine().ui().NoteCanvas(*this); }

}  // namespace brisolia
