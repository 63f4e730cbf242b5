#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"

#include <cstdint>

/** Four filter stages behind one interface, so that model code can fill an
    equaliser's stages one by one (a first-order or a biquad stage at each of
    the four places). Coefficients use the added feedback sign of the float
    sections: y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2.

    Stacks are owned by their concrete type; the destructor is protected so
    that nothing deletes one through this interface. */
class FilterStack
{
public:
    enum class LanePreset
    {
        invert, // b0 = -1
        mute,   // b0 = 0
        pass    // b0 = +1
    };

    /** Stage index 0 to 3; stacks without a use for the record ignore it. */
    virtual void setFirstOrderSection(int index, const FirstOrderCoefficients& coefficients) noexcept;
    virtual void setBiquadSection(int index, const BiquadCoefficients& coefficients) noexcept;

protected:
    FilterStack() = default;
    FilterStack(const FilterStack&) = default;
    FilterStack& operator=(const FilterStack&) = default;
    ~FilterStack() = default;
};

/** Lane mask {0, ~0, ~0, ~0}: clears lane 0 of a vector so that the next input
    sample can be inserted there. */
alignas(16) extern const std::uint32_t laneShiftMask[4];

/** Four biquads in the four lanes of 128-bit vectors, all advanced by one
    vector operation per coefficient. Each lane filters what the lane above
    produced one sample earlier: the input enters lane 3 and leaves lane 0, so
    the cascade's output is three samples later than that of the plain cascade
    of the same stages (same magnitude response). Lanes start muted: every lane
    needs coefficients or a preset before the stack passes anything. */
class BiquadStack final : public FilterStack
{
public:
    BiquadStack() noexcept;

    void setFirstOrderSection(int index, const FirstOrderCoefficients& coefficients) noexcept override;
    void setBiquadSection(int index, const BiquadCoefficients& coefficients) noexcept override;
    void setLanePreset(int index, LanePreset preset) noexcept;

    void reset() noexcept;
    /** 32 samples in place. */
    void processBlock(float* samples) noexcept;
    void processBlock(SampleBlock& block) noexcept { processBlock(block.data()); }

private:
    alignas(16) float b0_[4] = {};
    alignas(16) float b1_[4] = {};
    alignas(16) float b2_[4] = {};
    alignas(16) float a1_[4] = {};
    alignas(16) float a2_[4] = {};
    alignas(16) float x1_[4] = {};
    alignas(16) float x2_[4] = {};
    alignas(16) float y1_[4] = {};
    alignas(16) float y2_[4] = {};
};

/** The first-order form of BiquadStack: y = b0 v + b1 x1 + a1 y1 per lane. */
class BilinStack final : public FilterStack
{
public:
    BilinStack() noexcept;

    void setFirstOrderSection(int index, const FirstOrderCoefficients& coefficients) noexcept override;

    void reset() noexcept;
    void processBlock(float* samples) noexcept;
    void processBlock(SampleBlock& block) noexcept { processBlock(block.data()); }

private:
    alignas(16) float b0_[4] = {};
    alignas(16) float b1_[4] = {};
    alignas(16) float a1_[4] = {};
    alignas(16) float x1_[4] = {};
    alignas(16) float y1_[4] = {};
};

/** Four BiquadSections run one after another (stage 0 first), without added delay. */
class BiquadStackNoDelay final : public FilterStack
{
public:
    BiquadStackNoDelay() noexcept = default;
    BiquadStackNoDelay(const BiquadStackNoDelay&) = default;
    BiquadStackNoDelay& operator=(const BiquadStackNoDelay&) = default;
    ~BiquadStackNoDelay() = default;

    void setFirstOrderSection(int index, const FirstOrderCoefficients& coefficients) noexcept override;
    void setBiquadSection(int index, const BiquadCoefficients& coefficients) noexcept override;
    void setLanePreset(int index, LanePreset preset) noexcept;

    void reset() noexcept;
    /** Takes over each section's rate and coefficients, not the history. */
    void copySettings(const BiquadStackNoDelay& other) noexcept;
    void processBlock(float* samples) noexcept;
    void processBlock(SampleBlock& block) noexcept { processBlock(block.data()); }

    const BiquadSection& section(int index) const noexcept { return sections_[index]; }

private:
    BiquadSection sections_[4];
};

/** Four FirstOrderSections run one after another (stage 0 first). */
class BilinStackNoDelay final : public FilterStack
{
public:
    BilinStackNoDelay() noexcept = default;

    void setFirstOrderSection(int index, const FirstOrderCoefficients& coefficients) noexcept override;

    void reset() noexcept;
    void processBlock(float* samples) noexcept;
    void processBlock(SampleBlock& block) noexcept { processBlock(block.data()); }

private:
    FirstOrderSection sections_[4];
};
