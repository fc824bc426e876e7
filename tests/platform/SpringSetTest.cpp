// The lane passes (four lanes, and eight where the processor has AVX2) must leave every spring with
// the bits StepOne (Box2D's arithmetic for one body) gives it: through gem-like lives, and on odd
// states where a pass hands over to StepOne.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/SpringSet.h"

namespace brisolia {
namespace {

using Spring = SpringSet::Spring;

std::array<uint32_t, 20> Bits(const Spring& s) {
  auto b = [](float f) { return std::bit_cast<uint32_t>(f); };
  return {b(s.cx),      b(s.cy),        b(s.vx),       b(s.vy),        b(s.w),       b(s.a),       b(s.mass),
          b(s.invMass), b(s.sleepTime), s.awake,       s.joint,        b(s.targetX), b(s.targetY), b(s.anchorX),
          b(s.anchorY), b(s.impulseX),  b(s.impulseY), b(s.stiffness), b(s.damping), b(s.maxForce)};
}

std::string Describe(const Spring& s) {
  std::ostringstream out;
  out.precision(9);
  out << "c (" << s.cx << ", " << s.cy << ") v (" << s.vx << ", " << s.vy << ") w " << s.w << " a " << s.a
      << " impulse (" << s.impulseX << ", " << s.impulseY << ") sleep " << s.sleepTime
      << (s.awake ? " awake" : " asleep") << " target (" << s.targetX << ", " << s.targetY << ")";
  return out.str();
}

/// A gem's joint as Rigidbody makes it: the anchor where the target was, the joint's constants from
/// a 4.5 Hz spring damped at 0.72 of critical.
Spring Gem(float x, float from, float targetY, float mass = 1) {
  Spring s;
  s.cx = x;
  s.cy = from;
  s.mass = mass;
  s.invMass = 1.0f / mass;
  s.joint = true;
  s.targetX = x;
  s.targetY = targetY;
  s.anchorX = 0;
  s.anchorY = 0;
  s.maxForce = 4000 * mass;
  const float omega = 2.0f * 3.14159265359f * 4.5f;
  s.stiffness = mass * omega * omega;
  s.damping = 2.0f * mass * 0.72f * omega;
  return s;
}

/// Each case once with the four-lane pass and once with the eight-lane one.
class SpringSetTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !SpringSet::wideAvailable()) GTEST_SKIP() << "no AVX2 here";
  }
  /// A set stepped by the pass under test.
  SpringSet Set() const {
    SpringSet set;
    set.UseWide(GetParam());
    return set;
  }
};

