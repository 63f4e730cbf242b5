/*
 * Checks that routines filtering two channels at once give bit-identical results to running each
 * section on its own. The tests design the sections, copy them as references before processing,
 * then feed the same signal to both sides for many blocks. Filter state carries over from block to
 * block, so an error in saving it shows up in later output. The comparisons use exact equality,
 * which means that the paired code has to round at the same points as the single-section code.
 */
#include "dsp/filters/SectionPairs.h"

#include "dsp/filters/FilterDesigns.h"

#include <gtest/gtest.h>

namespace
{
TEST(SectionPairs, GivesExactlyWhatTwoSeparateSectionsGive)
{
    BiquadSection left, right;
    left.sampleRate = right.sampleRate = 96000.0f;
    designPeak(left, 2.5f, 65.0f, 0.7f);
    designHighShelf(right, -1.0f, 6000.0f, 0.46f, 0.46f);
    // Copied after the design and before the first block, so both sides start with the same
    // coefficients and the same history.
    BiquadSection refLeft = left, refRight = right;

    SampleBlock l, r, refL, refR;
    for (int b = 0; b < 50; ++b)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            // The periods 17 and 5 do not divide 32, so successive blocks start at different
            // points of the pattern: 32 % 17 = 15 and 32 % 5 = 2.
            l[i] = refL[i] = static_cast<float>((b * 32 + i) % 17) * 0.1f - 0.8f;
            r[i] = refR[i] = static_cast<float>((b * 32 + i) % 5) * -0.3f + 0.5f;
        }
        processBiquadPair(left, right, l, r);
        refLeft.processBlock(refL);
        refRight.processBlock(refR);
        for (int i = 0; i < kBlockSize; ++i)
        {
            ASSERT_EQ(l[i], refL[i]) << "block " << b << " sample " << i;
            ASSERT_EQ(r[i], refR[i]) << "block " << b << " sample " << i;
        }
    }
    // The history must also end up back in the sections, so that a caller can go on with either
    // the paired or the single routine.
    EXPECT_EQ(left.y1, refLeft.y1);
    EXPECT_EQ(right.x2, refRight.x2);
    EXPECT_EQ(right.y2, refRight.y2);
}
TEST(SectionPairs, DoublePrecisionPairGivesExactlyWhatTheSectionGives)
{
    BiquadSectionD left, right;
    left.setSampleRate(192000.0f);
    right.setSampleRate(192000.0f);
    left.designBilinear(1.0, 500.0, 1.6e5, 1.0, 400.0, 1.6e5);
    right.designBilinear(0.0, 0.0, 1.0e6, 1.0, 1500.0, 1.0e6);
    BiquadSectionD refLeft = left, refRight = right;

    SampleBlock l, r;
    double refL[kBlockSize], refR[kBlockSize];
    for (int b = 0; b < 20; ++b)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            l[i] = static_cast<float>((b * 32 + i) % 11) * 0.2f - 1.0f;
            r[i] = static_cast<float>((b * 32 + i) % 4) * 0.3f;
        }
        // The pair routine overwrites l and r in place, so the reference needs its own copy of the
        // input.
        SampleBlock inL = l, inR = r;
        processBiquadPair(left, right, l, r);
        refLeft.processDoubleFromFloat(refL, inL.data());
        refRight.processDoubleFromFloat(refR, inR.data());
        for (int i = 0; i < kBlockSize; ++i)
        {
            // The reference output is still in double precision. Rounding it to float must give
            // the very sample that the pair routine stored.
            ASSERT_EQ(l[i], static_cast<float>(refL[i]));
            ASSERT_EQ(r[i], static_cast<float>(refR[i]));
        }
    }
    EXPECT_EQ(left.y1, refLeft.y1);
    EXPECT_EQ(right.y2, refRight.y2);
}

TEST(SectionPairs, CascadedDoublePrecisionPairsGiveExactlyWhatTwoPassesGive)
{
    BiquadSectionD first[2], second[2];
    // All four rates are set before the designs below, since designBilinear is not given a rate.
    for (auto* s : {&first[0], &first[1], &second[0], &second[1]})
        s->setSampleRate(192000.0f);
    first[0].designBilinear(1.0, 500.0, 1.6e5, 1.0, 400.0, 1.6e5);
    first[1].designBilinear(0.0, 0.0, 1.0e6, 1.0, 1500.0, 1.0e6);
    second[0].designBilinear(1.0, 3000.0, 4.0e7, 1.0, 9000.0, 4.0e7);
    second[1].designBilinear(0.0, 1.0, 2000.0, 0.0, 1.0, 3000.0);
    BiquadSectionD refFirst[2] = {first[0], first[1]}, refSecond[2] = {second[0], second[1]};

    for (int b = 0; b < 20; ++b)
    {
        SampleBlock l, r, refL, refR;
        for (int i = 0; i < kBlockSize; ++i)
        {
            l[i] = refL[i] = static_cast<float>((b * 32 + i) % 11) * 0.2f - 1.0f;
            r[i] = refR[i] = static_cast<float>((b * 32 + i) % 4) * 0.3f;
        }
        processBiquadPairCascade(first[0], first[1], second[0], second[1], l, r);
        // The reference keeps its intermediate signal in the sample blocks between the two passes.
        // The cascade must round to sample precision at the same point, because carrying doubles
        // straight into the second stage could change the last bit.
        processBiquadPair(refFirst[0], refFirst[1], refL, refR);
        processBiquadPair(refSecond[0], refSecond[1], refL, refR);
        for (int i = 0; i < kBlockSize; ++i)
        {
            ASSERT_EQ(l[i], refL[i]) << "block " << b << " sample " << i;
            ASSERT_EQ(r[i], refR[i]) << "block " << b << " sample " << i;
        }
    }
    EXPECT_EQ(first[1].y2, refFirst[1].y2);
    // The second stage's x1 is the last output of the first stage, so this also compares the
    // signal handed over between the stages.
    EXPECT_EQ(second[0].x1, refSecond[0].x1);
}

