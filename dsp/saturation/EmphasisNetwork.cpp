/*
 * Filters and scales a block on an input side and an output side according to a pre and a post
 * setting. design looks both settings up in fixed tables, builds the post side with opposite
 * boosts and inverse factors, and gives two channels the same result. processInput applies the
 * input gain and the first variant shelves; processOutput applies the second variant shelves, the
 * type filters and the output gain. Filters whose pre and post numbers match are skipped. design
 * has to follow a change of sample rate.
 */
#include "dsp/saturation/EmphasisNetwork.h"

#include <cmath>

#include "dsp/filters/FilterDesigns.h"

namespace
{

enum class Shelf
{
    none,
    low,
    high
};

struct EmphasisType
{
    float toneDb, toneHz, toneQ; // toneDb 0: flat
    Shelf shelf;
    float shelfHz, shelfExponent; // shelf gain 10^exponent
    float inputFactor, outputFactor;
};

// The pre settings; the post side negates the dB and exponents and inverts
// the factors.
constexpr EmphasisType kTypes[8] = {
    {-2.5f, 900.0f, 0.7f, Shelf::high, 2000.0f, 0.125f, 1.0f, 1.0f},
    {-2.5f, 800.0f, 0.6f, Shelf::high, 2500.0f, 0.1f, 1.0f, 0.85f},
    {0.0f, 0.0f, 1.0f, Shelf::high, 2200.0f, -0.15f, 0.9f, 1.0f / 0.9f},
    {2.5f, 900.0f, 0.7f, Shelf::low, 140.0f, -0.125f, 1.4f, 1.0f / 1.4f},
    {1.5f, 900.0f, 0.7f, Shelf::high, 2200.0f, -0.25f, 0.8f, 1.0f / 0.8f},
    {-1.5f, 900.0f, 0.7f, Shelf::high, 2000.0f, 0.125f, 1.4f, 1.0f / 1.4f},
    {0.0f, 0.0f, 1.0f, Shelf::none, 0.0f, 0.0f, 1.0f, 1.0f},
    {-2.5f, 3000.0f, 0.4f, Shelf::low, 140.0f, 0.125f, 1.4f, 1.0f / 1.8f},
};

struct EmphasisVariant
{
    float shelf1Hz, shelf1Exponent; // 0 Hz: flat
    float shelf2Hz, shelf2Exponent;
    float inputFactor, outputFactor;
};

constexpr EmphasisVariant kVariants[4] = {
    {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
    {1200.0f, -0.2f, 0.0f, 0.0f, 0.7f, 1.1f},
    {1200.0f, 0.2f, 1200.0f, 0.05f, 1.0f, 1.0f},
    {1100.0f, -0.3f, 1100.0f, 0.15f, 2.0f, 0.75f},
};

void designHighShelfOrFlat(FirstOrderSection& shelf, float frequencyHz, float exponent) noexcept
{
    if (frequencyHz <= 0.0f)
        shelf.setIdentity();
    else
        designFirstOrderHighShelf(shelf, frequencyHz, std::pow(10.0f, exponent));
}

} // namespace

void EmphasisNetwork::setSampleRate(float rate) noexcept
{
    // design() works on channel 0 and copies its settings to channel 1, so the rate is set only
    // here.
    Channel& first = channels_[0];
    for (BiquadSection* s : {&first.preToneEq, &first.postToneEq})
        s->setSampleRate(rate);
    for (FirstOrderSection* s : {&first.preShelf, &first.postShelf, &first.preVariantShelf1,
                                 &first.preVariantShelf2, &first.postVariantShelf1, &first.postVariantShelf2})
        s->sampleRate = rate;
}

void EmphasisNetwork::designType_(int type, bool post, BiquadSection& toneEq,
                                  FirstOrderSection& shelf) noexcept
{
    // Row 6 has no tone filter, no shelf and unit factors, so an unknown type is treated as flat.
    const EmphasisType& t = kTypes[type >= 0 && type < 8 ? type : 6];
    const float sign = post ? -1.0f : 1.0f;
    if (t.toneDb == 0.0f)
        toneEq.setIdentity();
    else
        designPeak(toneEq, sign * t.toneDb, t.toneHz, t.toneQ);

    // Negating the exponent inverts the gain: an exponent of 0.125 gives about 1.33 for pre and
    // 0.75 for post.
    const float shelfGain = std::pow(10.0f, sign * t.shelfExponent);
    if (t.shelf == Shelf::low)
        designFirstOrderLowShelf(shelf, t.shelfHz, shelfGain);
    else if (t.shelf == Shelf::high)
        designFirstOrderHighShelf(shelf, t.shelfHz, shelfGain);
    else
        shelf.setIdentity();

    // Pre and post factors go into the same product, so equal types cancel: 1.4 * (1 / 1.4) = 1.
    // Pre type 3 with post type 6 leaves an input gain of 1.4 and an output gain of 1 / 1.4.
    inputGain_ *= post ? 1.0f / t.inputFactor : t.inputFactor;
    outputGain_ *= post ? 1.0f / t.outputFactor : t.outputFactor;
}

void EmphasisNetwork::designVariant_(int variant, bool post, FirstOrderSection& shelf1,
                                     FirstOrderSection& shelf2) noexcept
{
    const EmphasisVariant& v = kVariants[variant >= 0 && variant < 4 ? variant : 0];
    const float sign = post ? -1.0f : 1.0f;
    // A table frequency of 0 Hz makes a section an identity. Variant 1 has that for its second
    // shelf, so it filters on the input side only.
    designHighShelfOrFlat(shelf1, v.shelf1Hz, sign * v.shelf1Exponent);
    designHighShelfOrFlat(shelf2, v.shelf2Hz, sign * v.shelf2Exponent);
    inputGain_ *= post ? 1.0f / v.inputFactor : v.inputFactor;
    outputGain_ *= post ? 1.0f / v.outputFactor : v.outputFactor;
}

void EmphasisNetwork::design(int preType, int postType, int preVariant, int postVariant) noexcept
{
    preType_ = preType;
    postType_ = postType;
    preVariant_ = preVariant;
    postVariant_ = postVariant;
    // The design helpers multiply into these gains, so without a fresh 1 each call would build on
    // the one before.
    inputGain_ = outputGain_ = 1.0f;

    Channel& first = channels_[0];
    designType_(preType, false, first.preToneEq, first.preShelf);
    designType_(postType, true, first.postToneEq, first.postShelf);
    designVariant_(preVariant, false, first.preVariantShelf1, first.preVariantShelf2);
    designVariant_(postVariant, true, first.postVariantShelf1, first.postVariantShelf2);

    Channel& second = channels_[1];
    second.preToneEq.copySettings(first.preToneEq);
    second.postToneEq.copySettings(first.postToneEq);
    second.preShelf.copySettings(first.preShelf);
    second.postShelf.copySettings(first.postShelf);
    second.preVariantShelf1.copySettings(first.preVariantShelf1);
    second.preVariantShelf2.copySettings(first.preVariantShelf2);
    second.postVariantShelf1.copySettings(first.postVariantShelf1);
    second.postVariantShelf2.copySettings(first.postVariantShelf2);
}

void EmphasisNetwork::reset() noexcept
{
    // Sections that the process methods currently skip are reset too, so a later design() that
    // brings them in does not find them left out.
    for (Channel& c : channels_)
    {
        c.preToneEq.reset();
        c.postToneEq.reset();
        for (FirstOrderSection* s : {&c.preShelf, &c.postShelf, &c.preVariantShelf1, &c.preVariantShelf2,
                                     &c.postVariantShelf1, &c.postVariantShelf2})
            s->reset();
    }
}

void EmphasisNetwork::processInput(int channel, SampleBlock& block) noexcept
{
    Channel& c = channels_[channel];
    // processOutput multiplies by level_ again, so the division cancels over the round trip as
    // long as level_ stays the same. level_ must not be 0.
    block *= inputGain_ / level_;
    if (postVariant_ != preVariant_)
    {
        c.postVariantShelf1.processBlock(block);
        c.preVariantShelf1.processBlock(block);
    }
}

void EmphasisNetwork::processOutput(int channel, SampleBlock& block) noexcept
{
    Channel& c = channels_[channel];
    if (postVariant_ != preVariant_)
    {
        c.postVariantShelf2.processBlock(block);
        c.preVariantShelf2.processBlock(block);
    }
    // Each post filter carries the opposite boost or cut of its setting, so together with the pre
    // filter it leaves the difference between the two types. Both filters of a type act here, on
    // the output side; processInput applies only the type's gain factor.
    if (postType_ != preType_)
    {
        c.postShelf.processBlock(block);
        c.preShelf.processBlock(block);
        c.postToneEq.processBlock(block);
        c.preToneEq.processBlock(block);
    }
    block *= outputGain_ * level_;
}
