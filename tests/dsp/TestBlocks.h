#pragma once

#include "dsp/SampleBlock.h"

inline SampleBlock constantBlock(float value)
{
    SampleBlock block;
    block.fill(SampleBlock::kFillOnes);
    block *= value;
    return block;
}
