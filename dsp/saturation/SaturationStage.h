#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/saturation/Clipper.h"

/** A harmonics generator whose output is added back to its input.

    The input is filtered, driven, clipped (a type 1 clipper) and low-passed
    by the tone filter; a polynomial of the result (k2 x^2 + ... + k7 x^7, or
    in mode 0 only the terms up to x^4) or, in mode 1, the clipper's residual
    forms the harmonics, which are filtered and added to the signal before
    the output filter. The three first-order sections are designed by the
    owner; the mode sets the clipper and the tone filter. The drive glides by
    8 % per block. */
class SaturationStage
{
public:
    SaturationStage() noexcept;

    /** Gives the rate to the stage and its filters and re-applies the mode;
        the owner calls it before processing and on every rate change. */
    void setSampleRate(float rate) noexcept;
    /** 0: clipper +-1.3 from +-0.7, tone 5500 Hz; 1: clipper 16 / -12 from 0,
        tone 5500 Hz; any other: clipper +-1.7 from +-1.5, tone 8000 Hz. */
    void setMode(int mode) noexcept;
    void setPolynomial(float k2, float k3, float k4, float k5, float k6, float k7) noexcept;
    void setDrive(float drive) noexcept { drive_.setValue(drive); }
    void setDriveTrim(float trim) noexcept { driveTrim_ = trim; }

    FirstOrderSection& harmonicsFilter() noexcept { return harmonicsFilter_; }
    FirstOrderSection& inputFilter() noexcept { return inputFilter_; }
    FirstOrderSection& outputFilter() noexcept { return outputFilter_; }

    /** Processes main in place; harmonics receives the harmonics that were
        added to it. */
    void process(SampleBlock& main, SampleBlock& harmonics) noexcept;
    /** process(), then follows the harmonics' block peak in level(). */
    void processWithLevel(SampleBlock& main, SampleBlock& harmonics) noexcept;
    /** Lets the level fall by 2 % and returns it. */
    float decayLevel() noexcept;
    /** Clears the filter states and the level. */
    void reset() noexcept;
    /** Takes over the other stage's settings and drive target, not its filter
        states or level. */
    void copySettings(const SaturationStage& other) noexcept;

    int mode() const noexcept { return mode_; }
    float level() const noexcept { return level_; }
    float sampleRate() const noexcept { return sampleRate_; }
    const SmoothedGain& drive() const noexcept { return drive_; }
    const Clipper& clipper() const noexcept { return clipper_; }
    const BiquadSection& toneFilter() const noexcept { return toneFilter_; }

private:
    float sampleRate_ = 44100.0f;
    Clipper clipper_;
    FirstOrderSection harmonicsFilter_;
    FirstOrderSection inputFilter_;
    FirstOrderSection outputFilter_;
    BiquadSection toneFilter_;
    SmoothedGain drive_;
    float driveTrim_ = 1.0f;
    float level_ = 0.0f;
    int mode_ = 1;
    float k2_ = 0.2f, k3_ = 0.0f, k4_ = 0.0f, k5_ = 0.0f, k6_ = 0.0f, k7_ = 0.0f;
};
