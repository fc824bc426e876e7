#include "platform/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ComponentType.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody.h"

namespace brisolia {

struct PhysicsWorld::Impl {
  b2World world{b2Vec2(0, 0)};
  b2Body* ground = nullptr;
  bool stepped = false;
  float steppedDt = 0;
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  b2BodyDef def;
  impl_->ground = impl_->world.CreateBody(&def);
}

PhysicsWorld::~PhysicsWorld() {
  for (auto* b : InOrder()) {
    b->body_ = nullptr;
    b->joint_ = nullptr;
    b->registered_ = false;
    b->springed_ = false;
  }
}

void PhysicsWorld::Add(Rigidbody& body) {
  if (body.registered_) return;
  for (const auto& c : body.gameObject().components()) {
    if (c.get() == &body) continue;
    if (auto* other = ComponentType::As<Rigidbody>(c.get()); other && other->registered_) shared_ = true;
  }
  body.registered_ = true;
  body.order_ = ++made_;
  CreateBody(body);
}

void PhysicsWorld::Remove(Rigidbody& body) {
  if (!body.registered_) return;
  body.registered_ = false;
  if (body.springed_) RemoveSlot(body.slot_);
  body.springed_ = false;
  if (body.body_) {
    impl_->world.DestroyBody(static_cast<b2Body*>(body.body_));  // takes its joint too
    std::erase(boxes_, &body);
  }
  body.body_ = nullptr;
  body.joint_ = nullptr;
}

void PhysicsWorld::CreateBody(Rigidbody& r) {
  GameObject& o = r.gameObject();
  // position() itself, with the parent's position worked out once for both.
  const GameObject* up = o.parent();
  const Vec3 parent = up ? up->position() : Vec3{};
  const Vec3 p = up ? o.PositionUnder(parent, up->lossyScale()) : o.localPosition_;
  const Rigidbody::Track track{{p.x, p.y, p.z, 0}, {parent.x, parent.y, parent.z, 0}};
  if (!r.colliderOn_) {
    // What b2World::CreateBody and b2Body::SetMassData leave for a fixed-rotation body at p.
    SpringSet::Spring s;
    s.cx = p.x;
    s.cy = p.y;
    s.mass = r.mass > 0 ? r.mass : 1.0f;
    s.invMass = 1.0f / s.mass;
    springs_.Add(s, &r.slot_);
    links_.push_back({&o, &r});
    if (r.slot_ / 4 == sync_.size()) sync_.emplace_back();
    SetTrackAt(r.slot_, track);
    sync_[r.slot_ / 4].passable = false;
    r.springed_ = true;
    if (r.hasTarget_) r.SetTarget(r.target_);
    return;
  }
  r.track_ = track;
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(p.x, p.y);
  def.fixedRotation = true;
  def.bullet = false;
  auto* body = impl_->world.CreateBody(&def);
  b2MassData mass{r.mass, b2Vec2(0, 0), 0};
  body->SetMassData(&mass);
  r.body_ = body;
  boxes_.push_back(&r);
  // A switched-off collider has no fixture at all: nothing enters the broad phase.
  if (r.colliderOn_) r.SetColliderEnabled(true);
  if (r.hasTarget_) r.SetTarget(r.target_);
}

void PhysicsWorld::MoveIntoBox2D(Rigidbody& r) {
  // The collider came on: from here Box2D solves the body, from where it is and as fast as it goes
  // (the joint's warm start begins afresh).
  const SpringSet::Spring s = springs_.Get(r.slot_);
  r.track_ = TrackAt(r.slot_);
  RemoveSlot(r.slot_);
  r.springed_ = false;
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(s.cx, s.cy);
  def.linearVelocity.Set(s.vx, s.vy);
  def.fixedRotation = true;
  def.awake = s.awake;
  auto* body = impl_->world.CreateBody(&def);
  b2MassData mass{r.mass, b2Vec2(0, 0), 0};
  body->SetMassData(&mass);
  r.body_ = body;
  boxes_.push_back(&r);
  if (s.joint) {
    // The spring's constants as they were (b2LinearStiffness against the ground gives the same).
    b2MouseJointDef jd;
    jd.bodyA = impl_->ground;
    jd.bodyB = body;
    jd.target = b2Vec2(s.targetX, s.targetY);
    jd.maxForce = s.maxForce;
    jd.stiffness = s.stiffness;
    jd.damping = s.damping;
    r.joint_ = impl_->world.CreateJoint(&jd);
  }
}

void PhysicsWorld::Touched(const GameObject& o) {
  for (const auto& c : o.components())
    if (auto* r = ComponentType::As<Rigidbody>(c.get()); r && r->springed_) sync_[r->slot_ / 4].passable = false;
}

void PhysicsWorld::RemoveSlot(uint32_t slot) {
  // As the spring set moves its last slot into the freed one.
  const auto last = static_cast<uint32_t>(links_.size() - 1);
  springs_.Remove(slot);
  links_[slot] = links_[last];
  links_.pop_back();
  if (slot == last) return;
  SyncLanes& to = sync_[slot / 4];
  const SyncLanes& from = sync_[last / 4];
  const uint32_t i = slot % 4, j = last % 4;
  to.passable = false;
  to.lastX[i] = from.lastX[j];
  to.lastY[i] = from.lastY[j];
  to.lastZ[i] = from.lastZ[j];
  to.parentX[i] = from.parentX[j];
  to.parentY[i] = from.parentY[j];
  to.parentZ[i] = from.parentZ[j];
}

Rigidbody::Track PhysicsWorld::TrackAt(uint32_t slot) const {
  const SyncLanes& g = sync_[slot / 4];
  const uint32_t i = slot % 4;
  return {{g.lastX[i], g.lastY[i], g.lastZ[i], 0}, {g.parentX[i], g.parentY[i], g.parentZ[i], 0}};
}

void PhysicsWorld::SetTrackAt(uint32_t slot, const Rigidbody::Track& track) {
  SyncLanes& g = sync_[slot / 4];
  const uint32_t i = slot % 4;
  g.lastX[i] = track.lastPosition[0];
  g.lastY[i] = track.lastPosition[1];
  g.lastZ[i] = track.lastPosition[2];
  g.parentX[i] = track.lastParentPosition[0];
  g.parentY[i] = track.lastParentPosition[1];
  g.parentZ[i] = track.lastParentPosition[2];
}

// The world position and lossy scale of a parent, worked out once for the run of bodies that
// share it (gems on a board): the same numbers as each child asking on its own. Kept in plain
// locals of the passes, so that writing an object does not make them read again.
struct PhysicsWorld::ParentFrame {
  const void* parent = &kNone;  // nothing known yet
  bool hasParent = false;
  Vec3 position, scale{1, 1, 1};
#if defined(__SSE2__)
  // The same as lanes: (x, y, z, 0) and (x, y, 1, 1), so that one operation stands for the three
  // the scalar code does (a z times 1 is that z, bit for bit).
  __m128 p4 = _mm_setzero_ps(), s4 = _mm_set1_ps(1.0f);
  // And each component in all four lanes, for four children of this parent at a time.
  __m128 px = _mm_setzero_ps(), py = _mm_setzero_ps(), pz = _mm_setzero_ps();
  __m128 sx = _mm_set1_ps(1.0f), sy = _mm_set1_ps(1.0f), has = _mm_setzero_ps();
  bool finite = true;  // position and scale: a frame that is not can never be taken as unchanged
#endif
  static constexpr char kNone = 0;
  void For(const GameObject* p) {
    if (p == parent) return;
    parent = p;
    hasParent = p != nullptr;
    position = p ? p->position() : Vec3{};
    scale = p ? p->lossyScale() : Vec3{1, 1, 1};
#if defined(__SSE2__)
    p4 = _mm_setr_ps(position.x, position.y, position.z, 0.0f);
    s4 = _mm_setr_ps(scale.x, scale.y, 1.0f, 1.0f);
    px = _mm_set1_ps(position.x);
    py = _mm_set1_ps(position.y);
    pz = _mm_set1_ps(position.z);
    sx = _mm_set1_ps(scale.x);
    sy = _mm_set1_ps(scale.y);
    has = _mm_castsi128_ps(_mm_set1_epi32(hasParent ? -1 : 0));
    finite = _mm_movemask_ps(_mm_cmpord_ps(_mm_sub_ps(p4, p4), _mm_sub_ps(s4, s4))) == 0xF;
#endif
  }
#if defined(__SSE2__)
  /// The same frame to the bit as the one kept: carrying by it moves nothing.
  [[gnu::always_inline]] bool Same(const float (&keptPosition)[4], const float (&keptScale)[4]) const {
    const __m128i a =
        _mm_cmpeq_epi32(_mm_castps_si128(p4), _mm_load_si128(reinterpret_cast<const __m128i*>(keptPosition)));
    const __m128i b =
        _mm_cmpeq_epi32(_mm_castps_si128(s4), _mm_load_si128(reinterpret_cast<const __m128i*>(keptScale)));
    return finite && _mm_movemask_epi8(_mm_and_si128(a, b)) == 0xFFFF;
  }
#endif
};

#if defined(__SSE2__)
namespace {
inline __m128 Lanes(const Vec3& v) { return _mm_setr_ps(v.x, v.y, v.z, 0.0f); }
// Float by float: a store of a whole vector may alias anything, and the passes would load
// every pointer again after it.
inline void Store(Vec3& to, __m128 v) {
  to.x = _mm_cvtss_f32(v);
  to.y = _mm_cvtss_f32(_mm_shuffle_ps(v, v, 1));
  to.z = _mm_cvtss_f32(_mm_movehl_ps(v, v));
}
}  // namespace
#endif

inline void PhysicsWorld::Pull(Rigidbody& r, const GameObject& o, Rigidbody::Track& track, const ParentFrame& frame) {
#if defined(__SSE2__)
  // The scalar code below, three components at a time: != is true for NaN as cmpneq is.
  const __m128 P = frame.p4;
  const __m128 carried = _mm_sub_ps(P, _mm_load_ps(track.lastParentPosition));
  if (_mm_movemask_ps(_mm_cmpneq_ps(carried, _mm_setzero_ps())) & 3) {
    // The parent moved (the board slides): the body and its target travel along.
    if (r.hasTarget_)
      r.SetTarget(
          {r.target_.x + _mm_cvtss_f32(carried), r.target_.y + _mm_cvtss_f32(_mm_shuffle_ps(carried, carried, 1))});
  }
  const __m128 L = Lanes(o.localPosition_);
  const __m128 now = frame.hasParent ? _mm_add_ps(P, _mm_mul_ps(L, frame.s4)) : L;
  if (_mm_movemask_ps(_mm_cmpneq_ps(now, _mm_load_ps(track.lastPosition))) & 7) {
    const float x = _mm_cvtss_f32(now), y = _mm_cvtss_f32(_mm_shuffle_ps(now, now, 1));
    if (auto* body = static_cast<b2Body*>(r.body_)) {
      body->SetTransform(b2Vec2(x, y), 0);
    } else {
      springs_.Teleport(r.slot_, x, y);
    }
  }
  _mm_store_ps(track.lastParentPosition, P);
#else
  const Vec3 P = frame.position, S = frame.scale;  // P is zero without a parent
  const float carriedX = P.x - track.lastParentPosition[0], carriedY = P.y - track.lastParentPosition[1];
  if (carriedX != 0 || carriedY != 0) {
    // The parent moved (the board slides): the body and its target travel along.
    if (r.hasTarget_) r.SetTarget({r.target_.x + carriedX, r.target_.y + carriedY});
  }
  const Vec3 L = o.localPosition_;
  const Vec3 now = frame.hasParent ? Vec3{P.x + L.x * S.x, P.y + L.y * S.y, P.z + L.z} : L;
  if (!(now == Vec3{track.lastPosition[0], track.lastPosition[1], track.lastPosition[2]})) {
    if (auto* body = static_cast<b2Body*>(r.body_)) {
      body->SetTransform(b2Vec2(now.x, now.y), 0);
    } else {
      springs_.Teleport(r.slot_, now.x, now.y);
    }
  }
  track.lastParentPosition[0] = P.x;
  track.lastParentPosition[1] = P.y;
  track.lastParentPosition[2] = P.z;
#endif
}

inline void PhysicsWorld::Push(GameObject& o, Rigidbody::Track& track, float toX, float toY, const ParentFrame& frame) {
  const float z = o.localPosition_.z;
  if (!frame.hasParent) {
    o.localPosition_ = {toX, toY, z};
    track.lastPosition[0] = toX;
    track.lastPosition[1] = toY;
    track.lastPosition[2] = z;
    return;
  }
#if defined(__SSE2__)
  // x and y over a scale that is not zero (else +0), z back out of the parent's (over 1).
  const __m128 P = frame.p4, S = frame.s4;
  const __m128 offset = _mm_sub_ps(_mm_setr_ps(toX, toY, frame.position.z + z, 0.0f), P);
  const __m128 local = _mm_and_ps(_mm_cmpneq_ps(S, _mm_setzero_ps()), _mm_div_ps(offset, S));
  Store(o.localPosition_, local);
  _mm_store_ps(track.lastPosition, _mm_add_ps(P, _mm_mul_ps(local, S)));
#else
  const Vec3 P = frame.position, S = frame.scale;
  const Vec3 local{S.x != 0 ? (toX - P.x) / S.x : 0, S.y != 0 ? (toY - P.y) / S.y : 0, (P.z + z) - P.z};
  o.localPosition_ = local;
  track.lastPosition[0] = P.x + local.x * S.x;
  track.lastPosition[1] = P.y + local.y * S.y;
  track.lastPosition[2] = P.z + local.z;
#endif
}

#if defined(__SSE2__)
namespace {
inline __m128 Select(__m128 mask, __m128 yes, __m128 no) {
  return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}
// The objects of four springs; past the last spring a lane repeats the last one's.
template <class Link, class Object>
inline void Gather(const Link* link, uint32_t count, Object* (&o)[4]) {
  const uint32_t last = count - 1;
  o[0] = link[0].object;
  o[1] = link[std::min(1u, last)].object;
  o[2] = link[std::min(2u, last)].object;
  o[3] = link[std::min(3u, last)].object;
}
// A local position's x and y as one 8-byte piece (the __m64 type may alias a float).
inline __m64* XY(Vec3* p) { return reinterpret_cast<__m64*>(&p->x); }
inline const __m64* XY(const Vec3* p) { return reinterpret_cast<const __m64*>(&p->x); }
// Four local positions as lanes of x, y and z.
inline void LoadLocal(const Vec3* const (&l)[4], __m128& x, __m128& y, __m128& z) {
  const __m128 a = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), XY(l[0])), XY(l[1]));  // x0 y0 x1 y1
  const __m128 b = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), XY(l[2])), XY(l[3]));  // x2 y2 x3 y3
  x = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
  y = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
  z = _mm_setr_ps(l[0]->z, l[1]->z, l[2]->z, l[3]->z);
}
// Writes the lanes back, into four different objects.
inline void StoreLocal(Vec3* const (&l)[4], __m128 x, __m128 y, __m128 z) {
  const __m128 a = _mm_unpacklo_ps(x, y), b = _mm_unpackhi_ps(x, y);
  _mm_storel_pi(XY(l[0]), a);
  _mm_storeh_pi(XY(l[1]), a);
  _mm_storel_pi(XY(l[2]), b);
  _mm_storeh_pi(XY(l[3]), b);
  _mm_store_ss(&l[0]->z, z);
  _mm_store_ss(&l[1]->z, _mm_shuffle_ps(z, z, 1));
  _mm_store_ss(&l[2]->z, _mm_movehl_ps(z, z));
  _mm_store_ss(&l[3]->z, _mm_shuffle_ps(z, z, 3));
}
}  // namespace

