#pragma once

#include "dsp/blocks/SampleBlock.h"

#include <gtest/gtest.h>

/** Feeds two blocks of `signal` (2 * kBlockSize samples) through two sections that copy `whole`'s
    settings, one in place and one from a separate input block, and checks that every output equals
    what `whole` gives sample by sample. `outOfPlace` is left with its history for the caller to
    compare with `whole`'s. */
template <typename Section>
void expectBlocksMatchSampleBySample(Section& whole, const float* signal, Section& outOfPlace)
{
    Section inPlace;
    inPlace.copySettings(whole);
    outOfPlace.copySettings(whole);

    for (int block = 0; block < 2; ++block)
    {
        SampleBlock a, in, out;
        blockCopyFrom(a, signal + block * kBlockSize);
        blockCopy(in, a);
        inPlace.processBlock(a);
        outOfPlace.process(out, in);
        for (int i = 0; i < kBlockSize; ++i)
        {
            const float expected = whole.processSample(signal[block * kBlockSize + i]);
            ASSERT_EQ(a[i], expected) << "block " << block << " sample " << i;
            ASSERT_EQ(out[i], expected) << "block " << block << " sample " << i;
        }
    }
}
