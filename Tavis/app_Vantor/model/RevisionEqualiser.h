#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/DoubleSections.h"
#include "dsp/utilities/InstructionSet.h"

/** The fixed colour of each revision after the compressor: two sections in
    cascade per channel. Rev. VU: peaks of -0.8 dB at 450 Hz and 6 kHz;
    Rev. XT: a +1.5 dB peak at 80 Hz and a -1 dB high shelf from 6 kHz;
    Rev. A: flat.

    The sections run in double precision: Rev. XT's 80 Hz peak runs at up to
    4x the host rate, where single precision drifts, and so, above 96 kHz,
    would Rev. VU's 450 Hz peak. Rev. A filters nothing and only keeps the
    history, which carries over a change of revision, so a switch does not
    click. */
class RevisionEqualiser
{
public:
    static constexpr int kMaxChannels = 2;

    RevisionEqualiser();

    void setSampleRate(float rate);
    /** 0 Rev. VU, 1 Rev. XT, 2 Rev. A; the designs follow the sample rate set before. */
    void setRevision(int revision);
    void reset();
    /** Filters one block, or a stereo pair when second is not null, in place. */
    void process(SampleBlock& first, SampleBlock* second);

    /** The first and the second section's design (channel 0). */
    const BiquadSectionD& firstSection() const { return first_[0]; }
    const BiquadSectionD& secondSection() const { return second_[0]; }

private:
    void processBody_(SampleBlock& first, SampleBlock* second);
    VANTOR_AVX2_FORM void processAvx2_(SampleBlock& first, SampleBlock* second);

    float sampleRate = 44100.0f;
    bool flat = false;
    BiquadSectionD first_[kMaxChannels];
    BiquadSectionD second_[kMaxChannels];
};
