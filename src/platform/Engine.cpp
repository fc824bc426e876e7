#include "platform/Engine.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/Analytics.h"
#include "platform/Assets.h"
#include "platform/AudioSystem.h"
#include "platform/Backend.h"
#include "platform/Camera.h"
#include "platform/DrawList.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "platform/MemoryNotificationService.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/OfflineAdService.h"
#include "platform/OfflineHttpClient.h"
#include "platform/ParticleSystem.h"
#include "platform/PhysicsWorld.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/Scheduler.h"
#include "platform/SpriteMask.h"
#include "platform/SpriteRenderer.h"
#include "platform/TouchInput.h"
#include "platform/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace brisolia {

namespace {
Engine* current = nullptr;
}

Engine& Engine::Current() {
  if (!current) throw std::logic_error("no engine is running");
  return *current;
}

bool Engine::HasCurrent() { return current != nullptr; }

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
  previous_ = current;
  current = this;
  backend_ = config_.backend;
  screenSize_ = backend_ ? backend_->WindowSize() : config_.windowSize;
  posted_ = config_.mainQueue ? config_.mainQueue : std::make_shared<MainThreadQueue>();
  scheduler_ = std::make_unique<Scheduler>();
  tweens_ = std::make_unique<TweenManager>();
  random_ = std::make_unique<RandomSource>(config_.randomSeed);
  preferences_ = config_.preferences ? config_.preferences : std::make_shared<MemoryPreferenceStore>();
  assets_ = std::make_unique<Assets>(config_.assetsDir);
  camera_ = std::make_unique<Camera>();
  camera_->screen = screenSize_;
  input_ = std::make_unique<TouchInput>(*this);
  audio_ = std::make_unique<AudioSystem>(*this, backend_ ? backend_->Audio() : nullptr);
  physics_ = std::make_unique<PhysicsWorld>();
  ui_ = std::make_unique<UiSystem>(*this);
  http_ = config_.http ? config_.http : std::make_shared<OfflineHttpClient>();
  ads_ = config_.ads ? config_.ads : std::make_shared<OfflineAdService>();
  analytics_ = config_.analytics ? config_.analytics : std::make_shared<NullAnalytics>();
  notifications_ = config_.notifications ? config_.notifications : std::make_shared<MemoryNotificationService>();
}

Engine::~Engine() {
  Engine* saved = current;
  current = this;
  posted_->Close();  // threads that still post from here on reach a closed queue
  auto roots = roots_;
  for (auto& r : roots) Destroy(*r);
  FlushDestroyed();
  // Whatever the stores' ends ask for goes through the map, as it did.
  contextCache_.clear();
  context_.clear();
  contextCache_.clear();
  scheduler_.reset();  // ends the frames of sequences still waiting
  tweens_.reset();
  graveyard_.clear();
  physics_.reset();
  current = saved == this ? previous_ : saved;
}

Vec2 Engine::screenSize() const { return screenSize_; }

void Engine::SetScreenSize(Vec2 size) {
  screenSize_ = size;
  camera_->screen = size;
}

// ---------------------------------------------------------------- objects

GameObject& Engine::CreateObject(const std::string& name, GameObject* parent) {
  auto object = std::make_shared<GameObject>(*this, name);
  object->parent_ = parent;
  object->activeChain_ = !parent || parent->activeChain_;
  // Under a parent destroyed this frame the object is gone from the start: it goes with its parent
  // at the end of the frame, and nothing of it ever runs.
  if (parent && !parent->exists()) object->destroyed_ = true;
  if (parent && !parent->touched_) parent->Touch();
  (parent ? parent->children_ : roots_).push_back(object);
  return *object;
}

GameObject& Engine::Instantiate(const Template& tmpl, GameObject* parent, Vec3 localPosition) {
  ++building_;
  GameObject* made = nullptr;
  try {
    made = &tmpl(parent);
  } catch (...) {
    --building_;
    throw;
  }
  made->SetLocalPosition(localPosition);
  --building_;
  if (building_ == 0 && pendingAwake_.empty()) {
    WakeTree(*made);  // the usual one: nothing built inside it waits to wake
    return *made;
  }
  pendingAwake_.push_back(made);
  if (building_ == 0) {
    std::vector<GameObject*> pending;
    pending.swap(pendingAwake_);
    for (auto* o : pending) WakeTree(*o);
    // Hand the storage back: a refill instantiates many gems in a row.
    pending.clear();
    if (pendingAwake_.empty()) pendingAwake_.swap(pending);
  }
  return *made;
}

