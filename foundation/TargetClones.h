#pragma once

// ZINTOR_CLONES on a hot, self-contained loop function compiles it twice,
// for baseline x86-64 and for AVX2; the loader picks the one the processor
// runs, so the build stays portable while AVX2 machines get the wider
// vectors. Both give the same results (integer arithmetic only). Elsewhere,
// or with ZINTOR_NO_CLONES defined, it expands to nothing. GCC only: clang
// 14 names the dispatcher of a cloned function "<name>.ifunc", so callers
// in other files, which ask for the plain name, do not link.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__) && \
    defined(__has_attribute) && !defined(ZINTOR_NO_CLONES)
#if __has_attribute(target_clones)
#define ZINTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef ZINTOR_CLONES
#define ZINTOR_CLONES
#endif
