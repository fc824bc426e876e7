// The springs' lane pass eight at a time, built for AVX2 and POPCNT (this file alone), run only
// where the processor has them. The same IEEE operations lane by lane as the four-lane pass, no fused ones.
#include "platform/SpringLanes.h"

#if defined(__AVX2__) && defined(__POPCNT__)
#include <immintrin.h>
#endif

namespace brisolia {

#if defined(__AVX2__) && defined(__POPCNT__)
namespace {
struct Pack8 {
  using V = __m256;
  static constexpr int kLanes = 8;
  static V Load(const float* p) { return _mm256_loadu_ps(p); }
  static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
  static V Set1(float f) { return _mm256_set1_ps(f); }
  static V Zero() { return _mm256_setzero_ps(); }
  static V Add(V a, V b) { return _mm256_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
  static V Div(V a, V b) { return _mm256_div_ps(a, b); }
  static V Sqrt(V a) { return _mm256_sqrt_ps(a); }
  static V And(V a, V b) { return _mm256_and_ps(a, b); }
  static V Or(V a, V b) { return _mm256_or_ps(a, b); }
  static V AndNot(V a, V b) { return _mm256_andnot_ps(a, b); }  // b without a
  static V Xor(V a, V b) { return _mm256_xor_ps(a, b); }
  static V Select(V mask, V yes, V no) { return _mm256_blendv_ps(no, yes, mask); }  // by the sign bits
  // The predicates SSE's cmpneq, cmpeq, cmpgt and cmpge stand for.
  static V CmpNeq(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
  static V CmpEq(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
  static V CmpGt(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
  static V CmpGe(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GE_OS); }
  static V SameBits(V a, V b) {
    return _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_castps_si256(a), _mm256_castps_si256(b)));
  }
  static V NotNegativeBits(V a) {  // the sign bit clear
    return _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_castps_si256(a), _mm256_set1_epi32(-1)));
  }
  static int Mask(V a) { return _mm256_movemask_ps(a); }
  // On the sign bits, as Mask: a set in every lane of `lanes`, a set in some lane of them.
  static bool All(V a, V lanes, int) { return _mm256_testc_ps(a, lanes); }
  static bool Any(V a, V lanes, int) { return !_mm256_testz_ps(a, lanes); }
  static int Count(int mask) { return _mm_popcnt_u32(static_cast<unsigned>(mask)); }  // lanes in a mask
};
}  // namespace

size_t StepSpringLanesWide(float* lanes, size_t slots, const SpringLaneStep& k, uint32_t* handOver, size_t* handed) {
  return StepSpringLanes<Pack8>(lanes, slots, k, handOver, handed);
}

bool SpringLanesWideRun() {
  __builtin_cpu_init();  // may be asked before the constructors that would have done it ran
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
#else
size_t StepSpringLanesWide(float*, size_t, const SpringLaneStep&, uint32_t*, size_t*) { return 0; }
bool SpringLanesWideRun() { return false; }
#endif

}  // namespace brisolia
