#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TRIGTEST_CLEAR_UPPER_VECTORS 1
#endif

namespace trigtest {

#ifdef TRIGTEST_CLEAR_UPPER_VECTORS
__attribute__((target("avx"))) inline void zeroUpperVectors() { _mm256_zeroupper(); }
#endif

// Qt's AVX fills can leave the upper vector halves dirty; plain SSE code that follows (the
// curve loop and its sines) then pays a transition penalty on every instruction, which made it
// over 20 times slower on a current Xeon. Clearing them once before such a loop avoids that.
inline void clearUpperVectorState() {
#ifdef TRIGTEST_CLEAR_UPPER_VECTORS
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx) zeroUpperVectors();
#endif
}

}  // namespace trigtest
