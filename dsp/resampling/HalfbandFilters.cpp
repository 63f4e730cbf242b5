/*
 * Doubles or halves the sample rate with two parallel chains of allpass sections, whose outputs
 * are interleaved on the way up and averaged on the way down. The scalar templates handle one
 * channel; the SSE2 kernels run left and right together on the same state arrays, so one-channel
 * and pair calls can follow each other on one object. Filter memory is loaded at the start of a
 * call and written back at its end, so a stream may be cut into blocks of any length. A state
 * object belongs to one stage of one channel and needs reset() before it serves another
 * coefficient set.
 */
#include "dsp/resampling/HalfbandFilters.h"

#include "dsp/utilities/InstructionSet.h"

#include <algorithm>
#include <iterator>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Set where SSE2 is available. Elsewhere the name stays undefined, the #if tests read it as 0, and
// the pair functions fall back to one-channel calls.
#define VANTOR_HALFBAND_LANES 1
#endif

namespace
{

// Allpass coefficients of the two branches. Every value lies between 0 and 1, which keeps the
// recursions stable. In ascending order the values alternate between the branches, starting with
// the even one: set C has 0.099 even, 0.360 odd, 0.744 even.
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

// Runs one sample through the sections in series and advances one state per section. With
// coefficient 0.5 and state 0, an input of 1 gives y = 0.5 and leaves 1 - 0.5 * 0.5 = 0.75, which
// is what a following input of 0 puts out.
template <int N> inline float allpassChain(const float (&coefficients)[N], float* states, float x) noexcept
{
    for (int i = 0; i < N; ++i)
    {
        const float y = coefficients[i] * x + states[i];
        // Needs the section's own input, so it has to come before x is replaced by y.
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
    // The local copy cannot overlap out, so the compiler is free to keep the states in registers
    // while samples are stored.
    float s[Even + Odd];
    std::copy(state, state + Even + Odd, s);
    for (int n = 0; n < count; ++n)
    {
        const float x = in[n];
        // Both branches see the same input, and the even one supplies the earlier output sample.
        // Each branch passes a constant at gain 1, so interleaving needs no make-up factor. Writes
        // at 2n + 1 run ahead of the reads at n + 1, so out must not overlap in.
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
    // The held sample sits right behind the sections: index 5 for set A, 4 for set B, 3 for set C.
    // Set A thereby fills all six state values of a HalfbandDownsampler.
    float held = state[Even + Odd];
    for (int n = 0; n < count; ++n)
    {
        const float even = allpassChain(set.even, s, in[2 * n]);
        // Averages two branches of gain 1, so a constant keeps its level. After reset(), a first
        // input of 1 through set C gives about 0.0989 * 0.7438 = 0.0735 from the even branch and,
        // with held at 0, an output of about 0.0368.
        out[n] = (even + held) * 0.5f;
        // Comes after the output because this result belongs to the next one: in[2n] is paired
        // with in[2n - 1], not with in[2n + 1].
        held = allpassChain(set.odd, s + Even, in[2 * n + 1]);
    }
    std::copy(s, s + Even + Odd, state);
    // Without this the first output of the next block would lack its odd half.
    state[Even + Odd] = held;
}

#if VANTOR_HALFBAND_LANES
// The pair kernels keep section i of both channels' branches in one vector:
// lanes 0 and 1 the even branch of left and right, lanes 2 and 3 the odd
// branch. Where one branch has more sections than the other, the shorter
// branch's lanes pass their input through those sections unchanged. The
// states are named registers (sets of up to three sections), not an array,
// so that the recursions never pass through memory.
template <int Even, int Odd> struct PairLanes
{
    static constexpr int kSections = Even > Odd ? Even : Odd;
    // Set D has four even sections and does not fit; a fourth section would need another
    // coefficient and state register and another step in process().
    static_assert(kSections <= 3, "the pair kernels hold up to three sections");
    __m128 c0, c1, c2;
    __m128 s0, s1, s2;

    // Gathers the scalar state layout into lanes. The index tests matter for uneven sets: the odd
    // branch of set C has no section 1, and left[Even + 1] would be left[3], the held output.
    PairLanes(const CoefficientSet<Even, Odd>& set, const float* left, const float* right) noexcept
    {
        __m128 c[3], st[3];
        // Runs to 3 rather than kSections so that all registers get a defined value, used or not.
        for (int i = 0; i < 3; ++i)
        {
            const float evenCoefficient = i < Even ? set.even[i] : 0.0f;
            const float oddCoefficient = i < Odd ? set.odd[i] : 0.0f;
            c[i] = _mm_setr_ps(evenCoefficient, evenCoefficient, oddCoefficient, oddCoefficient);
            st[i] = _mm_setr_ps(i < Even ? left[i] : 0.0f, i < Even ? right[i] : 0.0f,
                                i < Odd ? left[Even + i] : 0.0f, i < Odd ? right[Even + i] : 0.0f);
        }
        c0 = c[0];
        c1 = c[1];
        c2 = c[2];
        s0 = st[0];
        s1 = st[1];
        s2 = st[2];
    }

    // Writes back only sections that exist. The state lanes of a passed-through section hold its
    // last input, not filter memory, and must not reach the arrays.
    void store(float* left, float* right) const noexcept
    {
        const __m128 states[3] = {s0, s1, s2};
        for (int i = 0; i < kSections; ++i)
        {
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, states[i]);
            if (i < Even)
            {
                left[i] = lanes[0];
                right[i] = lanes[1];
            }
            if (i < Odd)
            {
                left[Even + i] = lanes[2];
                right[Even + i] = lanes[3];
            }
        }
    }

    template <int I> static __m128 section(__m128 c, __m128& state, __m128 x) noexcept
    {
        const __m128 y = _mm_add_ps(_mm_mul_ps(c, x), state);
        state = _mm_sub_ps(x, _mm_mul_ps(c, y));
        // A coefficient of 0 does not make a section transparent: it gives y = state and state =
        // x, a delay of one sample. The shuffle therefore takes the untouched x for the shorter
        // branch. In set A, section 2 meets I >= Odd, so lanes 0 and 1 come from y and lanes 2 and
        // 3 from x.
        if constexpr (I >= Odd)
            return _mm_shuffle_ps(y, x, _MM_SHUFFLE(3, 2, 1, 0)); // odd lanes pass
        else if constexpr (I >= Even)
            return _mm_shuffle_ps(x, y, _MM_SHUFFLE(3, 2, 1, 0)); // even lanes pass
        else
            return y;
    }

    // Each call advances the states by one step, so calls must be made in time order.
    __m128 process(__m128 x) noexcept
    {
        x = section<0>(c0, s0, x);
        if constexpr (kSections > 1)
            x = section<1>(c1, s1, x);
        if constexpr (kSections > 2)
            x = section<2>(c2, s2, x);
        return x;
    }
};

// Vector form of upsample(): count is in input samples per channel. Neither output may overlap
// either input, because the stores run ahead of the loads, and the two states must be separate
// arrays.
template <int Even, int Odd>
void upsamplePair(const CoefficientSet<Even, Odd>& set, float* stateLeft, float* stateRight, float* outLeft,
                  float* outRight, const float* inLeft, const float* inRight, int count) noexcept
{
    PairLanes<Even, Odd> lanes(set, stateLeft, stateRight);
    for (int n = 0; n < count; ++n)
    {
        const __m128 lr = _mm_unpacklo_ps(_mm_load_ss(inLeft + n), _mm_load_ss(inRight + n));
        const __m128 y = lanes.process(_mm_movelh_ps(lr, lr)); // even l, even r, odd l, odd r
        // Brings even l and odd l into the low half, the only half stored. For n = 3 they land in
        // outLeft[6] and outLeft[7].
        _mm_storel_pi(reinterpret_cast<__m64*>(outLeft + 2 * n),
                      _mm_shuffle_ps(y, y, _MM_SHUFFLE(3, 1, 2, 0)));
        _mm_storel_pi(reinterpret_cast<__m64*>(outRight + 2 * n),
                      _mm_shuffle_ps(y, y, _MM_SHUFFLE(2, 0, 3, 1)));
    }
    lanes.store(stateLeft, stateRight);
}

// Vector form of downsample(): count is in output samples, so each input holds 2 * count.
template <int Even, int Odd>
void downsamplePair(const CoefficientSet<Even, Odd>& set, float* stateLeft, float* stateRight, float* outLeft,
                    float* outRight, const float* inLeft, const float* inRight, int count) noexcept
{
    PairLanes<Even, Odd> lanes(set, stateLeft, stateRight);
    __m128 held = _mm_setr_ps(stateLeft[Even + Odd], stateRight[Even + Odd], 0.0f, 0.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    for (int n = 0; n < count; ++n)
    {
        // Fetches two neighbouring floats in one 8-byte load. The double type is only a carrier;
        // no value is converted.
        const __m128 l = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(inLeft + 2 * n)));
        const __m128 r = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(inRight + 2 * n)));
        const __m128 y = lanes.process(_mm_unpacklo_ps(l, r)); // even l, even r, odd l, odd r
        // Lanes 0 and 1 add this step's even outputs to the odd outputs of the step before. Lanes
        // 2 and 3 carry nothing that is used.
        const __m128 out = _mm_mul_ps(_mm_add_ps(y, held), half);
        _mm_store_ss(outLeft + n, out);
        _mm_store_ss(outRight + n, _mm_shuffle_ps(out, out, _MM_SHUFFLE(1, 1, 1, 1)));
        // Moves the odd outputs down to lanes 0 and 1, where the next step's even outputs will be.
        held = _mm_movehl_ps(y, y);
    }
    lanes.store(stateLeft, stateRight);
    alignas(16) float heldLanes[4];
    _mm_store_ps(heldLanes, held);
    stateLeft[Even + Odd] = heldLanes[0];
    stateRight[Even + Odd] = heldLanes[1];
}