TEST(SectionPairs, FirstOrderPairGivesExactlyWhatTwoSeparateSectionsGive)
{
    FirstOrderSection left, right;
    left.sampleRate = right.sampleRate = 48000.0f;
    designFirstOrderHighpass(left, 16.0f);
    designFirstOrderLowShelf(right, 90.0f, 0.3f);
    FirstOrderSection refLeft = left, refRight = right;

    SampleBlock l, r, refL, refR;
    for (int b = 0; b < 20; ++b)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            l[i] = refL[i] = static_cast<float>((b * 32 + i) % 13) * 0.1f - 0.6f;
            r[i] = refR[i] = static_cast<float>((b * 32 + i) % 3) * -0.4f;
        }
        // This routine takes raw sample pointers. The history is not compared afterwards, but a
        // wrong one would spoil the samples of the next block.
        processFirstOrderPair(left, right, l.data(), r.data());
        refLeft.processBlock(refL);
        refRight.processBlock(refR);
        for (int i = 0; i < kBlockSize; ++i)
        {
            ASSERT_EQ(l[i], refL[i]);
            ASSERT_EQ(r[i], refR[i]);
        }
    }
}

#if defined(__SSE2__) || defined(_M_X64)
// Runs three stages in series, a float biquad, a double biquad and a first-order section, with
// left and right side by side in one register. The lanes take each sample pair through all three
// stages before the next pair, while the references finish a whole block per stage. Both orders
// agree because a stage depends only on its own input and history.
TEST(SectionPairs, LanesOnInterleavedPairsGiveExactlyWhatTheSeparateSectionsGive)
{
    BiquadSection left, right;
    left.sampleRate = right.sampleRate = 96000.0f;
    designPeak(left, 2.5f, 65.0f, 0.7f);
    designHighShelf(right, -1.0f, 6000.0f, 0.46f, 0.46f);
    BiquadSectionD leftD, rightD;
    leftD.setSampleRate(192000.0f);
    rightD.setSampleRate(192000.0f);
    leftD.designBilinear(1.0, 500.0, 1.6e5, 1.0, 400.0, 1.6e5);
    rightD.designBilinear(0.0, 0.0, 1.0e6, 1.0, 1500.0, 1.0e6);
    FirstOrderSection leftF, rightF;
    leftF.sampleRate = rightF.sampleRate = 48000.0f;
    designFirstOrderHighpass(leftF, 16.0f);
    designFirstOrderLowShelf(rightF, 90.0f, 0.3f);
    BiquadSection refLeft = left, refRight = right;
    BiquadSectionD refLeftD = leftD, refRightD = rightD;
    FirstOrderSection refLeftF = leftF, refRightF = rightF;

    for (int b = 0; b < 20; ++b)
    {
        SampleBlock l, r, refL, refR;
        for (int i = 0; i < kBlockSize; ++i)
        {
            l[i] = refL[i] = static_cast<float>((b * 32 + i) % 17) * 0.1f - 0.8f;
            r[i] = refR[i] = static_cast<float>((b * 32 + i) % 5) * -0.3f + 0.5f;
        }
        // Left samples go to the even places and right samples to the odd ones, so sample 7 lands
        // at indices 14 and 15.
        alignas(16) float pairs[2 * kBlockSize];
        interleavePair(pairs, l.data(), r.data());
        ASSERT_EQ(pairs[2 * 7], l[7]);
        ASSERT_EQ(pairs[2 * 7 + 1], r[7]);
        // The lanes are built anew for each block and start from what the sections hold at that
        // moment.
        BiquadPairLanes<FloatPairLanes, BiquadSection> floatLanes(left, right);
        BiquadPairLanes<DoublePairLanes, BiquadSectionD> doubleLanes(leftD, rightD);
        FirstOrderPairLanes firstOrderLanes(leftF, rightF);
        for (int i = 0; i < 2 * kBlockSize; i += 2)
        {
            const __m128 y = floatLanes.step(FloatPairLanes::loadPair(pairs + i));
            // Widens to double for this stage and returns to float before the next one, matching
            // the references, which write each stage's result back to a float block.
            const __m128 z = DoublePairLanes::toSamples(doubleLanes.step(DoublePairLanes::fromSamples(y)));
            FloatPairLanes::storePair(pairs + i, firstOrderLanes.step(z));
        }
        // Writes the history back into the sections. Without this the lanes of the next block
        // would start from old state and the output would jump at the block boundary.
        floatLanes.store(left, right);
        doubleLanes.store(leftD, rightD);
        firstOrderLanes.store(leftF, rightF);
        deinterleavePair(l.data(), r.data(), pairs);

        // The references must run in the same stage order as the lanes, because each one filters
        // the previous stage's output in place.
        refLeft.processBlock(refL);
        refRight.processBlock(refR);
        refLeftD.processInPlace(refL.data());
        refRightD.processInPlace(refR.data());
        refLeftF.processBlock(refL);
        refRightF.processBlock(refR);
        for (int i = 0; i < kBlockSize; ++i)
        {
            ASSERT_EQ(l[i], refL[i]) << "block " << b << " sample " << i;
            ASSERT_EQ(r[i], refR[i]) << "block " << b << " sample " << i;
        }
    }
    // One state value from each of the three kinds of section confirms that its store call wrote
    // the history back.
    EXPECT_EQ(left.y1, refLeft.y1);
    EXPECT_EQ(rightD.y2, refRightD.y2);
    EXPECT_EQ(rightF.x1, refRightF.x1);
}
#endif
} // namespace
