#pragma once

// Some effect loops are compiled twice: once for the baseline instruction set and once
// for processors with AVX2, the form chosen at run time. Both forms do the same
// arithmetic lane by lane (no fused multiply-adds), so their results are identical; the
// wide one only does more lanes per instruction.

#if defined(__x86_64__) && defined(__GNUC__)
#define SKINTHUNDER_WIDE_FORM 1
#define SKINTHUNDER_TARGET_WIDE __attribute__((target("avx2")))
#else
#define SKINTHUNDER_TARGET_WIDE
#endif

namespace skinthunder::effectmath {

// True when the processor runs the wide forms.
inline bool wideFormAvailable() {
#if defined(SKINTHUNDER_WIDE_FORM)
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

}  // namespace skinthunder::effectmath