void Engine::Register(Component& c) {
  if (!c.gameObject().exists()) {
    // Its object is freed at the end of the frame: it would never run.
    c.destroyed_ = true;
    Log::Warn("engine: a component added to the destroyed object '", c.gameObject().name, "' never runs");
    return;
  }
  c.serial_ = nextOrder_++;
  if (building_ == 0 && c.gameObject().activeInHierarchy()) WakeComponent(c);
}

void Engine::WakeComponent(Component& c) {
  if (c.awoken_ || !c.exists()) return;
  c.awoken_ = true;
  c.Awake();
  if (c.exists() && c.enabled_ && c.gameObject().activeInHierarchy()) EnableComponent(c);
}

void Engine::EnableComponent(Component& c) {
  if (c.enableCalled_ || !c.exists()) return;
  c.enableCalled_ = true;
  c.OnEnable();
  if (!c.started_ && !c.startQueued_) {
    // Its class has neither Start nor a per-frame hook: the next frame's start would do nothing.
    if (c.noStart_ && !c.ticks()) {
      c.started_ = true;
      return;
    }
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

void Engine::DisableComponent(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  c.OnDisable();
}

// With the waking and enabling of each component built in: a refill wakes hundreds in a row.
[[gnu::flatten]] void Engine::WakeTree(GameObject& object) {
  if (!object.exists()) return;
  bool active = object.activeInHierarchy();
  // By index: hooks may add components or children while this walks (no copies on the hot path).
  // A component lives at least until the end of the frame, so a plain pointer is safe here.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (!c->exists()) continue;
    if (active) {
      if (!c->awoken_) WakeComponent(*c);
      else if (c->enabled_) EnableComponent(*c);
    } else if (c->awoken_) {
      DisableComponent(*c);
    }
  }
  if (object.children_.empty()) return;
  // A snapshot: a hook that destroys a sibling detaches it at once, which would shift the list.
  const auto children = object.children_;
  for (const auto& child : children)
    if (child->activeSelf_ || !active) WakeTree(*child);
}

void Engine::MarkDestroyed(GameObject& object) {
  object.destroyed_ = true;
  for (auto& c : object.components_) {
    if (c->destroyed_) continue;  // it left the frame loops then (the flush marks a tree again)
    c->destroyed_ = true;
    DropTicker(*c);
  }
  for (auto& child : object.children_) MarkDestroyed(*child);
}

void Engine::Destroy(GameObject& object) {
  if (object.destroyed_) return;
  auto self = std::static_pointer_cast<GameObject>(object.shared_from_this());
  MarkDestroyed(object);
  auto& list = object.parent_ ? object.parent_->children_ : roots_;
  // It is there once: stop at it (std::erase would look through the rest of a long list), from
  // the back, where the recent ones are (a board's gems come after its cells).
  if (auto it = std::find(list.rbegin(), list.rend(), self); it != list.rend()) list.erase(std::next(it).base());
  graveyard_.push_back({std::move(self), nullptr});
}

void Engine::DestroyAll(std::span<GameObject* const> objects) {
  std::vector<std::shared_ptr<GameObject>>* lists[2] = {nullptr, nullptr};  // a blast leaves one or two
  bool more = false;                                                        // ... and any more lists
  for (GameObject* o : objects) {
    if (o->destroyed_) continue;  // with an earlier one, or before
    auto self = std::static_pointer_cast<GameObject>(o->shared_from_this());
    MarkDestroyed(*o);
    o->leaving_ = true;
    auto* list = o->parent_ ? &o->parent_->children_ : &roots_;
    if (!lists[0] || lists[0] == list) lists[0] = list;
    else if (!lists[1] || lists[1] == list) lists[1] = list;
    else more = true;
    graveyard_.push_back({std::move(self), nullptr});
  }
  auto leaves = [](const std::shared_ptr<GameObject>& o) { return o->leaving_; };
  for (auto* list : lists)
    if (list) std::erase_if(*list, leaves);
  if (more)
    for (GameObject* o : objects)
      if (o->leaving_) std::erase_if(o->parent_ ? o->parent_->children_ : roots_, leaves);
  for (GameObject* o : objects) o->leaving_ = false;
}

void Engine::Destroy(Component& component) {
  if (component.destroyed_) return;
  auto self = std::static_pointer_cast<Component>(component.shared_from_this());
  component.destroyed_ = true;
  DropTicker(component);
  graveyard_.push_back({nullptr, std::move(self)});
}

void Engine::AddTicker(Component& c) {
  if (!c.noUpdate_) AddTo(updates_, &Component::tickerSlot_, c);
  if (!c.noFixedUpdate_) AddTo(fixedUpdates_, &Component::fixedSlot_, c);
}

void Engine::AddTo(TickList& list, TickSlot slot, Component& c) {
  auto& items = list.items;
  const size_t at0 = c.*slot;
  if (at0 < items.size() && items[at0] == &c) return;  // there already
  if (at0 < items.size() && !items[at0] && list.serials[at0] == c.serial_) {
    items[at0] = &c;  // back into the gap it left
    --list.holes;
    return;
  }
  // In creation order among the others (a gap keeps the serial of the one that left it).
  const auto at =
      static_cast<size_t>(std::upper_bound(list.serials.begin(), list.serials.end(), c.serial_) - list.serials.begin());
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), &c);
  list.serials.insert(list.serials.begin() + static_cast<std::ptrdiff_t>(at), c.serial_);
  for (size_t i = at; i < items.size(); ++i)
    if (items[i]) items[i]->*slot = i;
  // A frame loop on its way keeps its place: one woken behind it waits for the next pass, one
  // woken ahead of it runs in this one, as if it had stayed in the list.
  if (list.looping && at <= list.cursor) ++list.cursor;
}