// Set A then set B at twice the rate, per input sample: the two 2x samples
// go straight from the first stage's lanes into the second stage.
void upsampleTwoStagesPair(float* firstLeft, float* firstRight, float* secondLeft, float* secondRight,
                           float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                           int count) noexcept
{
    PairLanes<3, 2> first(kSetA, firstLeft, firstRight);
    PairLanes<2, 2> second(kSetB, secondLeft, secondRight);
    for (int n = 0; n < count; ++n)
    {
        const __m128 lr = _mm_unpacklo_ps(_mm_load_ss(inLeft + n), _mm_load_ss(inRight + n));
        const __m128 y = first.process(_mm_movelh_ps(lr, lr)); // 2x: even l, even r, odd l, odd r
        // The low half of y is the earlier 2x sample and the high half the later one. The second
        // stage has to take them in this order, since its states advance with each call.
        const __m128 a = second.process(_mm_movelh_ps(y, y));
        const __m128 b = second.process(_mm_movehl_ps(y, y));
        // Lanes 0 and 2 are left, 1 and 3 right, so the left channel gets a0, a2, b0, b2: four
        // samples in time order.
        _mm_storeu_ps(outLeft + 4 * n, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(outRight + 4 * n, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    first.store(firstLeft, firstRight);
    second.store(secondLeft, secondRight);
}

// Set C then set A at half the rate, per output sample: the first stage's
// two outputs go straight into the second stage's lanes.
void downsampleTwoStagesPair(float* firstLeft, float* firstRight, float* finalLeft, float* finalRight,
                             float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                             int count) noexcept
{
    constexpr int kFirstHeld = 2 + 1; // after the sections of set C
    constexpr int kFinalHeld = 3 + 2; // after those of set A
    PairLanes<2, 1> first(kSetC, firstLeft, firstRight);
    PairLanes<3, 2> final(kSetA, finalLeft, finalRight);
    __m128 firstHeld = _mm_setr_ps(firstLeft[kFirstHeld], firstRight[kFirstHeld], 0.0f, 0.0f);
    __m128 finalHeld = _mm_setr_ps(finalLeft[kFinalHeld], finalRight[kFinalHeld], 0.0f, 0.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    for (int n = 0; n < count; ++n)
    {
        const __m128 l = _mm_loadu_ps(inLeft + 4 * n);
        const __m128 r = _mm_loadu_ps(inRight + 4 * n);
        // Takes samples 4n and 4n + 1 of both channels; the unpackhi below takes 4n + 2 and 4n +
        // 3.
        const __m128 y0 = first.process(_mm_unpacklo_ps(l, r)); // even l, even r, odd l, odd r
        const __m128 half0 = _mm_mul_ps(_mm_add_ps(y0, firstHeld), half);
        const __m128 y1 = first.process(_mm_unpackhi_ps(l, r));
        // The held value for this second sample is the odd output of y0, so it is used directly.
        // Only the odd output of y1 has to survive until the next turn.
        const __m128 half1 = _mm_mul_ps(_mm_add_ps(y1, _mm_movehl_ps(y0, y0)), half);
        firstHeld = _mm_movehl_ps(y1, y1);
        // half0 becomes the even input and half1 the odd input of the final stage.
        const __m128 y = final.process(_mm_movelh_ps(half0, half1));
        const __m128 out = _mm_mul_ps(_mm_add_ps(y, finalHeld), half);
        finalHeld = _mm_movehl_ps(y, y);
        _mm_store_ss(outLeft + n, out);
        _mm_store_ss(outRight + n, _mm_shuffle_ps(out, out, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    first.store(firstLeft, firstRight);
    final.store(finalLeft, finalRight);
    alignas(16) float held[2][4];
    _mm_store_ps(held[0], firstHeld);
    _mm_store_ps(held[1], finalHeld);
    // PairLanes::store() covers the sections only, so the held outputs are written back here, at
    // the places downsample() reads.
    firstLeft[kFirstHeld] = held[0][0];
    firstRight[kFirstHeld] = held[0][1];
    finalLeft[kFinalHeld] = held[1][0];
    finalRight[kFinalHeld] = held[1][1];
}

// The lane kernels compiled for AVX2 (see InstructionSet.h).
template <int Even, int Odd>
VANTOR_AVX2_FORM void upsamplePairAvx2(const CoefficientSet<Even, Odd>& set, float* stateLeft,
                                       float* stateRight, float* outLeft, float* outRight,
                                       const float* inLeft, const float* inRight, int count) noexcept
{
    // Call only after instruction_set::usesAvx2() has returned true, since AVX2 instructions fault
    // on a processor without them.
    upsamplePair(set, stateLeft, stateRight, outLeft, outRight, inLeft, inRight, count);
}

template <int Even, int Odd>
VANTOR_AVX2_FORM void downsamplePairAvx2(const CoefficientSet<Even, Odd>& set, float* stateLeft,
                                         float* stateRight, float* outLeft, float* outRight,
                                         const float* inLeft, const float* inRight, int count) noexcept
{
    downsamplePair(set, stateLeft, stateRight, outLeft, outRight, inLeft, inRight, count);
}

VANTOR_AVX2_FORM void upsampleTwoStagesPairAvx2(float* firstLeft, float* firstRight, float* secondLeft,
                                                float* secondRight, float* outLeft, float* outRight,
                                                const float* inLeft, const float* inRight, int count) noexcept
{
    upsampleTwoStagesPair(firstLeft, firstRight, secondLeft, secondRight, outLeft, outRight, inLeft, inRight,
                          count);
}

VANTOR_AVX2_FORM void downsampleTwoStagesPairAvx2(float* firstLeft, float* firstRight, float* finalLeft,
                                                  float* finalRight, float* outLeft, float* outRight,
                                                  const float* inLeft, const float* inRight,
                                                  int count) noexcept
{
    downsampleTwoStagesPair(firstLeft, firstRight, finalLeft, finalRight, outLeft, outRight, inLeft, inRight,
                            count);
}
#endif

} // namespace

// Set A puts its odd states at index 3, set B at index 2, so switching an object between these
// calls without reset() would feed states to the wrong sections.
void HalfbandUpsampler::upsampleFirst(float* out, const float* in, int count) noexcept
{
    upsample(kSetA, state, out, in, count);
}

void HalfbandUpsampler::upsampleSecond(float* out, const float* in, int count) noexcept
{
    upsample(kSetB, state, out, in, count);
}

// Uses all seven state values, four even and three odd.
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

// Also clears the held odd output, which would otherwise leak into the first sample after the
// reset.
void HalfbandDownsampler::reset() noexcept
{
    std::fill(std::begin(state), std::end(state), 0.0f);
}

void upsampleFirstPair(HalfbandUpsampler& left, HalfbandUpsampler& right, float* outLeft, float* outRight,
                       const float* inLeft, const float* inRight, int count) noexcept
{
#if VANTOR_HALFBAND_LANES
    // Both forms read and write the same state arrays, so the choice leaves nothing behind in the
    // objects.
    if (instruction_set::usesAvx2())
        upsamplePairAvx2(kSetA, left.state, right.state, outLeft, outRight, inLeft, inRight, count);
    else
        upsamplePair(kSetA, left.state, right.state, outLeft, outRight, inLeft, inRight, count);
#else
    left.upsampleFirst(outLeft, inLeft, count);
    right.upsampleFirst(outRight, inRight, count);
#endif
}

void upsampleSecondPair(HalfbandUpsampler& left, HalfbandUpsampler& right, float* outLeft, float* outRight,
                        const float* inLeft, const float* inRight, int count) noexcept
{
#if VANTOR_HALFBAND_LANES
    upsamplePair(kSetB, left.state, right.state, outLeft, outRight, inLeft, inRight, count);
#else
    left.upsampleSecond(outLeft, inLeft, count);
    right.upsampleSecond(outRight, inRight, count);
#endif
}

void downsampleFinalPair(HalfbandDownsampler& left, HalfbandDownsampler& right, float* outLeft,
                         float* outRight, const float* inLeft, const float* inRight, int count) noexcept
{
#if VANTOR_HALFBAND_LANES
    if (instruction_set::usesAvx2())
        downsamplePairAvx2(kSetA, left.state, right.state, outLeft, outRight, inLeft, inRight, count);
    else
        downsamplePair(kSetA, left.state, right.state, outLeft, outRight, inLeft, inRight, count);
#else
    left.downsampleFinal(outLeft, inLeft, count);
    right.downsampleFinal(outRight, inRight, count);
#endif
}

// count is in output samples: as the first of two stages it must be given twice the final count.
void downsampleFirstPair(HalfbandDownsampler& left, HalfbandDownsampler& right, float* outLeft,
                         float* outRight, const float* inLeft, const float* inRight, int count) noexcept
{
#if VANTOR_HALFBAND_LANES
    downsamplePair(kSetC, left.state, right.state, outLeft, outRight, inLeft, inRight, count);
#else
    left.downsampleFirst(outLeft, inLeft, count);
    right.downsampleFirst(outRight, inRight, count);
#endif
}

void upsampleFirstAndSecondPair(HalfbandUpsampler& firstLeft, HalfbandUpsampler& firstRight,
                                HalfbandUpsampler& secondLeft, HalfbandUpsampler& secondRight, float* outLeft,
                                float* outRight, const float* inLeft, const float* inRight,
                                int count) noexcept
{
#if VANTOR_HALFBAND_LANES
    if (instruction_set::usesAvx2())
        upsampleTwoStagesPairAvx2(firstLeft.state, firstRight.state, secondLeft.state, secondRight.state,
                                  outLeft, outRight, inLeft, inRight, count);
    else
        upsampleTwoStagesPair(firstLeft.state, firstRight.state, secondLeft.state, secondRight.state, outLeft,
                              outRight, inLeft, inRight, count);
#else
    // Room for 32 input samples at twice the rate. A count of 40 runs as 32 and then 8, and the
    // states carry the filters across the cut.
    float between[2][2 * 32];
    while (count > 0)
    {
        const int n = std::min(count, 32);
        upsampleFirstPair(firstLeft, firstRight, between[0], between[1], inLeft, inRight, n);
        // The second stage takes the 2 * n samples the first one made and writes 4 * n, which is
        // why the output pointers advance by 4 * n.
        upsampleSecondPair(secondLeft, secondRight, outLeft, outRight, between[0], between[1], 2 * n);
        inLeft += n;
        inRight += n;
        outLeft += 4 * n;
        outRight += 4 * n;
        count -= n;
    }
#endif
}

// count is in final output samples. The four state objects must be distinct, as each stage of each
// channel has its own memory.
void downsampleFirstAndFinalPair(HalfbandDownsampler& firstLeft, HalfbandDownsampler& firstRight,
                                 HalfbandDownsampler& finalLeft, HalfbandDownsampler& finalRight,
                                 float* outLeft, float* outRight, const float* inLeft, const float* inRight,
                                 int count) noexcept
{
#if VANTOR_HALFBAND_LANES
    if (instruction_set::usesAvx2())
        downsampleTwoStagesPairAvx2(firstLeft.state, firstRight.state, finalLeft.state, finalRight.state,
                                    outLeft, outRight, inLeft, inRight, count);
    else
        downsampleTwoStagesPair(firstLeft.state, firstRight.state, finalLeft.state, finalRight.state, outLeft,
                                outRight, inLeft, inRight, count);
#else
    float between[2][2 * 32];
    while (count > 0)
    {
        const int n = std::min(count, 32);
        // For n = 32 this reads 128 inputs and fills all 64 places of between, which the final
        // stage halves to 32 outputs.
        downsampleFirstPair(firstLeft, firstRight, between[0], between[1], inLeft, inRight, 2 * n);
        downsampleFinalPair(finalLeft, finalRight, outLeft, outRight, between[0], between[1], n);
        inLeft += 4 * n;
        inRight += 4 * n;
        outLeft += n;
        outRight += n;
        count -= n;
    }
#endif
}