TEST_P(SpringSetTest, LanesGiveStepOnesBitsThroughGemLikeLives) {
  std::mt19937 random(16);
  std::uniform_int_distribution<int> percent(0, 999), column(0, 7), row(0, 8);
  auto cellY = [](int y) { return -3.6f + 0.9f * static_cast<float>(y); };
  SpringSet set = Set();
  ASSERT_EQ(set.wide(), GetParam());
  // Slots move when springs leave, so each one is followed by its own number.
  std::vector<std::unique_ptr<uint32_t>> slots;
  std::vector<Spring> mirror;
  auto spawn = [&] {
    const int x = column(random), y = row(random);
    Spring s = Gem(-3.15f + 0.9f * static_cast<float>(x), cellY(9 + row(random)), cellY(y), x == 3 ? 2.5f : 1.0f);
    slots.push_back(std::make_unique<uint32_t>());
    set.Add(s, slots.back().get());
    mirror.push_back(s);
  };
  for (int i = 0; i < 61; ++i) spawn();

  size_t steps = 0, asleep = 0;
  float dtRatio = 0;  // the first step of a world starts cold
  for (int step = 0; step < 2500; ++step) {
    for (size_t i = 0; i < mirror.size(); ++i) {
      const int roll = percent(random);
      if (roll < 15) {
        // Falls on: a new target lower down, woken.
        Spring s = set.Get(*slots[i]);
        s.targetY = cellY(row(random));
        s.awake = true;
        s.sleepTime = 0;
        set.Put(*slots[i], s);
        mirror[i].targetY = s.targetY;
        mirror[i].awake = true;
        mirror[i].sleepTime = 0;
      } else if (roll < 20) {
        // Dropped in from above the board.
        const float y = cellY(9 + row(random));
        set.Teleport(*slots[i], mirror[i].cx, y);
        mirror[i].cy = y;
        mirror[i].a = 0;
      } else if (roll < 24) {
        // Blasted: it leaves and a new one comes.
        set.Remove(*slots[i]);
        slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
        mirror.erase(mirror.begin() + static_cast<std::ptrdiff_t>(i));
        spawn();
        --i;
      }
    }
    set.Step(0.02f, dtRatio);
    dtRatio = 50.0f * 0.02f;
    for (size_t i = 0; i < mirror.size(); ++i) {
      const Spring before = mirror[i];
      SpringSet::StepOne(mirror[i], 0.02f, step == 0 ? 0.0f : dtRatio);
      const Spring ours = set.Get(*slots[i]);
      ASSERT_EQ(Bits(ours), Bits(mirror[i])) << "spring " << i << " at step " << step << " from " << Describe(before)
                                             << "\n lanes: " << Describe(ours) << "\n StepOne: " << Describe(mirror[i]);
      if (before.awake) ++steps;
      if (!ours.awake) ++asleep;
    }
  }
  EXPECT_GT(set.laneSteps(), steps * 9 / 10);  // nearly every step went through the lanes
  EXPECT_GT(asleep, 10000u);                   // and the run went through sleep and waking
}

TEST_P(SpringSetTest, OddStatesGiveStepOnesBits) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::denorm_min(), huge = std::numeric_limits<float>::max();
  // Values each field is drawn from: ordinary ones most of the time, the edges now and then.
  const std::vector<float> odd = {0.0f, -0.0f, tiny,   -tiny, 1e-30f, 1.0f, -1.0f,
                                  3.5f, 1e20f, -1e20f, huge,  inf,    -inf, nan};
  std::mt19937 random(5);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<size_t> pick(0, odd.size() - 1);
  std::uniform_real_distribution<float> near(-0.05f, 0.05f), far(-40.f, 40.f);
  auto value = [&](float ordinary) {
    const int roll = percent(random);
    return roll < 4 ? odd[pick(random)] : ordinary;
  };
  struct Case {
    float h, dtRatio;
  };
  const Case cases[] = {{0.02f, 1.0f},  {0.02f, 0.0f}, {0.02f, 0.5f}, {0.0f, 1.0f}, {1e-30f, 1.0f}, {5.0f, 1.0f},
                        {-0.02f, 1.0f}, {0.02f, inf},  {0.02f, nan},  {inf, 1.0f},  {nan, 1.0f}};
  for (const Case& c : cases) {
    SpringSet set = Set();
    std::vector<uint32_t> slots(4001);
    std::vector<Spring> mirror;
    for (auto& slot : slots) {
      Spring s = Gem(far(random), far(random), far(random), percent(random) < 90 ? 1.0f : 0.25f);
      // Near its target or far from it, with a joint strong or weak enough to be clamped.
      if (percent(random) < 60) s.cy = s.targetY + near(random), s.cx = s.targetX + near(random) * 0.01f;
      if (percent(random) < 20) s.maxForce = 0.5f;
      if (percent(random) < 5) s.anchorX = near(random), s.anchorY = near(random);
      s.cx = value(s.cx), s.cy = value(s.cy), s.vx = value(near(random)), s.vy = value(far(random));
      s.impulseX = value(near(random)), s.impulseY = value(near(random) * 100);
      s.w = percent(random) < 3 ? odd[pick(random)] : 0.0f;
      s.a = percent(random) < 3 ? odd[pick(random)] : 0.0f;
      s.sleepTime = percent(random) < 10 ? 0.48f : value(0.0f);
      s.targetX = value(s.targetX), s.targetY = value(s.targetY), s.anchorX = value(s.anchorX);
      s.anchorY = value(s.anchorY);
      s.mass = value(s.mass), s.invMass = value(s.invMass), s.stiffness = value(s.stiffness);
      s.damping = value(s.damping), s.maxForce = value(s.maxForce);
      if (percent(random) < 10) {
        // Signed zeros and the smallest floats everywhere: where a sign of zero shows.
        std::uniform_int_distribution<size_t> zeros(0, 3);
        for (float* f :
             {&s.cx, &s.cy, &s.vx, &s.vy, &s.impulseX, &s.impulseY, &s.targetX, &s.targetY, &s.anchorX, &s.anchorY})
          *f = odd[zeros(random)];
      }
      s.awake = percent(random) < 95;
      s.joint = percent(random) < 97;
      set.Add(s, &slot);
      mirror.push_back(s);
    }
    for (int step = 0; step < 3; ++step) {
      set.Step(c.h, c.dtRatio);
      for (size_t i = 0; i < mirror.size(); ++i) {
        const Spring before = mirror[i];
        SpringSet::StepOne(mirror[i], c.h, c.dtRatio);
        const Spring ours = set.Get(slots[i]);
        ASSERT_EQ(Bits(ours), Bits(mirror[i]))
            << "h " << c.h << " ratio " << c.dtRatio << " spring " << i << " step " << step << " from "
            << Describe(before) << "\n lanes: " << Describe(ours) << "\n StepOne: " << Describe(mirror[i]);
      }
    }
    if (std::isfinite(c.h) && std::isfinite(c.dtRatio)) {
      EXPECT_GT(set.laneSteps(), 6000u) << "h " << c.h << " ratio " << c.dtRatio;
    }
  }
}