void Engine::AddAllTo(TickList& list, TickSlot slot, bool Component::*without, std::span<Component* const> cs) {
  size_t k = 0;
  for (Component* c : cs) k += !(c->*without);
  if (k == 0) return;
  // Merged in from the back: whoever comes after a new one in creation order moves up past it
  // (a gap keeps its serial), each entry once, as AddTo's insertions would leave them.
  auto& items = list.items;
  auto& serials = list.serials;
  size_t i = items.size(), j = cs.size();
  items.resize(items.size() + k);
  serials.resize(serials.size() + k);
  for (size_t w = items.size(); w-- > 0;) {
    while (j > 0 && cs[j - 1]->*without) --j;
    if (j == 0) break;  // the rest stays where it is
    if (i > 0 && serials[i - 1] > cs[j - 1]->serial_) {
      --i;
      items[w] = items[i];
      serials[w] = serials[i];
    } else {
      --j;
      items[w] = cs[j];
      serials[w] = cs[j]->serial_;
    }
    if (items[w]) items[w]->*slot = w;
  }
}

bool Engine::DropFrom(TickList& list, TickSlot slot, Component& c) {
  const size_t at = c.*slot;
  if (at >= list.items.size() || list.items[at] != &c) return false;
  list.items[at] = nullptr;
  ++list.holes;
  return true;
}

void Engine::DropTicker(Component& c) {
  // A class found to lack the hook is never in its list (the loop drops it on finding out).
  if (!c.noUpdate_) DropFrom(updates_, &Component::tickerSlot_, c);
  if (!c.noFixedUpdate_) DropFrom(fixedUpdates_, &Component::fixedSlot_, c);
}

void Engine::Renew(Component& c) {
  // Its gaps keep the old serial: nobody comes back into them.
  const bool listed =
      DropFrom(updates_, &Component::tickerSlot_, c) | DropFrom(fixedUpdates_, &Component::fixedSlot_, c);
  c.serial_ = nextOrder_++;
  c.tickerSlot_ = c.fixedSlot_ = std::numeric_limits<size_t>::max();
  if (listed) AddTicker(c);  // at the end, as the newest
}

void Engine::Compact(TickList& list, TickSlot slot) {
  // Once a quarter are gaps: a frame loop passes every gap, a board of gems leaves a few dozen,
  // and closing up costs one pass, rarely.
  if (list.looping || list.holes < 8 || list.holes * 4 <= list.items.size()) return;
  size_t kept = 0;
  for (Component* c : list.items)
    if (c) {
      c->*slot = kept;
      list.serials[kept] = c->serial_;
      list.items[kept++] = c;
    }
  list.items.resize(kept);
  list.serials.resize(kept);
  list.holes = 0;
}

namespace {
void CollectComponents(GameObject& o, std::vector<Component*>& out) {
  for (auto& c : o.components()) out.push_back(c.get());
  for (auto& child : o.children()) CollectComponents(*child, out);
}
}  // namespace

// Breaks the tree so that nothing a kept-alive sequence reaches leads back into the scene.
void Engine::CutTree(GameObject& g) {
  for (auto& child : g.children_) CutTree(*child);
  g.parent_ = nullptr;
}

