/*
 * Runs four filter stages in series over one block at a time, either as four lanes of SSE vectors
 * or as four scalar sections. The vector stacks keep one array element per stage: setters write
 * the coefficients, and processBlock loads coefficients and history, steps through the samples and
 * stores the history back, so a signal continues across calls. The scalar stacks pass the whole
 * buffer through one section after another instead. Only reset clears the history, so it belongs
 * before unrelated material, not between blocks.
 */
#include "dsp/filters/FilterStack.h"

#include <cassert>
#include <xmmintrin.h>

// ANDing with all ones keeps a float's bits, and ANDing with zero gives +0.0f, into which the
// input can then be ORed. _mm_load_ps requires the 16-byte alignment.
alignas(16) const std::uint32_t laneShiftMask[4] = {0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

namespace
{

float presetGain(FilterStack::LanePreset preset) noexcept
{
    switch (preset)
    {
    case FilterStack::LanePreset::invert:
        return -1.0f;
    case FilterStack::LanePreset::mute:
        return 0.0f;
    case FilterStack::LanePreset::pass:
        return 1.0f;
    }
    // Reached only by a value outside the enumerators, such as a cast integer; it counts as mute.
    return 0.0f;
}

// (y1[1], y1[2], y1[3], input): lane 3 takes the input, every other lane the
// previous output of the lane above it.
inline __m128 laneInputs(__m128 y1, float input) noexcept
{
    // With y1 = (p, q, r, s) this gives (0, q, r, s), the OR gives (input, q, r, s), and the
    // rotation gives (q, r, s, input). The old lane 0 value p drops out because it has already
    // been delivered as output.
    const __m128 cleared = _mm_and_ps(y1, _mm_load_ps(reinterpret_cast<const float*>(laneShiftMask)));
    const __m128 withInput = _mm_or_ps(cleared, _mm_set_ss(input));
    return _mm_shuffle_ps(withInput, withInput, _MM_SHUFFLE(0, 3, 2, 1));
}

} // namespace

void FilterStack::setFirstOrderSection(int, const FirstOrderCoefficients&) noexcept {}

// BilinStack and BilinStackNoDelay do not override this one, so a biquad record sent to them
// leaves the stage unchanged.
void FilterStack::setBiquadSection(int, const BiquadCoefficients&) noexcept {}

BiquadStack::BiquadStack() noexcept
{
    reset();
}

// The index is a lane number, and the signal runs from lane 3 down to lane 0, so index 3 is the
// first stage here, whereas in the NoDelay stacks it is the last.
void BiquadStack::setFirstOrderSection(int index, const FirstOrderCoefficients& c) noexcept
{
    assert(index >= 0 && index < 4);
    b0_[index] = c.b0;
    b1_[index] = c.b1;
    a1_[index] = c.a1;
    // Needed when the lane held a biquad before: leftover b2 or a2 values would keep the
    // second-order terms active.
    b2_[index] = a2_[index] = 0.0f;
}

void BiquadStack::setBiquadSection(int index, const BiquadCoefficients& c) noexcept
{
    assert(index >= 0 && index < 4);
    b0_[index] = c.b0;
    b1_[index] = c.b1;
    b2_[index] = c.b2;
    a1_[index] = c.a1;
    a2_[index] = c.a2;
}

// The lane becomes a plain gain without history terms. A passing lane still hands its value on one
// sample later, so presets do not shorten the stack's delay.
void BiquadStack::setLanePreset(int index, LanePreset preset) noexcept
{
    setBiquadSection(index, {presetGain(preset), 0.0f, 0.0f, 0.0f, 0.0f});
}

void BiquadStack::reset() noexcept
{
    for (int i = 0; i < 4; ++i)
        x1_[i] = x2_[i] = y1_[i] = y2_[i] = 0.0f;
}

void BiquadStack::processBlock(float* samples) noexcept
{
    const __m128 b0 = _mm_load_ps(b0_), b1 = _mm_load_ps(b1_), b2 = _mm_load_ps(b2_);
    const __m128 a1 = _mm_load_ps(a1_), a2 = _mm_load_ps(a2_);
    __m128 x1 = _mm_load_ps(x1_), x2 = _mm_load_ps(x2_);
    __m128 y1 = _mm_load_ps(y1_), y2 = _mm_load_ps(y2_);
    for (int i = 0; i < kBlockSize; ++i)
    {
        // Must be formed before y1 is replaced. With four passing lanes and cleared history, an
        // input of 1 at i = 0 appears in lane 3 at i = 0, lane 2 at i = 1, lane 1 at i = 2 and
        // lane 0, the output, at i = 3.
        const __m128 v = laneInputs(y1, samples[i]);
        const __m128 feedforward =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, v), _mm_mul_ps(b1, x1)), _mm_mul_ps(b2, x2));
        const __m128 y = _mm_add_ps(_mm_add_ps(feedforward, _mm_mul_ps(a2, y2)), _mm_mul_ps(a1, y1));
        // Older values move first; assigning x1 or y1 before x2 or y2 would lose the two-sample
        // history.
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        samples[i] = _mm_cvtss_f32(y);
    }
    _mm_store_ps(x1_, x1);
    _mm_store_ps(x2_, x2);
    _mm_store_ps(y1_, y1);
    _mm_store_ps(y2_, y2);
}

