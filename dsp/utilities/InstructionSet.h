#pragma once

#include <atomic>

/** Which form the DSP kernels that have two run.

    Such a kernel is compiled twice from one body: once for the baseline
    (SSE2) and once for AVX2 without fused multiply-add, so both forms compute
    the same operations in the same order and give the same results, bit for
    bit. The AVX2 form runs when the processor has AVX2, chosen once at
    start-up. */
namespace instruction_set
{
/** Whether the processor runs AVX2 code. */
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
    where the compiler can, so the body and what it calls are compiled for AVX2. */
#define VANTOR_AVX2_FORM __attribute__((target("avx2"), flatten))
#else
#define VANTOR_HAS_AVX2_FORMS 0
#define VANTOR_AVX2_FORM
#endif
