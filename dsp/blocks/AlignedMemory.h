#pragma once

#include <cstddef>

/** 16-byte aligned allocation for sample storage.

    The raw allocation address is kept in the 8 bytes just before the returned pointer, so
    alignedFree needs no size. Contents are not initialised. Call when building or destroying DSP
    objects, not while processing (these go to the C allocator).
*/
void* alignedMalloc(size_t bytes) noexcept;

/** Frees a pointer returned by alignedMalloc; nullptr is ignored. */
void alignedFree(void* pointer) noexcept;