// With its helpers built in, as the waking is: a blast's worth of objects goes through it at once.
[[gnu::flatten]] void Engine::FlushDestroyed() {
  while (!graveyard_.empty()) {
    // Swapped with last frame's emptied list: no new storage every frame.
    std::vector<Dead> dead;
    dead.swap(spareGraveyard_);
    dead.swap(graveyard_);
    // Plain pointers: the dead objects and components hold them until the list is cleared.
    std::vector<Component*> comps;
    comps.swap(spareDying_);
    bool queuedDie = false;  // one waiting for its start: its place in the queue goes before it does
    for (auto& obj : dead) {
      comps.clear();
      if (GameObject* go = obj.object.get()) {
        if (go->children_.empty()) {
          // The usual one (a gem): its own components, with no list in between, all marked gone
          // already (one added since was born gone). By index: a hook may add a component (which
          // never wakes on a destroyed object, so it has no hooks due).
          for (size_t i = 0, n = go->components_.size(); i < n; ++i) {
            Component& c = *go->components_[i];
            queuedDie |= c.startQueued_;
            if (c.enableCalled_) {
              c.enableCalled_ = false;
              c.OnDisable();
            }
            if (c.awoken_) c.OnDestroy();
          }
          go->parent_ = nullptr;
          continue;
        }
        MarkDestroyed(*go);  // again: whatever was moved under it since is freed with it
        CollectComponents(*go, comps);
      } else {
        comps.push_back(obj.component.get());
      }
      for (auto& c : comps) {
        queuedDie |= c->startQueued_;
        if (c->enableCalled_) {
          c->enableCalled_ = false;
          c->OnDisable();
        }
        if (c->awoken_) c->OnDestroy();
      }
      if (Component* comp = obj.component.get(); comp && comp->gameObject_)
        std::erase(comp->gameObject_->components_, obj.component);
      if (GameObject* go = obj.object.get()) CutTree(*go);
    }
    comps.clear();
    spareDying_.swap(comps);
    // A gap, not a removal: the queue reads as busy until the next frame's starts, as it did.
    if (queuedDie)
      for (Component*& c : startQueue_)
        if (c && !c->exists()) c = nullptr;
    for (auto& obj : dead)
      if (obj.object) KeepInPools(obj.object);
    dead.clear();  // the objects are freed here, as before
    spareGraveyard_.swap(dead);
  }
  // Compact the frame loops' lists now and then (the order stays), in place.
  Compact(updates_, &Component::tickerSlot_);
  Compact(fixedUpdates_, &Component::fixedSlot_);
}

void Engine::KeepInPools(std::shared_ptr<GameObject>& object) {
  if (KeepInPool(object)) return;
  // Freed with it, as nothing else holds it: what a pool made under it is kept all the same (a
  // board's gems go with their container at the end of a level).
  if (object.use_count() != 1) return;
  for (auto& child : object->children_)
    if (child) KeepInPools(child);
}

// The same for the keep (called on its own for what a freed object held).
[[gnu::flatten]] bool Engine::KeepInPool(std::shared_ptr<GameObject>& object) {
  GameObject& o = *object;
  // Single-threaded: a pool that has not expired is there until this returns.
  ObjectPool* pool = o.poolAt_;
  // Nothing else may hold it (a sequence of it still running would see the next life as its own).
  if (!pool || o.pool_.expired() || !pool->fresh_ || object.use_count() != 1 || !o.children_.empty() ||
      pool->spare_.size() >= pool->capacity_ || o.components_.size() < pool->fresh_->types.size())
    return false;
  const size_t made = pool->fresh_->types.size();
  for (size_t i = 0; i < o.components_.size(); ++i)
    if (o.components_[i].use_count() != 1 || (i < made && o.components_[i]->typeId_ != pool->fresh_->types[i]))
      return false;
  for (size_t i = 0; i < made; ++i) {
    Component& k = *o.components_[i];
    // As a new one is before the template's AddComponent stamps and registers it.
    k.enabled_ = true;
    k.awoken_ = k.started_ = k.startQueued_ = k.enableCalled_ = k.idle_ = k.drawSoon_ = false;
    k.serial_ = 0;
    k.tickerSlot_ = k.fixedSlot_ = 0;
    ++k.generation_;  // one that cannot reset is freed with its object all the same
    if (!k.ResetForReuse()) return false;
  }
  // What was added to it since (a gem's sound) is freed here, as it would be with the object:
  // its hooks have run, and nothing else holds it.
  o.components_.resize(made);
  ++o.generation_;
  pool->spare_.push_back(std::move(object));
  return true;
}

