#pragma once

#include "dsp/blocks/SampleBlock.h"

/** Twelve SampleBlocks built together in one allocation: the blocks a host-side
    wrapper hands to its model (outputs 0 to 7, inputs 8 to 11). Each block's
    data is 16-byte aligned inside its own storage. */
struct SampleBlockSet
{
    static constexpr int kBlockCount = 12;
    static constexpr int kFirstOutput = 0;
    static constexpr int kOutputCount = 8;
    static constexpr int kFirstInput = 8;
    static constexpr int kInputCount = 4;

    SampleBlock blocks[kBlockCount];

    SampleBlock* outputs() noexcept { return blocks + kFirstOutput; }
    SampleBlock* inputs() noexcept { return blocks + kFirstInput; }
};
