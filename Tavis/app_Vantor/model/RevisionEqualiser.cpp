/*
 * Runs each channel through two sections in cascade, designed for the chosen revision.
 * setSampleRate() only stores the rate, so setRevision() must follow it before the designs change.
 * Designs are made in channel 0 and copied to channel 1, which keeps its own history.
 */
#include "Tavis/app_Vantor/model/RevisionEqualiser.h"

#include "dsp/filters/DoubleDesigns.h"
#include "dsp/filters/SectionPairs.h"
#include "dsp/utilities/InstructionSet.h"

RevisionEqualiser::RevisionEqualiser()
{
    // Gives the sections a valid design at the default rate before a caller sets anything.
    setRevision(0);
    reset();
}

void RevisionEqualiser::setSampleRate(float rate)
{
    sampleRate = rate;
}

void RevisionEqualiser::setRevision(int revision)
{
    BiquadSectionD& a = first_[0];
    BiquadSectionD& b = second_[0];
    a.setSampleRate(sampleRate);
    b.setSampleRate(sampleRate);
    switch (revision)
    {
    case 1: // Rev. XT
        designPeakD(a, 1.5, 80.0, 0.6);
        designHighShelfD(b, -1.0, 6000.0, 0.46, 0.46);
        break;
    case 2: // Rev. A
        a.setIdentity();
        b.setIdentity();
        break;
    default: // Rev. VU
        designPeakD(a, -0.8, 450.0, 0.4);
        designPeakD(b, -0.8, 6000.0, 0.4);
        break;
    }
    // Set for revision 2 alone; an unlisted number such as 3 gets the default design and is
    // filtered.
    flat = revision == 2;
    for (int c = 1; c < kMaxChannels; ++c)
    {
        copySettings(first_[c], a);
        copySettings(second_[c], b);
    }
}

void RevisionEqualiser::reset()
{
    for (int c = 0; c < kMaxChannels; ++c)
    {
        first_[c].reset();
        second_[c].reset();
    }
}

void RevisionEqualiser::process(SampleBlock& first, SampleBlock* second)
{
    if (instruction_set::usesAvx2())
        processAvx2_(first, second);
    else
        processBody_(first, second);
}

VANTOR_AVX2_FORM void RevisionEqualiser::processAvx2_(SampleBlock& first, SampleBlock* second)
{
    processBody_(first, second);
}

void RevisionEqualiser::processBody_(SampleBlock& first, SampleBlock* second)
{
    if (flat)
    {
        // the identity's history: the last two samples in and out
        for (int c = 0; c < (second != nullptr ? 2 : 1); ++c)
        {
            const SampleBlock& block = c == 0 ? first : *second;
            for (auto* section : {&first_[c], &second_[c]})
            {
                // With nothing filtered, both sections see the same signal, so input and output
                // history match: samples 31 and 30 of a 32-sample block. A later filtering
                // revision then continues from the latest signal.
                section->x1 = section->y1 = block[kBlockSize - 1];
                section->x2 = section->y2 = block[kBlockSize - 2];
            }
        }
        return;
    }
    if (second != nullptr)
    {
        processBiquadPairCascade(first_[0], first_[1], second_[0], second_[1], first, *second);
    }
    else
    {
        processInPlace(first_[0], first.data());
        // Reads what the first section has just written, which makes the cascade.
        processInPlace(second_[0], first.data());
    }
}