// Pull for four springs at a time, lane by lane the scalar code's operations (see Pull).
bool PhysicsWorld::PullSprings(ParentFrame& frame) {
  bool children = false;
  const bool unordered = unordered_;  // read once: the stores below may alias it
  const auto n = static_cast<uint32_t>(links_.size());
  // Four springs from `first` on; `full` says at compile time that there are four.
  auto pull = [&](uint32_t first, auto full) {
    const uint32_t count = decltype(full)::value ? 4 : n - first;
    const int valid = (1 << count) - 1;
    SyncLanes& g = sync_[first / 4];
    if (g.passable && unordered) {
      // Nobody touched the four since the last step left them, and their parent's frame is as it
      // was: the pass would carry nothing and find each where it left it. None has children
      // either: none had at the last step (it wrote in any order), and a child given since
      // touches its parent.
      frame.For(g.parent);
      if (frame.Same(g.framePosition, g.frameScale)) return;
    }
    const Link* link = links_.data() + first;
    GameObject* o[4];
    Gather(link, count, o);
    // A spare lane's object is a real one's again: asking it too changes nothing.
    children |=
        !o[0]->children_.empty() || !o[1]->children_.empty() || !o[2]->children_.empty() || !o[3]->children_.empty();
    const GameObject* parent = o[0]->parent_;
    const bool together = o[1]->parent_ == parent && o[2]->parent_ == parent && o[3]->parent_ == parent;
    __m128 px, py, pz, sx, sy, has;
    if (together) {
      frame.For(parent);
      px = frame.px, py = frame.py, pz = frame.pz, sx = frame.sx, sy = frame.sy, has = frame.has;
      _mm_store_ps(g.framePosition, frame.p4);
      _mm_store_ps(g.frameScale, frame.s4);
    } else {
      alignas(16) float f[6][4];
      for (int i = 0; i < 4; ++i) {
        frame.For(o[i]->parent_);
        f[0][i] = frame.position.x;
        f[1][i] = frame.position.y;
        f[2][i] = frame.position.z;
        f[3][i] = frame.scale.x;
        f[4][i] = frame.scale.y;
        f[5][i] = std::bit_cast<float>(frame.hasParent ? ~0u : 0u);
      }
      px = _mm_load_ps(f[0]), py = _mm_load_ps(f[1]), pz = _mm_load_ps(f[2]);
      sx = _mm_load_ps(f[3]), sy = _mm_load_ps(f[4]), has = _mm_load_ps(f[5]);
    }
    const bool under = together && frame.hasParent;  // all four under one parent
    g.parent = parent;
    g.passable = together;
    const __m128 zero = _mm_setzero_ps();
    const __m128 carriedX = _mm_sub_ps(px, _mm_load_ps(g.parentX)), carriedY = _mm_sub_ps(py, _mm_load_ps(g.parentY));
    __m128 lx, ly, lz;
    LoadLocal({&o[0]->localPosition_, &o[1]->localPosition_, &o[2]->localPosition_, &o[3]->localPosition_}, lx, ly, lz);
    o[0]->touched_ = o[1]->touched_ = o[2]->touched_ = o[3]->touched_ = false;
    __m128 nowX = _mm_add_ps(px, _mm_mul_ps(lx, sx)), nowY = _mm_add_ps(py, _mm_mul_ps(ly, sy));
    __m128 nowZ = _mm_add_ps(pz, lz);
    if (!under) nowX = Select(has, nowX, lx), nowY = Select(has, nowY, ly), nowZ = Select(has, nowZ, lz);
    const int carried =
        _mm_movemask_ps(_mm_or_ps(_mm_cmpneq_ps(carriedX, zero), _mm_cmpneq_ps(carriedY, zero))) & valid;
    if (carried) {
      // The parent moved (the board slides): the bodies and their targets travel along, before
      // any of them is put where its object now is (a first target takes the body's place).
      alignas(16) float cx[4], cy[4];
      _mm_store_ps(cx, carriedX);
      _mm_store_ps(cy, carriedY);
      SpringSet::Four group = springs_.four(first);
      for (uint32_t i = 0; i < count; ++i) {
        Rigidbody& r = *link[i].body;
        if (!(carried >> i & 1) || !r.hasTarget_) continue;
        const Vec2 target{r.target_.x + cx[i], r.target_.y + cy[i]};
        if (group.hasJoint(i)) {
          r.target_ = target;  // what SetTarget does to a spring with its joint
          group.Retarget(i, target.x, target.y);
        } else {
          r.SetTarget(target);
        }
      }
    }
    const __m128 moved =
        _mm_or_ps(_mm_or_ps(_mm_cmpneq_ps(nowX, _mm_load_ps(g.lastX)), _mm_cmpneq_ps(nowY, _mm_load_ps(g.lastY))),
                  _mm_cmpneq_ps(nowZ, _mm_load_ps(g.lastZ)));
    if (const int teleported = _mm_movemask_ps(moved) & valid) {
      alignas(16) float x[4], y[4];
      _mm_store_ps(x, nowX);
      _mm_store_ps(y, nowY);
      SpringSet::Four group = springs_.four(first);
      for (uint32_t i = 0; i < count; ++i)
        if (teleported >> i & 1) group.Teleport(i, x[i], y[i]);
    }
    _mm_store_ps(g.parentX, px);
    _mm_store_ps(g.parentY, py);
    _mm_store_ps(g.parentZ, pz);
    _mm_store_ps(g.scaleX, sx);
    _mm_store_ps(g.scaleY, sy);
    _mm_store_ps(g.hasParent, has);
  };
  uint32_t first = 0;
  for (; first + 4 <= n; first += 4) pull(first, std::true_type{});
  if (first < n) pull(first, std::false_type{});
  return children;
}