GameObject& Engine::TakeUp(std::shared_ptr<GameObject> object, GameObject* parent, const ObjectPool::Fresh& fresh) {
  GameObject& o = *object;
  o.destroyed_ = false;
  if (o.name != fresh.name) o.name = fresh.name;  // mostly as it was: a compare costs less than a copy
  o.touched_ = true;  // new to the physics step, as a made one: its body is not in the world yet
  o.SetLocalPosition({});
  o.localScale = fresh.localScale;
  o.activeSelf_ = fresh.active;
  o.moving_ = false;
  o.parent_ = parent;
  if (parent && !parent->touched_) parent->Touch();
  o.activeChain_ = o.activeSelf_ && (!parent || parent->activeChain_);
  // Last among its siblings, as a new one: drawn above the older ones.
  (parent ? parent->children_ : roots_).push_back(std::move(object));
  // They wake once renewed, as a template's wake once built. The marks of hooks a class lacks
  // stay: they hold for every one of its class, and this one may have learnt more since its stamp.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    c.destroyed_ = false;
    c.enabled_ = fresh.enabled[i] != 0;
    c.serial_ = nextOrder_++;  // after every one made before in the frame loops, as Register numbers them
  }
  return o;
}

GameObject* Engine::Find(const std::string& path) const {
  GameObject* exact = nullptr;
  GameObject* suffix = nullptr;
  std::function<void(GameObject&)> visit = [&](GameObject& o) {
    if (exact) return;
    std::string p = o.Path();
    if (p == path) {
      exact = &o;
      return;
    }
    if (!suffix && p.size() > path.size() && p.ends_with(path) && p[p.size() - path.size() - 1] == '/') suffix = &o;
    for (auto& c : o.children()) visit(*c);
  };
  for (auto& r : roots_) visit(*r);
  return exact ? exact : suffix;
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, std::function<void(Engine&)> build) {
  scenes_[name] = std::move(build);
}

void Engine::LoadScene(const std::string& name) {
  if (!scenes_.count(name)) {
    Log::Error("engine: no scene named '", name, "'");
    return;
  }
  if (sceneName_.empty() && roots_.empty()) {
    BuildScene(name);
    return;
  }
  pendingScene_ = name;
}

void Engine::BuildScene(const std::string& name) {
  auto roots = roots_;
  for (auto& r : roots) Destroy(*r);
  FlushDestroyed();
  worldLift_.reset();
  sceneName_ = name;
  ++building_;
  scenes_[name](*this);
  --building_;
  if (building_ == 0) {
    pendingAwake_.clear();
    auto built = roots_;
    for (auto& r : built) WakeTree(*r);
  }
}

// ---------------------------------------------------------------- the frame

void Engine::Post(std::function<void()> fn) { posted_->Post(std::move(fn)); }

void Engine::DrainPosted() { posted_->Drain(); }

void Engine::RunStarts() {
  if (startQueue_.empty()) return;  // most frames
  // Swapped with last frame's emptied list: no new storage every frame.
  std::vector<Component*> queue;
  queue.swap(spareStartQueue_);
  queue.swap(startQueue_);
  for (Component* c : queue) {
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->isActiveAndEnabled()) continue;  // re-queued when enabled again
    c->started_ = true;
    if (!c->idle_ && c->ticks()) AddTicker(*c);
    if (!c->noStart_) c->Start();  // its class's Start is known to be the empty one: queued to tick
  }
  queue.clear();
  if (spareStartQueue_.capacity() < queue.capacity()) spareStartQueue_.swap(queue);
}

// By index, through the list as it stands: what a hook creates starts ticking next frame (only
// RunStarts adds new ones); a component woken from idle comes back in its place. The list and the
// cursor are read again only after a hook ran: the entries passed over (gaps, idle ones) cannot
// have moved anything.
template <class Hook>
void Engine::RunTicks(TickList& list, bool Component::*without, TickSlot slot, Hook&& hook) {
  list.looping = true;
  for (size_t i = 0;; ++i) {
    Component* const* items = list.items.data();
    const size_t n = list.items.size();
    Component* c = nullptr;
    for (; i < n; ++i) {
      c = items[i];
      // Only started ones that are neither idle nor gone are listed (an object's end marks its
      // components gone), and one whose class lacks the hook leaves right after it ran: what is
      // left to ask is whether it is enabled on an active object.
      if (c && c->enabled_ && c->gameObject_->activeChain_) break;
    }
    list.cursor = i;
    if (i >= n) break;
    hook(*c);
    if (c->*without) DropFrom(list, slot, *c);
    i = list.cursor;
  }
  list.looping = false;
}

void Engine::RunFixedUpdate() {
  RunTicks(fixedUpdates_, &Component::noFixedUpdate_, &Component::fixedSlot_, [](Component& c) { c.FixedUpdate(); });
}

