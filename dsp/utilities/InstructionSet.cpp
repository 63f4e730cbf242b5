#include "dsp/utilities/InstructionSet.h"

namespace instruction_set
{
bool hasAvx2() noexcept
{
#if VANTOR_HAS_AVX2_FORMS
    __builtin_cpu_init(); // may run before the processor model is read for the whole process
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

namespace detail
{
std::atomic<bool> useAvx2{hasAvx2()};
}

void setUseAvx2(bool use) noexcept
{
    detail::useAvx2.store(use && hasAvx2(), std::memory_order_relaxed);
}
} // namespace instruction_set