// Push for four springs at a time, from the parents PullSprings found (nothing moved them since).
void PhysicsWorld::PushSprings() {
  const auto n = static_cast<uint32_t>(links_.size());
  // As in PullSprings.
  auto push = [&](uint32_t first, auto full, const float* at) {
    const uint32_t count = decltype(full)::value ? 4 : n - first;
    Link* link = links_.data() + first;
    GameObject* o[4];
    Gather(link, count, o);
    SyncLanes& g = sync_[first / 4];
    const __m128 toX = _mm_loadu_ps(at), toY = _mm_loadu_ps(at + SpringSet::kWidth);
    const __m128 z =
        _mm_setr_ps(o[0]->localPosition_.z, o[1]->localPosition_.z, o[2]->localPosition_.z, o[3]->localPosition_.z);
    const __m128 px = _mm_load_ps(g.parentX), py = _mm_load_ps(g.parentY), pz = _mm_load_ps(g.parentZ);
    const __m128 sx = _mm_load_ps(g.scaleX), sy = _mm_load_ps(g.scaleY), has = _mm_load_ps(g.hasParent);
    const __m128 zero = _mm_setzero_ps();
    // x and y over a scale that is not zero (else +0), z back out of the parent's.
    __m128 x = _mm_and_ps(_mm_cmpneq_ps(sx, zero), _mm_div_ps(_mm_sub_ps(toX, px), sx));
    __m128 y = _mm_and_ps(_mm_cmpneq_ps(sy, zero), _mm_div_ps(_mm_sub_ps(toY, py), sy));
    __m128 w = _mm_sub_ps(_mm_add_ps(pz, z), pz);
    __m128 lastX = _mm_add_ps(px, _mm_mul_ps(x, sx)), lastY = _mm_add_ps(py, _mm_mul_ps(y, sy));
    __m128 lastZ = _mm_add_ps(pz, w);
    if (_mm_movemask_ps(has) != 0xF) {
      // Some lane has no parent: its world position is its local one.
      x = Select(has, x, toX), y = Select(has, y, toY), w = Select(has, w, z);
      lastX = Select(has, lastX, toX), lastY = Select(has, lastY, toY), lastZ = Select(has, lastZ, z);
    }
    _mm_store_ps(g.lastX, lastX);
    _mm_store_ps(g.lastY, lastY);
    _mm_store_ps(g.lastZ, lastZ);
    // A place that is not a number is never equal to itself: the next pass looks at it again.
    if (_mm_movemask_ps(_mm_or_ps(_mm_cmpunord_ps(lastX, lastY), _mm_cmpunord_ps(lastZ, lastZ))) & ((1 << count) - 1))
      g.passable = false;
    if (count == 4) {
      StoreLocal({&o[0]->localPosition_, &o[1]->localPosition_, &o[2]->localPosition_, &o[3]->localPosition_}, x, y, w);
    } else {
      alignas(16) float xs[4], ys[4], ws[4];
      _mm_store_ps(xs, x);
      _mm_store_ps(ys, y);
      _mm_store_ps(ws, w);
      for (uint32_t i = 0; i < count; ++i) o[i]->localPosition_ = {xs[i], ys[i], ws[i]};
    }
  };
  // The centres two groups of four at a time, as the spring set keeps them (eight lanes a group).
  static_assert(SpringSet::kWidth == 8);
  uint32_t first = 0;
  for (; first + 8 <= n; first += 8) {
    const float* at = springs_.centres(first);
    push(first, std::true_type{}, at);
    push(first + 4, std::true_type{}, at + 4);
  }
  if (first + 4 <= n) {
    push(first, std::true_type{}, springs_.centres(first));
    first += 4;
  }
  if (first < n) push(first, std::false_type{}, springs_.centres(first));
}
#else
bool PhysicsWorld::PullSprings(ParentFrame& frame) {
  bool children = false;
  for (uint32_t slot = 0; slot < links_.size(); ++slot) {
    const GameObject& o = *links_[slot].object;
    frame.For(o.parent());
    Rigidbody::Track track = TrackAt(slot);
    Pull(*links_[slot].body, o, track, frame);
    SetTrackAt(slot, track);
    children |= !o.children().empty();
  }
  return children;
}

