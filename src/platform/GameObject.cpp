#include "platform/GameObject.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/PhysicsWorld.h"

namespace brisolia {

GameObject::GameObject(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine) {
  components_.reserve(8);  // one allocation for the usual handful, not four growing ones
}

GameObject::~GameObject() = default;

void GameObject::UpdateActiveChain() {
  const bool chain = activeSelf_ && (!parent_ || parent_->activeChain_);
  if (chain == activeChain_) return;  // the subtree below already agrees with it
  activeChain_ = chain;
  for (auto& child : children_) child->UpdateActiveChain();
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  bool was = activeInHierarchy();
  activeSelf_ = value;
  UpdateActiveChain();
  PropagateActive(was);
}

void GameObject::PropagateActive(bool wasActive) {
  bool now = activeInHierarchy();
  if (now == wasActive) return;
  engine_->WakeTree(*this);  // first activation wakes what never woke; else enables/disables
}

Vec3 GameObject::lossyScale() const {
  Vec3 s = localScale;
  for (const GameObject* o = parent_; o; o = o->parent_)
    s = {s.x * o->localScale.x, s.y * o->localScale.y, s.z * o->localScale.z};
  return s;
}

Vec3 GameObject::position() const {
  if (!parent_) return localPosition_;
  return PositionUnder(parent_->position(), parent_->lossyScale());
}

void GameObject::SetPosition(Vec3 world) {
  if (!parent_) {
    SetLocalPosition(world);
    return;
  }
  SetPositionUnder(world, parent_->position(), parent_->lossyScale());
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_ || newParent == this) return;
  for (GameObject* o = newParent; o; o = o->parent_)
    if (o == this) return;  // never under its own descendant
  // Only a move that keeps the world placement needs it: pools reparent with it off.
  const Vec3 world = worldPositionStays ? position() : Vec3{};
  const Vec3 lossy = worldPositionStays ? lossyScale() : Vec3{};
  bool wasActive = activeInHierarchy();
  auto& from = parent_ ? parent_->children_ : engine_->roots_;
  // It is there once: stop at it (from the back, where the recent ones are), and take the list's
  // hold on it along (no count taken and dropped).
  std::shared_ptr<GameObject> self;
  if (auto it = std::find_if(from.rbegin(), from.rend(), [this](const auto& o) { return o.get() == this; });
      it != from.rend()) {
    self = std::move(*it);
    from.erase(std::next(it).base());
  } else {
    self = std::static_pointer_cast<GameObject>(shared_from_this());
  }
  parent_ = newParent;
  if (!touched_) Touch();
  if (newParent && !newParent->touched_) newParent->Touch();
  (parent_ ? parent_->children_ : engine_->roots_).push_back(std::move(self));
  UpdateActiveChain();
  if (worldPositionStays) {
    SetPosition(world);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    localScale = {ps.x ? lossy.x / ps.x : 1, ps.y ? lossy.y / ps.y : 1, ps.z ? lossy.z / ps.z : 1};
  }
  PropagateActive(wasActive);
}

void GameObject::SetParentOfAll(std::span<GameObject* const> objects, GameObject* newParent) {
  if (objects.empty()) return;
  GameObject* from = objects.front()->parent_;
  bool together = true;  // one old list, none moving under itself or already there
  for (GameObject* o : objects) {
    together = together && o->parent_ == from && o->parent_ != newParent && !o->moving_;
    o->moving_ = true;
  }
  // Once for all: none of them is the new parent or above it.
  for (GameObject* up = newParent; together && up; up = up->parent_) together = !up->moving_;
  if (!together) {
    for (GameObject* o : objects) o->moving_ = false;
    for (GameObject* o : objects) o->SetParent(newParent, false);
    return;
  }
  Engine& engine = objects.front()->engine();
  auto& list = from ? from->children_ : engine.roots_;
  auto& to = newParent ? newParent->children_ : engine.roots_;
  std::vector<bool> wasActive;
  wasActive.reserve(objects.size());
  for (GameObject* o : objects) {
    wasActive.push_back(o->activeInHierarchy());
    // Held by the new list before the old one lets go.
    to.push_back(std::static_pointer_cast<GameObject>(o->shared_from_this()));
  }
  std::erase_if(list, [](const std::shared_ptr<GameObject>& child) { return child->moving_; });
  if (newParent && !newParent->touched_) newParent->Touch();
  for (GameObject* o : objects) {
    o->moving_ = false;
    o->parent_ = newParent;
    if (!o->touched_) o->Touch();
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    objects[i]->UpdateActiveChain();
    objects[i]->PropagateActive(wasActive[i]);
  }
}

int GameObject::SiblingIndex() const {
  auto& list = parent_ ? parent_->children_ : engine_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void GameObject::SetAsLastSibling() {
  auto& list = parent_ ? parent_->children_ : engine_->roots_;
  // It is there once: from it on, the rest moves up by one.
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& o) { return o.get() == this; });
  if (it != list.end()) std::rotate(it, it + 1, list.end());
}

void GameObject::Touch() {
  touched_ = true;
  engine_->physics().Touched(*this);
}

void GameObject::Attach(std::shared_ptr<Component> component) {
  component->gameObject_ = this;
  components_.push_back(component);
  engine_->Register(*component);
}

GameObject* GameObject::Find(std::string_view path) const {
  auto slash = path.find('/');
  auto head = path.substr(0, slash);
  for (auto& child : children_) {
    if (child->name != head || !child->exists()) continue;
    if (slash == std::string_view::npos) return child.get();
    if (auto* found = child->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

}  // namespace brisolia
