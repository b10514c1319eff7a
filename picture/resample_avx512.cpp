// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/resample_sets.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics start from a self-initialised "undefined" vector, which its own
// -Wuninitialized and -Wmaybe-uninitialized report wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

namespace kob {

// The vector kernels evaluate the same formula: the integer sums of taps are exact in 32-bit
// lanes, and every double product and sum is the one CubicSample makes, in the same order
// (this file is built with -ffp-contract=off, so nothing is fused).
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512dq")
namespace avx512 {

#include "picture/resample_formula_512.inc"

#include "picture/resample_passes.inc"

}  // namespace avx512
#pragma GCC pop_options

}  // namespace kob

#endif