void PhysicsWorld::PushSprings() {
  ParentFrame frame;
  for (uint32_t slot = 0; slot < links_.size(); ++slot) {
    GameObject& o = *links_[slot].object;
    frame.For(o.parent());
    Rigidbody::Track track = TrackAt(slot);
    Push(o, track, springs_.x(slot), springs_.y(slot), frame);
    SetTrackAt(slot, track);
  }
}
#endif

const std::vector<Rigidbody*>& PhysicsWorld::InOrder() {
  inOrder_.clear();
  for (const Link& l : links_) inOrder_.push_back(l.body);
  inOrder_.insert(inOrder_.end(), boxes_.begin(), boxes_.end());
  std::sort(inOrder_.begin(), inOrder_.end(),
            [](const Rigidbody* a, const Rigidbody* b) { return a->order_ < b->order_; });
  return inOrder_;
}

void PhysicsWorld::Step(float dt) {
  // Bring bodies in line with what the game did to their objects since the last step. Nothing
  // here moves an object, so a parent's frame holds for the whole pass and the order is free.
  ParentFrame frame;
  bool ordered = PullSprings(frame) || shared_;  // then the objects are written in the bodies' order
  if (!boxes_.empty()) {
    for (Rigidbody* r : boxes_) {
      const GameObject& o = r->gameObject();
      frame.For(o.parent());
      Pull(*r, o, r->track_, frame);
      if (!o.children().empty()) ordered = true;
    }
  }
  const float dtRatio = invDt0_ * dt;
  StepBox2D(dt);
  springs_.Step(dt, dtRatio);
  if (dt > 0.0f) invDt0_ = 1.0f / dt;
  unordered_ = !ordered;
  if (!ordered) {
    // No body's object holds another's and no object has two bodies: each write touches its own
    // object alone, so the frames found above still hold and the order is free again.
    PushSprings();
    if (!boxes_.empty()) {
      for (Rigidbody* r : boxes_) {
        auto* body = static_cast<b2Body*>(r->body_);
        GameObject& o = r->gameObject();
        frame.For(o.parent());
        Push(o, r->track_, body->GetPosition().x, body->GetPosition().y, frame);
      }
    }
    return;
  }
  // Writing an object with children moves the bodies under it: they are written after it as they
  // came. (The frame kept is the last body's parent, which no write to that body moves.)
  for (Rigidbody* r : InOrder()) {
    auto* body = static_cast<b2Body*>(r->body_);
    GameObject& o = r->gameObject();
    frame.For(o.parent());
    if (body) {
      Push(o, r->track_, body->GetPosition().x, body->GetPosition().y, frame);
    } else {
      Rigidbody::Track track = TrackAt(r->slot_);
      Push(o, track, springs_.x(r->slot_), springs_.y(r->slot_), frame);
      SetTrackAt(r->slot_, track);
    }
  }
}

