#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"

/** Pre- and post-emphasis around a nonlinear stage, for two channels.

    A "pre" setting (type 0-7, variant 0-3) and a "post" setting each name a
    tone peak, a first-order shelf and drive-compensating gains; the post side
    applies the inverse of its setting, so equal pre and post settings cancel
    and their filters are skipped. processInput runs before the nonlinearity
    (the input gain divided by the level, then the variants' first shelves);
    processOutput after it (the variants' second shelves, the post and pre
    shelves and tone peaks, then the output gain times the level). */
class EmphasisNetwork
{
public:
    /** Designs every section of the first channel at its rate and copies the
        coefficients and rate to the second. */
    void design(int preType, int postType, int preVariant, int postVariant) noexcept;
    /** The rate for the first channel's filters; design() copies it on. */
    void setSampleRate(float rate) noexcept;
    void setLevel(float level) noexcept { level_ = level; }
    void reset() noexcept;

    void processInput(int channel, SampleBlock& block) noexcept;
    void processOutput(int channel, SampleBlock& block) noexcept;

    float inputGain() const noexcept { return inputGain_; }
    float outputGain() const noexcept { return outputGain_; }

private:
    struct Channel
    {
        BiquadSection preToneEq, postToneEq;
        FirstOrderSection preShelf, postShelf;
        FirstOrderSection preVariantShelf1, preVariantShelf2;
        FirstOrderSection postVariantShelf1, postVariantShelf2;
    };

    void designType_(int type, bool post, BiquadSection& toneEq, FirstOrderSection& shelf) noexcept;
    void designVariant_(int variant, bool post, FirstOrderSection& shelf1,
                        FirstOrderSection& shelf2) noexcept;

    int postVariant_ = 0;
    int preVariant_ = 0;
    int postType_ = 6;
    int preType_ = 6;
    float level_ = 1.0f;
    Channel channels_[2];
    float inputGain_ = 1.0f;
    float outputGain_ = 1.0f;
};