BilinStack::BilinStack() noexcept
{
    reset();
}

void BilinStack::setFirstOrderSection(int index, const FirstOrderCoefficients& c) noexcept
{
    assert(index >= 0 && index < 4);
    b0_[index] = c.b0;
    b1_[index] = c.b1;
    a1_[index] = c.a1;
}

void BilinStack::reset() noexcept
{
    for (int i = 0; i < 4; ++i)
        x1_[i] = y1_[i] = 0.0f;
}

void BilinStack::processBlock(float* samples) noexcept
{
    const __m128 b0 = _mm_load_ps(b0_), b1 = _mm_load_ps(b1_), a1 = _mm_load_ps(a1_);
    __m128 x1 = _mm_load_ps(x1_), y1 = _mm_load_ps(y1_);
    for (int i = 0; i < kBlockSize; ++i)
    {
        const __m128 v = laneInputs(y1, samples[i]);
        const __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, v), _mm_mul_ps(b1, x1)), _mm_mul_ps(a1, y1));
        x1 = v;
        y1 = y;
        samples[i] = _mm_cvtss_f32(y);
    }
    _mm_store_ps(x1_, x1);
    _mm_store_ps(y1_, y1);
}

void BiquadStackNoDelay::setFirstOrderSection(int index, const FirstOrderCoefficients& c) noexcept
{
    assert(index >= 0 && index < 4);
    // The zeros stand in the places of b2 and a2, which reduces the biquad to first order.
    sections_[index].setCoefficients({c.b0, c.b1, 0.0f, c.a1, 0.0f});
}

void BiquadStackNoDelay::setBiquadSection(int index, const BiquadCoefficients& c) noexcept
{
    assert(index >= 0 && index < 4);
    sections_[index].setCoefficients(c);
}

void BiquadStackNoDelay::setLanePreset(int index, LanePreset preset) noexcept
{
    setBiquadSection(index, {presetGain(preset), 0.0f, 0.0f, 0.0f, 0.0f});
}

void BiquadStackNoDelay::reset() noexcept
{
    for (BiquadSection& s : sections_)
        s.reset();
}

void BiquadStackNoDelay::copySettings(const BiquadStackNoDelay& other) noexcept
{
    for (int i = 0; i < 4; ++i)
        sections_[i].copySettings(other.sections_[i]);
}

void BiquadStackNoDelay::processBlock(float* samples) noexcept
{
    // The buffer carries the intermediate signal: each section finishes the block before the next
    // one starts, so stage 3 works on this block's samples within the same call.
    for (BiquadSection& s : sections_)
        s.processBlock(samples);
}

void BilinStackNoDelay::setFirstOrderSection(int index, const FirstOrderCoefficients& c) noexcept
{
    assert(index >= 0 && index < 4);
    sections_[index].setCoefficients(c);
}

void BilinStackNoDelay::reset() noexcept
{
    for (FirstOrderSection& s : sections_)
        s.reset();
}

void BilinStackNoDelay::processBlock(float* samples) noexcept
{
    for (FirstOrderSection& s : sections_)
        s.processBlock(samples);
}
