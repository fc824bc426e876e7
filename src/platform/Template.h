#pragma once
#include <functional>

namespace brisolia {

class GameObject;

/// A factory that builds an object tree under a parent: the prefab. Engine::Instantiate runs it.
using Template = std::function<GameObject&(GameObject* parent)>;

}  // namespace brisolia
