#pragma once
#include <string>

#include "platform/Template.h"

namespace brisolia {

class Engine;

/// The tile under every existing cell.
Template MakeCellTemplate(const std::string& sprite);
Template MakeFrameTemplate();
/// A gem: sprite, body pulled by its target joint (no collisions), "Destroy" animation, sounds.
Template MakeGemTemplate(Engine& engine);
/// A particle burst, coloured per gem value through its sprite.
Template MakeBurstTemplate();

/// The board object "Board" (Grid + GridInput) with its "Container" and bottom mask.
GameObject& BuildBoard(Engine& engine, GameObject* parent);
/// The object that shows and cleans up blast particles.
GameObject& BuildClickFx(Engine& engine);

}  // namespace brisolia
