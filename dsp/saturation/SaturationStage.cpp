/*
 * Each block passes the input filter, takes one drive gain and then follows a mode-specific path
 * that leaves the harmonics in the second block, which is filtered and added to the first. The
 * mode settles both the order of clipper and tone filter and whether the dry signal is driven too.
 * The level is a separate follower, fed by processWithLevel or left to fall by decayLevel.
 */
#include "dsp/saturation/SaturationStage.h"

namespace
{
// Below this a level becomes exactly 0, so the multiplicative decay does not run on into denormal
// numbers.
constexpr float kLevelFloor = 1e-7f;
} // namespace

SaturationStage::SaturationStage() noexcept
{
    drive_.setValue(1.0f);
    setMode(1);
    setPolynomial(0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

void SaturationStage::setSampleRate(float rate) noexcept
{
    sampleRate_ = rate;
    harmonicsFilter_.sampleRate = rate;
    inputFilter_.sampleRate = rate;
    outputFilter_.sampleRate = rate;
    toneFilter_.setSampleRate(rate);
    // The tone filter is designed for a particular rate, so its mode has to be applied again. The
    // three first-order sections only receive the number here.
    setMode(mode_);
}

void SaturationStage::setMode(int mode) noexcept
{
    mode_ = mode;
    toneFilter_.setSampleRate(sampleRate_);
    if (mode == 0)
    {
        clipper_.configure(1, 1.3f, -1.3f, 0.7f, -0.7f);
        toneFilter_.designLowpass(5500.0f, 1.42f);
    }
    else if (mode == 1)
    {
        clipper_.configure(1, 16.0f, -12.0f, 0.0f, 0.0f);
        toneFilter_.designLowpass(5500.0f, 1.42f);
    }
    else
    {
        clipper_.configure(1, 1.7f, -1.7f, 1.5f, -1.5f);
        toneFilter_.designLowpass(8000.0f, 1.7f);
    }
}

void SaturationStage::setPolynomial(float k2, float k3, float k4, float k5, float k6, float k7) noexcept
{
    k2_ = k2;
    k3_ = k3;
    k4_ = k4;
    k5_ = k5;
    k6_ = k6;
    k7_ = k7;
}

// The two blocks must be distinct, since harmonics is overwritten while main still holds the dry
// signal.
void SaturationStage::process(SampleBlock& main, SampleBlock& harmonics) noexcept
{
    inputFilter_.processBlock(main);
    // Advances the glide by one step per call; the gain is then constant over the block.
    const float gain = drive_.smoothTowards() * driveTrim_;
    float* h = harmonics.data();
    if (mode_ == 0)
    {
        harmonics = main * gain;
        clipper_.process(harmonics);
        toneFilter_.processBlock(harmonics);
        for (int i = 0; i < kBlockSize; ++i)
        {
            const float x = h[i];
            // Starts at the square, so silence stays silent: x = 0.5 with k2 = 0.2, k3 = 0.1 and
            // k4 = 0 gives 0.25 * 0.25 = 0.0625.
            h[i] = ((k4_ * x + k3_) * x + k2_) * x * x;
        }
    }
    else if (mode_ == 1)
    {
        harmonics = main * gain;
        toneFilter_.processBlock(harmonics);
        clipper_.processBlock(harmonics);
    }
    else
    {
        // Unlike the other modes, this drives and clips main itself; the copy is taken before the
        // tone filter so that only the harmonics are low-passed.
        main *= gain;
        clipper_.process(main);
        blockCopy(harmonics, main);
        toneFilter_.processBlock(harmonics);
        for (int i = 0; i < kBlockSize; ++i)
        {
            const float x = h[i];
            h[i] = (((((k7_ * x + k6_) * x + k5_) * x + k4_) * x + k3_) * x + k2_) * x * x;
        }
    }
    harmonicsFilter_.processBlock(harmonics);
    main += harmonics;
    outputFilter_.processBlock(main);
}

void SaturationStage::processWithLevel(SampleBlock& main, SampleBlock& harmonics) noexcept
{
    process(main, harmonics);
    const float keep = sampleRate_ <= 48000.0f ? 0.995f : 0.9978f;
    // The sum settles far above the peak: a steady peak of 1 with keep = 0.995 tends to 0.5 *
    // 0.995 / 0.005 = 99.5.
    level_ = (harmonics.peak() * 0.5f + level_) * keep;
    if (level_ < kLevelFloor)
        level_ = 0.0f;
}

float SaturationStage::decayLevel() noexcept
{
    level_ -= level_ * 0.02f;
    if (level_ < kLevelFloor)
        level_ = 0.0f;
    return level_;
}

void SaturationStage::reset() noexcept
{
    harmonicsFilter_.reset();
    inputFilter_.reset();
    outputFilter_.reset();
    toneFilter_.reset();
    level_ = 0.0f;
}

void SaturationStage::copySettings(const SaturationStage& other) noexcept
{
    sampleRate_ = other.sampleRate_;
    clipper_ = other.clipper_;
    harmonicsFilter_.copySettings(other.harmonicsFilter_);
    inputFilter_.copySettings(other.inputFilter_);
    outputFilter_.copySettings(other.outputFilter_);
    toneFilter_.copySettings(other.toneFilter_);
    drive_.setValue(other.drive_.target());
    // Assigned directly, without setMode, because the clipper and tone filter settings were copied
    // above.
    mode_ = other.mode_;
    setPolynomial(other.k2_, other.k3_, other.k4_, other.k5_, other.k6_, other.k7_);
    driveTrim_ = other.driveTrim_;
}
