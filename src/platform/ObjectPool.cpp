#include "platform/ObjectPool.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace brisolia {

ObjectPool::ObjectPool(Template build, Renew renew, size_t capacity)
    : build_(std::move(build)),
      renew_(std::move(renew)),
      capacity_(capacity),
      self_(std::make_shared<ObjectPool*>(this)) {}

Template ObjectPool::Pooled(Template build, Renew renew, size_t capacity) {
  auto pool = std::make_shared<ObjectPool>(std::move(build), std::move(renew), capacity);
  return [pool](GameObject* parent) -> GameObject& { return pool->Take(parent); };
}

GameObject& ObjectPool::Take(GameObject* parent) {
  Engine& engine = Engine::Current();
  // Under a parent destroyed this frame a new object is gone from the start: the template's way.
  if (!spare_.empty() && (!parent || parent->exists())) {
    std::shared_ptr<GameObject> object = std::move(spare_.back());
    spare_.pop_back();
    if (&object->engine() == &engine) {
      GameObject& taken = engine.TakeUp(std::move(object), parent, *fresh_);
      if (renew_) renew_(taken);
      // Taken outside Instantiate: awake now, as the template's components are once added.
      if (engine.building_ == 0) engine.WakeTree(taken);
      return taken;
    }
  }
  GameObject& made = build_(parent);
  made.pool_ = self_;
  made.poolAt_ = this;
  if (!fresh_) {
    fresh_ = std::make_unique<Fresh>();
    fresh_->name = made.name;
    fresh_->localScale = made.localScale;
    fresh_->active = made.activeSelf();
    for (auto& c : made.components()) {
      fresh_->types.push_back(c->typeId_);
      fresh_->enabled.push_back(c->enabled());
    }
  }
  return made;
}

}  // namespace brisolia
