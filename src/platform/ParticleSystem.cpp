#include "platform/ParticleSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace brisolia {

namespace {
// Particles use their own tiny generator: a burst must not shift the game's shared draws.
float Hash(unsigned& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / 16777216.f;
}
}  // namespace

void ParticleSystem::Play() {
  played_ = true;
  playedFrame_ = engine().frameCount();
  playedAt_ = engine().time();
  particles_.clear();
  pendingSteps_.clear();
  age_ = 0;
  longestLife_ = 0;
  // The particles themselves are made on the first look; how long the burst lasts is known now
  // (the same draws, without the angles' sines and cosines).
  origin_ = gameObject().position();
  seed_ = static_cast<unsigned>(origin_.x * 7919.f + origin_.y * 104729.f) ^ 0x9e3779b9u;
  unsigned state = seed_;
  for (int i = 0; i < count; ++i) {
    Hash(state);  // angle
    Hash(state);  // speed
    const float life = minLife + (maxLife - minLife) * Hash(state);
    Hash(state);  // spin
    longestLife_ = std::max(longestLife_, life);
  }
  unborn_ = count > 0;
  birth_ = {count, minSpeed, maxSpeed, minLife, maxLife, startSize};
  // Running, it would be stepped at every update pass from the next frame on, until its end
  // or until it stops running: that is what the log holds. Otherwise it is stepped.
  following_ = ageFromFrameLog && live() && isActiveAndEnabled();
  agedTo_ = playedFrame_;
  SetIdle(following_ || !live());
  if (following_ && !listed_) engine().FollowFrames(*this);
}

void ParticleSystem::CatchUp() const {
  if (!following_ || !live()) return;
  const unsigned long long upTo = engine().UpdatedThrough(*this);
  if (upTo <= agedTo_) return;
  // The steps Update would have taken, in order: the age first, the particles' steps queued.
  engine().frameLog().Each(agedTo_, upTo, [&](float dt, long frames) {
    long taken = 0;
    bool over = false;
    for (; taken < frames; ++taken) {
      age_ += dt;
      if (age_ >= longestLife_) {
        over = true;
        break;
      }
    }
    if (over) {
      particles_.clear();
      pendingSteps_.clear();
      unborn_ = false;
      return false;
    }
    if (!pendingSteps_.empty() && std::bit_cast<uint32_t>(pendingSteps_.back().dt) == std::bit_cast<uint32_t>(dt))
      pendingSteps_.back().count += static_cast<int>(taken);
    else pendingSteps_.push_back({dt, static_cast<int>(taken)});
    return true;
  });
  agedTo_ = upTo;
}

void ParticleSystem::OnDisable() {
  // It stops being stepped here: aged up to now, it is stepped from the list from here on.
  if (!following_) return;
  CatchUp();
  following_ = false;
  SetIdle(!live());
}

void ParticleSystem::Emit() const {
  unborn_ = false;
  const Birth& b = birth_;  // the settings as they were at Play
  particles_.reserve(static_cast<size_t>(b.count));
  unsigned state = seed_;
  for (int i = 0; i < b.count; ++i) {
    float angle = (static_cast<float>(i) + Hash(state) * 0.8f) / b.count * 6.2831853f;
    float speed = b.minSpeed + (b.maxSpeed - b.minSpeed) * Hash(state);
    Particle p;
    p.position = {origin_.x, origin_.y};
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed + 2.f};
    p.life = b.minLife + (b.maxLife - b.minLife) * Hash(state);
    p.spin = (Hash(state) - 0.5f) * 720.f;
    p.size = b.startSize;
    particles_.push_back(p);
  }
}

double ParticleSystem::QuietUntil(double now) const {
  CatchUp();
  return live() ? now : std::numeric_limits<double>::infinity();
}

void ParticleSystem::Update(float dt) {
  // Played earlier in this frame: it steps from the next one, as a burst made now would.
  if (!live() || playedFrame_ == engine().frameCount()) return;
  age_ += dt;
  if (age_ >= longestLife_) {
    particles_.clear();
    pendingSteps_.clear();
    unborn_ = false;
    SetIdle(true);
    return;
  }
  // Frames mostly last alike: a run of equal steps is one entry.
  if (!pendingSteps_.empty() && std::bit_cast<uint32_t>(pendingSteps_.back().dt) == std::bit_cast<uint32_t>(dt))
    ++pendingSteps_.back().count;
  else pendingSteps_.push_back({dt, 1});
}

bool ParticleSystem::SurelyInFlight() const {
  if (!following_ || !live()) return false;
  // The age is at most the time gone by since Play, give or take the floats' rounding of each
  // frame's step and sum: well short of the longest life, the burst is still in flight.
  const double elapsed = engine().time() - playedAt_;
  const double frames = static_cast<double>(engine().frameCount() - playedFrame_);
  const double slack = 1e-4 + (frames * longestLife_ + elapsed) * 2.4e-7;
  return elapsed + slack < longestLife_;
}

bool ParticleSystem::isStopped() const {
  // A look that only asks whether it is over need not age it yet: the next look does.
  if (SurelyInFlight()) return false;
  CatchUp();
  return played_ && !live();
}

bool ParticleSystem::isPlaying() const {
  if (SurelyInFlight()) return true;
  CatchUp();
  return played_ && live();
}

const std::vector<ParticleSystem::Particle>& ParticleSystem::particles() const {
  CatchUp();
  Settle();
  return particles_;
}

void ParticleSystem::Settle() const {
  if (unborn_) Emit();
  for (const auto& [dt, count] : pendingSteps_)
    for (int i = 0; i < count; ++i) {
      for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y += gravity * dt;
        p.velocity = p.velocity * (1.f - 1.5f * dt);
        p.position = p.position + p.velocity * dt;
        p.rotation += p.spin * dt;
        float t = std::min(1.f, p.age / p.life);
        p.size = startSize + (endSize - startSize) * t;
      }
      std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    }
  pendingSteps_.clear();
}

}  // namespace brisolia
