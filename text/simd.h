// Which vector instructions the fast paths use. Each fast path has one vector
// tier and the scalar code it falls back to; a build configured with
// -DTARNWICK_SIMD=OFF defines TARNWICK_SCALAR_ONLY and compiles the scalar
// code alone, so that it is built and run by the whole suite.
//
// TARNWICK_SSE2: SSE2, which every x86-64 processor has, used without a
// check: sixteen bytes or eight characters at a time in the line scan of
// platform/files.cpp, the finders, runs and tabs of text/strings.cpp, the
// one-byte replacement in text/text.cpp, cells in text/cells.cpp, listed
// lines in selection/listing.cpp, mask matches in selection/mask.cpp, ENC
// and DEC in operations/scramble.cpp, and the shared ends and short copies
// of changed texts in state/undo.cpp.
// TARNWICK_SSSE3: SSSE3 byte shuffles (UTF-8 decoding and encoding), compiled
// into every x86-64 build and used only where the processor has them
// (TARNWICK_HAS_SSSE3()); elsewhere the scalar code runs.
// TARNWICK_AVX2: thirty-two bytes at a time in the same decoding and
// encoding, and in the expansion of tabs of two-byte texts, where the
// processor has AVX2 (TARNWICK_HAS_AVX2()); the SSSE3 or SSE2 tier goes on
// from where it stops and takes the ends of lines.
#pragma once

#if !defined(TARNWICK_SCALAR_ONLY) && defined(__SSE2__)
#define TARNWICK_SSE2 1
#include <emmintrin.h>
#endif

#if defined(TARNWICK_SSE2) && defined(__x86_64__) && defined(__GNUC__)
#define TARNWICK_SSSE3 1
#include <tmmintrin.h>
#define TARNWICK_HAS_SSSE3() __builtin_cpu_supports("ssse3")
#define TARNWICK_AVX2 1
#include <immintrin.h>
#define TARNWICK_HAS_AVX2() __builtin_cpu_supports("avx2")
#endif
