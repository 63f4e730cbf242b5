/*
 * Builds a block holding one value throughout, by scaling ones.
 */
#pragma once

#include "dsp/blocks/SampleBlock.h"

inline SampleBlock constantBlock(float value)
{
    SampleBlock block;
    block.fill(SampleBlock::kFillOnes);
    block *= value;
    return block;
}
