// The set-up every vector path of the engine shares: the x86 intrinsics, and a pair of macros
// that compile a region of a file for one instruction set, so that a path chosen at run time
// can live beside the baseline code of the same file.
//
// Between TESSARAN_TARGET_BEGIN("avx2,fma") and TESSARAN_TARGET_END() every function, members
// and helpers included, is compiled for that instruction set (GCC's target pragma; clang ignores
// it, so there an attribute region does the same). Call such code only after
// KernelPathAvailable has said the processor has the instruction set.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TESSARAN_VECTOR_X86 1
#endif

// The steps of a vector loop that must be inlined into it, so that their constants are made once
// per loop rather than once per step.
#define TESSARAN_ALWAYS_INLINE inline __attribute__((always_inline))

#define TESSARAN_TARGET_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define TESSARAN_TARGET_BEGIN(isa)                                                                 \
    TESSARAN_TARGET_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define TESSARAN_TARGET_END() TESSARAN_TARGET_PRAGMA(clang attribute pop)
#else
#define TESSARAN_TARGET_BEGIN(isa)                                                                 \
    TESSARAN_TARGET_PRAGMA(GCC push_options) TESSARAN_TARGET_PRAGMA(GCC target(isa))
#define TESSARAN_TARGET_END() TESSARAN_TARGET_PRAGMA(GCC pop_options)
#endif
