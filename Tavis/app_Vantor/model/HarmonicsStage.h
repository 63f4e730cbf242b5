#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/DoubleSections.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/saturation/Clipper.h"
#include "dsp/utilities/InstructionSet.h"

/** Low-order harmonics of the compressor model, the third the strongest.

    Per channel: x = pre(x); t = lowpass(drive·x); t = S(t) - t, where S is a
    quadratic soft clipper (S(t) = t - t²/64 up to +32, then 16; t + t²/48
    down to -24, then -12); t = highpass16Hz(t); x = post(x + t). Within the
    knees the residual is -t²/64 on the positive side and +t²/48 on the
    negative side, that is -7/384·t·|t| + 1/384·t². On a sine the odd part
    gives the third harmonic (and a little less fundamental, then a weak
    fifth); the smaller even part gives the second harmonic and DC, the DC
    removed by the high-pass. The third harmonic comes out about 7.5 dB above
    the second.
    The pre and post filters of a voicing emphasise and de-emphasise the bass.
    Voicing 1: low shelves +4/-4 dB at 120 Hz; 2: peaks +2.5 dB at 65 Hz and
    -3.2 dB at 63 Hz; 4: low shelves +5/-5 dB at 120 Hz with a 2 kHz drive
    low-pass (3 kHz otherwise); any other voicing: flat.
*/
class HarmonicsStage
{
public:
    static constexpr int kMaxChannels = 2;
    static constexpr float kDcHighpassHz = 16.0f;

    HarmonicsStage();

    void prepare(float sampleRate, int channels);
    /** 1, 2 and 4 select the emphasis filters; any other voicing is flat. */
    void setVoicing(int voicing);
    void reset();
    /** Processes one block of each channel in place. */
    void process(SampleBlock* channelBlocks, float drive);

    int getVoicing() const { return voicing; }

private:
    void processStereo_(SampleBlock& left, SampleBlock& right, float drive);
    void processStereoBody_(SampleBlock& left, SampleBlock& right, float drive);
    VANTOR_AVX2_FORM void processStereoAvx2_(SampleBlock& left, SampleBlock& right, float drive);

    int channels = kMaxChannels;
    float sampleRate = 44100.0f;
    // The emphasis sections sit at 65 to 120 Hz and run at up to 4x the host
    // rate, where single-precision sections drift by tenths of a dB; they
    // are computed in double precision.
    BiquadSectionD preFilter[kMaxChannels];
    BiquadSectionD postFilter[kMaxChannels];
    BiquadSection driveLowpass[kMaxChannels];
    FirstOrderSection dcHighpass[kMaxChannels];
    Clipper clipper;
    SampleBlock work[kMaxChannels];
    int voicing = 0;
};