bool Engine::StillFollows(const Ref<Component>& ref, bool catchUp) {
  auto* ps = static_cast<ParticleSystem*>(ref.get());
  if (!ps) return false;
  if (catchUp) ps->CatchUp();
  if (ps->FollowsFrames()) return true;
  ps->listed_ = false;
  return false;
}

void Engine::FollowFrames(ParticleSystem& burst) {
  // Now and then the ones over or gone are let go of (headless nobody else may look at them).
  if (followers_.size() >= 64 && followers_.size() >= 2 * followersKept_) {
    std::erase_if(followers_, [](const Ref<Component>& ref) { return !StillFollows(ref, false); });
    followersKept_ = followers_.size();
  }
  burst.listed_ = true;
  followers_.emplace_back(static_cast<Component*>(&burst));
}

void Engine::CatchUpFollowers() {
  std::erase_if(followers_, [](const Ref<Component>& ref) { return !StillFollows(ref, true); });
  followersKept_ = followers_.size();
}

std::optional<unsigned long long> Engine::SleepFor(Component& c, unsigned long long steps) {
  unsigned long long from;
  if (c.started_) from = UpdatedThrough(c);
  else if (c.startQueued_ && updatedFrame_ == frameCount_) from = frameCount_;  // it starts with the next frame
  else return std::nullopt;
  const unsigned long long frame = from + steps;
  if (steps == 0 || frame <= frameCount_) return std::nullopt;  // that pass has begun
  c.SetIdle(true);
  // By frame, so that a pass looks only at the front; mostly the last.
  if (sleepers_.empty() || sleepers_.back().frame <= frame) {
    sleepers_.push_back({frame, Ref<Component>(&c)});
    return from;
  }
  auto at = std::upper_bound(sleepers_.begin(), sleepers_.end(), frame,
                             [](unsigned long long f, const Sleeper& s) { return f < s.frame; });
  sleepers_.insert(at, {frame, Ref<Component>(&c)});
  return from;
}

