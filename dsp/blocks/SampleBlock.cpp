/*
 * Gives each block an aligned window into its own storage and fills or inspects the samples there.
 * The constructors set the data pointer but leave a default-built block's samples unset until
 * something writes them.
 */
#include "dsp/blocks/SampleBlock.h"

#include <cstdint>

namespace
{

float* alignedDataOf(float* storage) noexcept
{
    // The shift is 4 to 16 bytes, at most the four spare floats: an address ending in 4 moves up
    // by 12 bytes.
    const auto address = reinterpret_cast<std::uintptr_t>(storage) + 16u;
    return reinterpret_cast<float*>(address & ~static_cast<std::uintptr_t>(15u));
}

SampleBlock makeDenormalNoiseBlock() noexcept
{
    SampleBlock block;
    block.fill(SampleBlock::kFillNoise);
    block *= 1e-10f;
    return block;
}

} // namespace

std::uint32_t noiseSeed = 1;

const SampleBlock denormalNoiseBlock = makeDenormalNoiseBlock();

SampleBlock::SampleBlock() noexcept : data_(alignedDataOf(storage_)) {}

SampleBlock::SampleBlock(const SampleBlock& other) noexcept : data_(alignedDataOf(storage_))
{
    // Only samples are copied, since a copied pointer would refer to the other object's storage.
    blockCopy(*this, other);
}

SampleBlock& SampleBlock::operator=(const SampleBlock& other) noexcept
{
    blockCopy(*this, other);
    return *this;
}

void SampleBlock::fill(int kind) noexcept
{
    if (kind == kFillOnes)
    {
        for (int i = 0; i < kBlockSize; ++i)
            data_[i] = 1.0f;
    }
    else if (kind == kFillNoise)
    {
        constexpr float kScale = 1.0f / 536870912.0f; // 2^-29
        std::uint32_t seed = noiseSeed;
        for (int i = 0; i < kBlockSize; ++i)
        {
            seed = seed * 1103515245u + 12345u;
            // The low 30 bits scaled by 2^-29 span 0 to 2, and subtracting 1 centres them.
            data_[i] = static_cast<float>(seed & 0x3FFFFFFFu) * kScale - 1.0f;
        }
        noiseSeed = seed;
    }
    else
    {
        for (int i = 0; i < kBlockSize; ++i)
            data_[i] = 0.0f;
    }
}

bool SampleBlock::hasDenormal() const noexcept
{
    for (int i = 0; i < kBlockSize; ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, data_ + i, sizeof(bits));
        // Masking off the sign keeps negative zero from counting as subnormal.
        if ((bits & 0x7FFFFFFFu) != 0 && (bits & 0x7F800000u) == 0)
            return true;
    }
    return false;
}
