#pragma once

#include <atomic>

/** Which form the DSP kernels that have two run.

    Such a kernel is compiled twice from one body: once for the baseline
    (SSE2) and once for AVX2 with FMA. Both forms compute the same operations
    in the same order; the compiler contracts nothing on its own, and only the
    multiply-adds a body writes as mulAdd are fused in the AVX2 form (those of
    loop-carried recursions, whose latency a fused multiply-add shortens), so
    the forms differ in the last bits of those alone. The AVX2 form runs when
    the processor has AVX2 and FMA, chosen once at start-up. */
namespace instruction_set
{
/** Whether the processor runs AVX2 code with FMA. */
bool hasAvx2() noexcept;

namespace detail
{
extern std::atomic<bool> useAvx2;
}

inline bool usesAvx2() noexcept
{
    return detail::useAvx2.load(std::memory_order_relaxed);
}

/** Lets the kernels run their AVX2 form (only when the processor has AVX2) or the baseline; for
    comparing both. */
void setUseAvx2(bool use) noexcept;
} // namespace instruction_set

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VANTOR_HAS_AVX2_FORMS 1
/** Marks the AVX2 form of a kernel, which calls the kernel's body: every call in it is inlined
    where the compiler can, so the body and what it calls are compiled for AVX2 and FMA. */
#define VANTOR_AVX2_FORM __attribute__((target("avx2,fma"), flatten))
#else
#define VANTOR_HAS_AVX2_FORMS 0
#define VANTOR_AVX2_FORM
#endif

namespace instruction_set
{
/** a * b + c, fused in a body's AVX2 form (Fused) and rounded twice in its baseline. */
template <bool Fused> inline float mulAdd(float a, float b, float c) noexcept
{
    if constexpr (Fused)
        return __builtin_fmaf(a, b, c);
    else
        return a * b + c;
}
} // namespace instruction_set