void Engine::WakeSleepers(bool all) {
  if (!all && sleepers_.front().frame > frameCount_) return;
  // Back in their places before the pass begins: as if they had been listed all along.
  auto due = all ? sleepers_.end()
                 : std::upper_bound(sleepers_.begin(), sleepers_.end(), frameCount_,
                                    [](unsigned long long f, const Sleeper& s) { return f < s.frame; });
  // As SetIdle(false) would, but a blast's worth goes into each list in one pass.
  woken_.clear();
  for (auto it = sleepers_.begin(); it != due; ++it)
    if (Component* c = it->who.get(); c && c->idle_) {
      c->idle_ = false;
      if (c->started_ && c->ticks()) woken_.push_back(c);
    }
  sleepers_.erase(sleepers_.begin(), due);
  if (woken_.size() == 1) {
    AddTicker(*woken_.front());
    return;
  }
  std::sort(woken_.begin(), woken_.end(),
            [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
  AddAllTo(updates_, &Component::tickerSlot_, &Component::noUpdate_, woken_);
  AddAllTo(fixedUpdates_, &Component::fixedSlot_, &Component::noFixedUpdate_, woken_);
}

void Engine::RunUpdate(float dt) {
  // A log that grows (a window's frames vary in length) is cut back once every follower has
  // taken in what it holds.
  if (frameLog_.runs() >= 256) {
    CatchUpFollowers();
    frameLog_.Clear();
  }
  const bool newLength = frameLog_.Add(frameCount_, dt);
  if (!sleepers_.empty()) WakeSleepers(newLength);
  RunTicks(updates_, &Component::noUpdate_, &Component::tickerSlot_, [dt](Component& c) { c.Update(dt); });
  updatedFrame_ = frameCount_;
}

void Engine::Step(double dt) {
  Engine* saved = current;
  current = this;
  dt = std::clamp(dt, 0.0, 1.0 / 3.0);
  time_ += dt;
  deltaTime_ = static_cast<float>(dt);
  ++frameCount_;
  DrainPosted();
  RunStarts();
  accumulator_ += dt;
  int steps = 0;
  while (accumulator_ + 1e-9 >= kFixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
    fixedTime_ += kFixedDeltaTime;
    RunFixedUpdate();
    physics_->Step(static_cast<float>(kFixedDeltaTime));
    accumulator_ -= kFixedDeltaTime;
    ++steps;
  }
  if (accumulator_ >= kFixedDeltaTime) accumulator_ = 0;  // a long stall drops its lag
  RunUpdate(deltaTime_);
  scheduler_->RunDue(time_);
  tweens_->Advance(time_);
  FlushDestroyed();
  if (!pendingScene_.empty()) {
    auto name = std::exchange(pendingScene_, {});
    BuildScene(name);
  }
  current = saved;
}

bool Engine::BusyNow() const {
  return posted_->pending() || !startQueue_.empty() || !graveyard_.empty() || !pendingScene_.empty() ||
         !sleepers_.empty() || physics_->anyAwake();
}

double Engine::QuietUntil() {
  if (BusyNow()) return time_;
  double until = std::min(scheduler_->quietUntil(), tweens_->QuietUntil(time_));
  if (until <= time_) return time_;
  Engine* saved = current;
  current = this;
  for (const TickList* list : {&updates_, &fixedUpdates_}) {
    for (Component* c : list->items) {
      if (!c || !c->ticks() || c->idle_ || !c->started_ || !c->isActiveAndEnabled()) continue;
      until = std::min(until, c->QuietUntil(time_));
      if (until <= time_) break;
    }
    if (until <= time_) break;
  }
  // Followers are asked as they would be if they were stepped in the list.
  for (const auto& ref : followers_) {
    if (until <= time_) break;
    Component* c = ref.get();
    if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
    until = std::min(until, c->QuietUntil(time_));
  }
  current = saved;
  return std::max(until, time_);
}

long Engine::SkipQuietFrames(double until, double frameTime) {
  // Asked every frame, and nearly always something moves: answered before the rest is asked.
  if (BusyNow()) return 0;
  const double quiet = std::min(QuietUntil(), until);
  const double dt = std::clamp(frameTime, 0.0, 1.0 / 3.0);
  long skipped = 0;
  // Whole frames only, and never the frame at which something falls due: that one runs (the
  // scheduler's own test, so that no rounding of the due time lets a jump take it).
  while (dt > 0 && time_ + dt < quiet && !scheduler_->DueBy(time_ + dt)) {
    time_ += dt;
    deltaTime_ = static_cast<float>(dt);
    ++frameCount_;
    accumulator_ += dt;
    int steps = 0;
    while (accumulator_ + 1e-9 >= kFixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
      fixedTime_ += kFixedDeltaTime;
      physics_->SkipStep(static_cast<float>(kFixedDeltaTime));
      accumulator_ -= kFixedDeltaTime;
      ++steps;
    }
    if (accumulator_ >= kFixedDeltaTime) accumulator_ = 0;
    ++skipped;
  }
  return skipped;
}

void Engine::Advance(double seconds, double frameTime) {
  // Whole frames; the count is rounded so that 1.0 s is exactly 60 frames.
  long frames = std::lround(seconds / frameTime);
  for (long i = 0; i < frames; ++i) Step(frameTime);
}

// ---------------------------------------------------------------- drawing

namespace {

/// Where a world item goes: by sorting order, and in the order collected within one.
struct WorldOrder {
  int order;
  size_t index;
  bool operator<(const WorldOrder& o) const { return order != o.order ? order < o.order : index < o.index; }
};

struct WorldItems {
  std::vector<DrawItem> items;
  std::vector<WorldOrder> order;
  std::vector<size_t> maskable;  ///< items the masks clip, once they are all known
  void Add(int sortingOrder, DrawItem&& item) {
    order.push_back({sortingOrder, items.size()});
    items.push_back(std::move(item));
  }
};

/// Every enabled mask clips maskable sprites: the visible area is where they all overlap.
void Intersect(const SpriteMask& m, const Camera& cam, std::optional<RectF>& clip) {
  const Vec3 mp = m.gameObject().position();
  const Vec2 a = cam.WorldToScreen({mp.x + m.offset.x, mp.y + m.offset.y + m.size.y, 0});
  const Vec2 b = cam.WorldToScreen({mp.x + m.offset.x + m.size.x, mp.y + m.offset.y, 0});
  RectF r{a.x, a.y, b.x - a.x, b.y - a.y};
  if (clip) {
    const float x0 = std::max(r.x, clip->x), y0 = std::max(r.y, clip->y);
    const float x1 = std::min(r.x + r.w, clip->x + clip->w), y1 = std::min(r.y + r.h, clip->y + clip->h);
    r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
  clip = r;
}

void IntersectMasks(const GameObject& o, const Camera& cam, std::optional<RectF>& clip) {
  if (!o.activeSelf() || !o.exists()) return;
  if (auto* m = o.GetComponent<SpriteMask>(); m && m->enabled()) Intersect(*m, cam, clip);
  for (auto& child : o.children()) IntersectMasks(*child, cam, clip);
}

/// The world's pictures, and on the same walk the masks, met in the same order as a walk for the masks
/// alone would meet them (under an interface too, where no picture of the world is taken).
void CollectWorld(GameObject& o, const Camera& cam, std::optional<RectF>& mask, WorldItems& out, float ppu) {
  if (!o.activeSelf() || !o.exists()) return;
  bool canvas = false;
  const SpriteMask* m = nullptr;
  for (auto& c : o.components()) {
    if (!canvas)
      if (auto* v = ComponentType::As<Canvas>(c.get()); v && v->exists()) canvas = true;
    if (!m)
      if (auto* found = ComponentType::As<SpriteMask>(c.get()); found && found->exists()) m = found;
  }
  if (m && m->enabled()) Intersect(*m, cam, mask);
  if (canvas) {
    for (auto& child : o.children()) IntersectMasks(*child, cam, mask);
    return;
  }
  for (auto& c : o.components()) {
    if (!c->exists() || !c->enabled()) continue;
    if (auto* s = ComponentType::As<SpriteRenderer>(c.get())) {
      Vec3 p = o.position();
      Vec3 scale = o.lossyScale();
      float w = s->size.x * std::abs(scale.x) * ppu, h = s->size.y * std::abs(scale.y) * ppu;
      Vec2 centre = cam.WorldToScreen(p);
      DrawItem item;
      item.kind = DrawItem::Kind::Sprite;
      item.sprite = s->sprite;
      item.dst = {centre.x - w / 2, centre.y - h / 2, w, h};
      item.color = s->color;
      item.rotation = s->rotation;
      if (item.color.a > 0.001f && w > 0.5f && h > 0.5f) {
        if (s->maskable) out.maskable.push_back(out.items.size());
        out.Add(s->sortingOrder, std::move(item));
      }
    } else if (auto* ps = ComponentType::As<ParticleSystem>(c.get())) {
      for (auto& p : ps->particles()) {
        Vec2 centre = cam.WorldToScreen({p.position.x, p.position.y, 0});
        float size = p.size * ppu;
        DrawItem item;
        item.kind = DrawItem::Kind::Sprite;
        item.sprite = ps->sprite;
        item.dst = {centre.x - size / 2, centre.y - size / 2, size, size};
        item.color = ps->color;
        item.color.a *= std::clamp(1.f - p.age / p.life, 0.f, 1.f);
        item.rotation = 0;  // rotated blits are slow on the software renderer; the shards are round enough
        out.Add(ps->sortingOrder, std::move(item));
      }
    }
  }
  for (auto& child : o.children()) CollectWorld(*child, cam, mask, out, ppu);
}

}  // namespace

struct Engine::WorldScratch {
  WorldItems world;
};

void Engine::BuildDrawList(DrawList& out) {
  out.Clear();
  Engine* saved = current;
  current = this;
  auto asked = std::move(beforeDraw_);
  beforeDraw_.clear();
  for (auto& ref : asked)
    if (Component* c = ref.get()) {
      c->drawSoon_ = false;
      c->BeforeDraw();
    }
  if (!sleepers_.empty()) {
    const auto sleeping = sleepers_;  // a pose may play something that sleeps
    for (const Sleeper& s : sleeping)
      if (Component* c = s.who.get()) c->BeforeDraw();
  }
  current = saved;
  camera_->screen = screenSize_;
  // Kept from frame to frame: hundreds of items a frame would otherwise grow a new vector each time.
  if (!worldScratch_) worldScratch_ = std::make_unique<WorldScratch>();
  WorldItems& world = worldScratch_->world;
  world.items.clear();
  world.order.clear();
  world.maskable.clear();
  float ppu = camera_->PixelsPerUnit();
  std::optional<RectF> mask;
  for (auto& r : roots_) CollectWorld(*r, *camera_, mask, world, ppu);
  if (mask)
    for (size_t i : world.maskable) world.items[i].clip = mask;
  // The places are sorted, not the items: an item is large and each move of it moves its strings.
  std::sort(world.order.begin(), world.order.end());
  out.items.reserve(out.items.size() + world.items.size());
  auto w = world.order.begin();
  const auto take = [&](auto until) {
    for (; w != until; ++w) out.items.push_back(std::move(world.items[w->index]));
  };
  if (!worldLift_) {
    take(world.order.end());
    ui_->Draw(out);
    return;
  }
  // The lifted part of the world goes between the canvases at or below the lift and those above it.
  take(std::find_if(w, world.order.end(), [&](const WorldOrder& o) { return o.order >= worldLift_->minSortingOrder; }));
  ui_->Draw(out, std::numeric_limits<int>::min(), worldLift_->aboveCanvasOrder);
  take(world.order.end());
  ui_->Draw(out, worldLift_->aboveCanvasOrder + 1, std::numeric_limits<int>::max());
}

}  // namespace brisolia
