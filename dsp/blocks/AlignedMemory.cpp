#include "dsp/blocks/AlignedMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
constexpr size_t kAlignment = 16;
constexpr size_t kOverhead = 24;
} // namespace

void* alignedMalloc(size_t bytes) noexcept
{
    if (bytes > std::numeric_limits<size_t>::max() - kOverhead)
        return nullptr;

    void* raw = std::malloc(bytes + kOverhead);

    if (raw == nullptr)
        return nullptr;

    // ((raw + 8) rounded down to 16) + 16 lies in [raw + 9, raw + 24], leaving room for the
    // stored address below it and for the block above it.
    const auto address = (reinterpret_cast<uintptr_t>(raw) + 8) / kAlignment * kAlignment + kAlignment;
    auto* aligned = reinterpret_cast<unsigned char*>(address);
    std::memcpy(aligned - sizeof(void*), &raw, sizeof(void*));
    return aligned;
}

void alignedFree(void* pointer) noexcept
{
    if (pointer == nullptr)
        return;

    void* raw = nullptr;
    std::memcpy(&raw, static_cast<unsigned char*>(pointer) - sizeof(void*), sizeof(void*));
    std::free(raw);
}
