#include "dsp/resampling/HalfbandFilters.h"

#include <algorithm>
#include <iterator>

namespace
{

template <int Even, int Odd> struct CoefficientSet
{
    float even[Even];
    float odd[Odd];
};

constexpr CoefficientSet<3, 2> kSetA{{0.0747229829f, 0.488017976f, 0.899166465f},
                                     {0.26194635f, 0.702382982f}};
constexpr CoefficientSet<2, 2> kSetB{{0.0707659498f, 0.51316756f}, {0.257853091f, 0.817317367f}};
constexpr CoefficientSet<2, 1> kSetC{{0.0988618806f, 0.743754625f}, {0.360363662f}};
constexpr CoefficientSet<4, 3> kSetD{{0.045728147f, 0.332501113f, 0.663202047f, 0.933855832f},
                                     {0.168087542f, 0.504485726f, 0.803780854f}};

template <int N> inline float allpassChain(const float (&coefficients)[N], float* states, float x) noexcept
{
    for (int i = 0; i < N; ++i)
    {
        const float y = coefficients[i] * x + states[i];
        states[i] = x - coefficients[i] * y;
        x = y;
    }
    return x;
}

// state: the even-branch sections, then the odd-branch sections.
template <int Even, int Odd>
void upsample(const CoefficientSet<Even, Odd>& set, float* state, float* out, const float* in,
              int count) noexcept
{
    float s[Even + Odd];
    std::copy(state, state + Even + Odd, s);
    for (int n = 0; n < count; ++n)
    {
        const float x = in[n];
        out[2 * n] = allpassChain(set.even, s, x);
        out[2 * n + 1] = allpassChain(set.odd, s + Even, x);
    }
    std::copy(s, s + Even + Odd, state);
}

// state: the even-branch sections, the odd-branch sections, then the held
// odd-branch output.
template <int Even, int Odd>
void downsample(const CoefficientSet<Even, Odd>& set, float* state, float* out, const float* in,
                int count) noexcept
{
    float s[Even + Odd];
    std::copy(state, state + Even + Odd, s);
    float held = state[Even + Odd];
    for (int n = 0; n < count; ++n)
    {
        const float even = allpassChain(set.even, s, in[2 * n]);
        out[n] = (even + held) * 0.5f;
        held = allpassChain(set.odd, s + Even, in[2 * n + 1]);
    }
    std::copy(s, s + Even + Odd, state);
    state[Even + Odd] = held;
}

} // namespace

void HalfbandUpsampler::upsampleFirst(float* out, const float* in, int count) noexcept
{
    upsample(kSetA, state, out, in, count);
}

void HalfbandUpsampler::upsampleSecond(float* out, const float* in, int count) noexcept
{
    upsample(kSetB, state, out, in, count);
}

void HalfbandUpsampler::upsampleSteep(float* out, const float* in, int count) noexcept
{
    upsample(kSetD, state, out, in, count);
}

void HalfbandUpsampler::reset() noexcept
{
    std::fill(std::begin(state), std::end(state), 0.0f);
}

void HalfbandDownsampler::downsampleFinal(float* out, const float* in, int count) noexcept
{
    downsample(kSetA, state, out, in, count);
}

void HalfbandDownsampler::downsampleFirst(float* out, const float* in, int count) noexcept
{
    downsample(kSetC, state, out, in, count);
}

void HalfbandDownsampler::downsampleMedium(float* out, const float* in, int count) noexcept
{
    downsample(kSetB, state, out, in, count);
}

void HalfbandDownsampler::reset() noexcept
{
    std::fill(std::begin(state), std::end(state), 0.0f);
}