TEST_P(SpringSetTest, UprightSpringsWithOddConstantsGiveStepOnesBits) {
  // Springs with nothing across (x on its target, no speed or impulse across), the ones the
  // pass works in the y lane alone, each with one odd constant or sign of zero.
  const float masses[] = {1.0f, 0.25f, -1.0f};
  const float maxForces[] = {4000.0f, 0.5f, -0.5f, -4000.0f};
  const float anchors[] = {0.0f, -0.0f, 1e-3f, -1e-3f};
  const float speeds[] = {0.0f, -0.0f, -3.0f, 40.0f};
  const float offsets[] = {0.0f, 0.5f, -2.0f, 30.0f};
  const float columns[] = {0.0f, -0.0f, 1.5f};
  const float impulses[] = {0.0f, -0.0f, -0.01f};
  SpringSet set = Set();
  std::vector<Spring> mirror;
  for (float mass : masses)
    for (float maxForce : maxForces)
      for (float ax : anchors)
        for (float ay : anchors)
          for (float vy : speeds)
            for (float dy : offsets)
              for (float x : columns)
                for (float impulse : impulses) {
                  Spring s = Gem(x, 2.0f + dy, 2.0f, mass);
                  s.impulseY = impulse;
                  s.maxForce = maxForce;
                  s.anchorX = ax;
                  s.anchorY = ay;
                  s.vy = vy;
                  mirror.push_back(s);
                }
  std::vector<uint32_t> slots(mirror.size());
  for (size_t i = 0; i < mirror.size(); ++i) set.Add(mirror[i], &slots[i]);
  for (int step = 0; step < 40; ++step) {
    const float dtRatio = step == 0 ? 0.0f : 1.0f;
    set.Step(0.02f, dtRatio);
    for (size_t i = 0; i < mirror.size(); ++i) {
      const Spring before = mirror[i];
      SpringSet::StepOne(mirror[i], 0.02f, dtRatio);
      const Spring ours = set.Get(slots[i]);
      ASSERT_EQ(Bits(ours), Bits(mirror[i])) << "spring " << i << " step " << step << " from " << Describe(before)
                                             << "\n lanes: " << Describe(ours) << "\n StepOne: " << Describe(mirror[i]);
    }
  }
  EXPECT_GT(set.laneSteps(), mirror.size() * 20);
}

INSTANTIATE_TEST_SUITE_P(Widths, SpringSetTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Eight" : "Four"; });

}  // namespace
}  // namespace brisolia
