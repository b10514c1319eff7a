// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

// The hot loops of the picture code are written once with GCC vector types; on x86-64 each is
// built for AVX-512, AVX2 and the baseline, the loader picking the best one the processor has.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define KOB_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define KOB_CLONES
#endif

// Helpers of a cloned loop are inlined into it, so that each clone builds them for its own ISA.
#define KOB_INLINE inline __attribute__((always_inline))
