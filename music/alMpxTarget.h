#pragma once

// Hot loops are also built for AVX2 and picked at load time, except under ThreadSanitizer, whose
// runtime is not up yet when the loader runs the pickers.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#if defined(__has_feature)
#if !__has_feature(thread_sanitizer)
#define AL_MPX_CLONES 1
#endif
#else
#define AL_MPX_CLONES 1
#endif
#endif

#if defined(AL_MPX_CLONES)
#define AL_MPX_HOT __attribute__((target_clones("avx2", "default")))
#else
#define AL_MPX_HOT
#endif
