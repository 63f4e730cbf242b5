/*
 * Holds one block from alignedMalloc under a single owner: allocate obtains it, moves pass pointer
 * and count together, and the destructor frees it. An empty buffer is a null pointer with size 0.
 */
#pragma once

#include "dsp/blocks/AlignedMemory.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

/** An owned, zeroed, 16-byte aligned array of floats for the DSP objects that
    size their storage when configured. Allocation throws std::bad_alloc;
    nothing here runs on a processing path. */
class AlignedFloatBuffer
{
public:
    AlignedFloatBuffer() = default;
    explicit AlignedFloatBuffer(std::size_t count) { allocate(count); }
    ~AlignedFloatBuffer() { alignedFree(data_); }

    AlignedFloatBuffer(const AlignedFloatBuffer&) = delete;
    AlignedFloatBuffer& operator=(const AlignedFloatBuffer&) = delete;
    AlignedFloatBuffer(AlignedFloatBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
    {
    }
    AlignedFloatBuffer& operator=(AlignedFloatBuffer&& other) noexcept
    {
        /* The other buffer leaves with this one's old block and frees it later; moving onto itself
           changes nothing. */
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }

    /** Replaces the contents by count zeros. */
    void allocate(std::size_t count)
    {
        /* The new block is complete before the old one is freed, so a throw leaves the buffer as
           it was. Success invalidates earlier data() pointers, even for an equal count. */
        float* fresh = nullptr;
        if (count > 0)
        {
            fresh = static_cast<float*>(alignedMalloc(sizeof(float) * count));
            if (fresh == nullptr)
                throw std::bad_alloc();
            std::memset(fresh, 0, sizeof(float) * count);
        }
        alignedFree(data_);
        data_ = fresh;
        size_ = count;
    }

    void clear() noexcept
    {
        /* memset must not be given a null pointer, even for zero bytes. */
        if (data_ != nullptr)
            std::memset(data_, 0, sizeof(float) * size_);
    }

    float* data() noexcept { return data_; }
    const float* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    /* The index is unchecked and must be below size(). */
    float& operator[](std::size_t i) noexcept { return data_[i]; }
    float operator[](std::size_t i) const noexcept { return data_[i]; }

private:
    float* data_ = nullptr;
    std::size_t size_ = 0;
};