void PhysicsWorld::StepBox2D(float dt) {
  // With the ground alone a step changes only Box2D's warm-start ratio, the same 1/dt each time:
  // once it has stepped, steps without bodies of its own can be left out.
  if (impl_->world.GetBodyCount() <= 1 && impl_->stepped && dt == impl_->steppedDt) return;
  impl_->world.Step(dt, 8, 3);
  impl_->stepped = true;
  impl_->steppedDt = dt;
}

void PhysicsWorld::SkipStep(float dt) {
  StepBox2D(dt);
  if (dt > 0.0f) invDt0_ = 1.0f / dt;
}

bool PhysicsWorld::anyAwake() const {
  // Asked every frame the clock might jump: the springs by their masks, the list only for Box2D's.
  if (springs_.anyAwake()) return true;
  for (auto* r : boxes_)
    if (static_cast<b2Body*>(r->body_)->IsAwake()) return true;
  return false;
}

void* PhysicsWorld::CreateTargetJoint(Rigidbody& r, Vec2 target) {
  b2MouseJointDef def;
  def.bodyA = impl_->ground;
  def.bodyB = static_cast<b2Body*>(r.body_);
  def.target = b2Vec2(target.x, target.y);
  def.maxForce = r.jointMaxForce * r.mass;
  b2LinearStiffness(def.stiffness, def.damping, r.jointFrequency, r.jointDamping, def.bodyA, def.bodyB);
  return impl_->world.CreateJoint(&def);
}

}  // namespace brisolia
