/*
 * Computes a packed real FFT in place by treating n reals as n / 2 complex points. Forward, the
 * points are bit-reversed, joined by successive passes and split into the real spectrum; the
 * inverse undoes the split first, then runs the same passes with conjugated twiddles. realFFTStage
 * spreads that sequence over several calls and shares the pass code with realFFT. Both compare the
 * size marks in the work area with n and rebuild the tables on a mismatch, so a work area and its
 * table belong together and must start with zeroed marks. FFTransform owns such a pair and fills
 * it on construction.
 */
#include "dsp/spectral/FFTransform.h"

#include "dsp/blocks/AlignedMemory.h"

#include <cassert>
#include <cmath>
#include <new>
#include <utility>

namespace
{

// Rounds down to a whole power of two; values below 2 give 0.
int log2Of(int value) noexcept
{
    int bits = 0;
    while ((1 << (bits + 1)) <= value)
        ++bits;
    return bits;
}

// Complex points of the inner transform and their bit count.
struct ComplexSize
{
    int points;
    int bits;
};

ComplexSize complexSize(int n) noexcept
{
    const int points = n / 2;
    return {points, log2Of(points)};
}

// Stores n / 8 (cos, sin) pairs, one quarter turn, in the first n / 4 floats; twiddle() derives
// the other quadrants. The reversal table covers just half the index bits: 16 points have 4 bits,
// so it holds 0, 2, 1, 3. Setting workArea[0] last marks both as built for n.
void buildTwiddles(int n, int* workArea, float* table) noexcept
{
    const ComplexSize size = complexSize(n);
    const int quarter = size.points / 4;
    const float step = std::atan(1.0f) * 8.0f / static_cast<float>(size.points);
    for (int t = 0; t < quarter; ++t)
    {
        table[2 * t] = std::cos(step * static_cast<float>(t));
        table[2 * t + 1] = std::sin(step * static_cast<float>(t));
    }
    const int halfBits = size.bits / 2;
    int* reversal = workArea + 2;
    for (int b = 0; b < (1 << halfBits); ++b)
    {
        int r = 0;
        for (int bit = 0; bit < halfBits; ++bit)
            if (b & (1 << bit))
                r |= 1 << (halfBits - 1 - bit);
        reversal[b] = r;
    }
    workArea[0] = n / 4;
}

// Fills the cosine table from both ends, because the sine at j equals the cosine at count - j. The
// factor 0.5 is the half that the split formulas need for the odd part. c[0] does not follow the
// pattern, which is harmless since the splits index with k and half - k, both within 1 .. half -
// 1.
void buildSplitTable(int n, int* workArea, float* table) noexcept
{
    const int count = n / 4; // = points / 2
    float* c = table + n / 4;
    if (count >= 2)
    {
        const float step = std::atan(1.0f) * 4.0f / static_cast<float>(n / 2);
        const int half = count / 2;
        c[0] = std::cos(std::atan(1.0f));
        c[half] = 0.5f * c[0];
        for (int j = 1; j < half; ++j)
        {
            c[j] = 0.5f * std::cos(step * static_cast<float>(j));
            c[count - j] = 0.5f * std::sin(step * static_cast<float>(j));
        }
    }
    workArea[1] = n / 4;
}

// The angles and the split table's offset both depend on n, so a change to a smaller size forces a
// rebuild just as a larger one does. Sizes that get here are at least 4, so a zeroed mark cannot
// match n / 4.
void ensureTables(int n, int* workArea, float* table) noexcept
{
    if (workArea[0] != n / 4)
        buildTwiddles(n, workArea, table);
    if (workArea[1] != n / 4)
        buildSplitTable(n, workArea, table);
}

// e^(2 pi i t / points) for 0 <= t < points, from the quarter-turn table.
struct Twiddle
{
    float re;
    float im;
};

// Reduces t to the first quadrant and then rotates, a quarter turn being a multiplication by i
// that maps (c, s) to (-s, c). With 16 points, quarter is 4 and t = 6 becomes one turn plus entry
// 2, or 135 degrees. quarter must be at least 1, or the loop would not end.
inline Twiddle twiddle(const float* table, int quarter, int t) noexcept
{
    int turn = 0;
    while (t >= quarter)
    {
        t -= quarter;
        ++turn;
    }
    const float c = table[2 * t];
    const float s = table[2 * t + 1];
    switch (turn)
    {
    case 0:
        return {c, s};
    case 1:
        return {-s, c};
    case 2:
        return {-c, -s};
    default:
        return {s, -c};
    }
}

// Splits the index into a high half, an optional middle bit and a low half, then swaps the halves
// with each one reversed; the middle bit stays in place. With 5 bits, i = 6 is hi 0, mid 1, lo 2
// and maps to 1 * 8 + 4 + 0 = 12.
void bitReverse(float* a, const int* workArea, int bits) noexcept
{
    const int halfBits = bits / 2;
    const int span = 1 << halfBits;
    const int* r = workArea + 2;
    const int middle = (bits & 1) ? 2 : 1;
    const int outerStride = span * middle;
    for (int hi = 0; hi < span; ++hi)
        for (int mid = 0; mid < middle; ++mid)
            for (int lo = 0; lo < span; ++lo)
            {
                const int i = hi * outerStride + mid * span + lo;
                const int j = r[lo] * outerStride + mid * span + r[hi];
                // Reversal is its own inverse, so each pair turns up twice; swapping for i < j
                // alone keeps the second visit from undoing the first.
                if (i < j)
                {
                    std::swap(a[2 * i], a[2 * j]);
                    std::swap(a[2 * i + 1], a[2 * j + 1]);
                }
            }
}

// One radix-4 butterfly on the points p, p + span, p + 2 span, p + 3 span.
// Sign +1 forward (e^+i), -1 inverse; the twiddles already carry the sign.
template <int Sign>
inline void butterfly4(float* __restrict p0, int span, const Twiddle& w1, const Twiddle& w2,
                       const Twiddle& w3) noexcept
{
    float* p1 = p0 + 2 * span;
    float* p2 = p1 + 2 * span;
    float* p3 = p2 + 2 * span;
    const float b0r = p0[0], b0i = p0[1];
    // Bit reversal places the four sub-transforms in the order 0, 2, 1, 3, so the second block
    // takes w2 and the third takes w1. Pairing them in memory order would give wrong spectra.
    const float b1r = w2.re * p1[0] - w2.im * p1[1];
    const float b1i = w2.re * p1[1] + w2.im * p1[0];
    const float b2r = w1.re * p2[0] - w1.im * p2[1];
    const float b2i = w1.re * p2[1] + w1.im * p2[0];
    const float b3r = w3.re * p3[0] - w3.im * p3[1];
    const float b3i = w3.re * p3[1] + w3.im * p3[0];
    const float sr = b0r + b1r, si = b0i + b1i;
    const float dr = b0r - b1r, di = b0i - b1i;
    const float tr = b2r + b3r, ti = b2i + b3i;
    // Sign * i * (b2 - b3)
    const float ur = -static_cast<float>(Sign) * (b2i - b3i);
    const float ui = static_cast<float>(Sign) * (b2r - b3r);
    p0[0] = sr + tr;
    p0[1] = si + ti;
    p1[0] = dr + ur;
    p1[1] = di + ui;
    p2[0] = sr - tr;
    p2[1] = si - ti;
    p3[0] = dr - ur;
    p3[1] = di - ui;
}

// Negating the sines conjugates the twiddles, which lets one table serve both directions. Callers
// keep t below quarter, so 3 t stays within one turn.
template <int Sign>
inline void passTwiddles(const float* table, int quarter, int t, Twiddle& w1, Twiddle& w2,
                         Twiddle& w3) noexcept
{
    w1 = twiddle(table, quarter, t);
    w2 = twiddle(table, quarter, 2 * t);
    w3 = twiddle(table, quarter, 3 * t);
    w1.im *= static_cast<float>(Sign);
    w2.im *= static_cast<float>(Sign);
    w3.im *= static_cast<float>(Sign);
}

// Spans up to this many points run group by group with their twiddles
// gathered first, so each pass sweeps the data once; longer spans have few
// groups and run twiddle by twiddle.
constexpr int kGatheredSpan = 64;

// Radix-4 pass joining four transforms of `span` points into one of 4 span.
template <int Sign> void radix4Pass(float* __restrict a, int points, int span, const float* table) noexcept
{
    const int quarter = points / 4;
    const int group = 4 * span;
    // With 64 points and span 4 the stride is 16 / 4 = 4, so k = 3 reads index 12, and 12 / 64
    // equals the needed 3 / 16 of a turn.
    const int stride = quarter / span; // twiddle index per k: k points / (4 span)
    if (span <= kGatheredSpan)
    {
        Twiddle w[3][kGatheredSpan];
        w[0][0] = w[1][0] = w[2][0] = {1.0f, 0.0f};
        for (int k = 1; k < span; ++k)
            passTwiddles<Sign>(table, quarter, k * stride, w[0][k], w[1][k], w[2][k]);
        for (int g = 0; g < points; g += group)
            for (int k = 0; k < span; ++k)
                butterfly4<Sign>(a + 2 * (g + k), span, w[0][k], w[1][k], w[2][k]);
        return;
    }
    for (int k = 0; k < span; ++k)
    {
        Twiddle w1{1.0f, 0.0f}, w2{1.0f, 0.0f}, w3{1.0f, 0.0f};
        if (k > 0)
            passTwiddles<Sign>(table, quarter, k * stride, w1, w2, w3);
        for (int g = k; g < points; g += group)
            butterfly4<Sign>(a + 2 * g, span, w1, w2, w3);
    }
}

// The first pass: four one-point transforms into one of four, no twiddles.
template <int Sign> void firstPass(float* __restrict a, int points) noexcept
{
    for (int g = 0; g < points; g += 4)
    {
        float* p = a + 2 * g;
        const float sr = p[0] + p[2], si = p[1] + p[3];
        const float dr = p[0] - p[2], di = p[1] - p[3];
        const float tr = p[4] + p[6], ti = p[5] + p[7];
        const float ur = -static_cast<float>(Sign) * (p[5] - p[7]);
        const float ui = static_cast<float>(Sign) * (p[4] - p[6]);
        p[0] = sr + tr;
        p[1] = si + ti;
        p[2] = dr + ur;
        p[3] = di + ui;
        p[4] = sr - tr;
        p[5] = si - ti;
        p[6] = dr - ur;
        p[7] = di - ui;
    }
}

// Radix-2 pass joining the two halves (span points each) of the transform.
template <int Sign> void radix2Pass(float* __restrict a, int points, int span, const float* table) noexcept
{
    const int quarter = points / 4;
    for (int k = 0; k < span; ++k)
    {
        Twiddle w{1.0f, 0.0f};
        // k = 0 must skip the lookup: a two-point transform has quarter = 0, for which twiddle()
        // would loop forever.
        if (k > 0)
        {
            // The pass joins the final two halves, so 2 * span equals points and k is the table
            // index without a stride.
            w = twiddle(table, quarter, k);
            w.im *= static_cast<float>(Sign);
        }
        float* e = a + 2 * k;
        float* o = e + 2 * span;
        const float orr = w.re * o[0] - w.im * o[1];
        const float oi = w.re * o[1] + w.im * o[0];
        // The odd half is written first because both results need the old even values.
        o[0] = e[0] - orr;
        o[1] = e[1] - oi;
        e[0] += orr;
        e[1] += oi;
    }
}

// Chooses the pass from what is left to join. 64 points use spans 1, 4 and 16, all radix-4; 32
// points use 1 and 4, then radix-2 at 16, since 4 * 16 exceeds 32.
template <int Sign> void runPass(float* a, int points, int span, const float* table) noexcept
{
    if (span == 1)
    {
        if (points >= 4)
            firstPass<Sign>(a, points);
        else
            radix2Pass<Sign>(a, points, 1, table);
    }
    else if (4 * span <= points)
        radix4Pass<Sign>(a, points, span, table);
    else
        radix2Pass<Sign>(a, points, span, table);
}

// Separates the spectra of the even and odd samples using bins k and points - k, then joins them
// with the angle pi k / points. Both bins are read before either is written, as they are updated
// together. The bin k = half is skipped because the split would return it unchanged.
void forwardSplit(float* a, int n, const float* table) noexcept
{
    const int points = n / 2;
    const float* c = table + n / 4;
    const int half = points / 2;
    for (int k = 1; k < half; ++k)
    {
        float* x = a + 2 * k;
        float* y = a + 2 * (points - k);
        const float hc = c[k], hs = c[half - k];
        const float er = 0.5f * (x[0] + y[0]);
        const float ei = 0.5f * (x[1] - y[1]);
        const float dr = x[0] - y[0];
        const float di = x[1] + y[1];
        const float pr = hs * dr + hc * di;
        const float pi = hs * di - hc * dr;
        x[0] = er + pr;
        x[1] = ei + pi;
        y[0] = er - pr;
        y[1] = pi - ei;
    }
    // Bin 0 holds the sum of the even samples and the sum of the odd ones; adding gives DC,
    // subtracting gives the n / 2 term stored in a[1].
    const float dc = a[0];
    a[0] = dc + a[1];
    a[1] = dc - a[1];
}

// Reverses forwardSplit by rotating the odd part back with the opposite angle and recombining it
// as even + i * odd. The halving of a[0] and a[1] matches the 0.5 in the other bins, so the
// remaining gain of n / 2 comes from the complex passes.
void inverseSplit(float* a, int n, const float* table) noexcept
{
    const int points = n / 2;
    const float* c = table + n / 4;
    const int half = points / 2;
    const float dc = a[0];
    a[0] = 0.5f * (dc + a[1]);
    a[1] = 0.5f * (dc - a[1]);
    for (int k = 1; k < half; ++k)
    {
        float* x = a + 2 * k;
        float* y = a + 2 * (points - k);
        const float hc = c[k], hs = c[half - k];
        const float er = 0.5f * (x[0] + y[0]);
        const float ei = 0.5f * (x[1] - y[1]);
        const float dr = x[0] - y[0];
        const float di = x[1] + y[1];
        const float orr = hc * dr + hs * di;
        const float oi = hc * di - hs * dr;
        x[0] = er - oi;
        x[1] = ei + orr;
        y[0] = er + oi;
        y[1] = orr - ei;
    }
}

// Span (in points) of the pass that a stage s >= 1 runs.
int stageSpan(int stage) noexcept
{
    return 1 << (2 * stage);
}

} // namespace

// Two size marks plus one reversal entry per value of half the index bits: n = 1024 has 512 points
// and 9 bits, so 2 + 16 = 18.
int fftWorkAreaSize(int n) noexcept
{
    const int bits = log2Of(static_cast<int>(static_cast<float>(n) / 2.0f + 0.5f));
    return 2 + (1 << (bits / 2));
}

// Stops once the span 4^s reaches a quarter of the complex points or more, because one further
// pass then completes the transform. n = 64 gives s = 2 and three stages, with spans 1, 4 and 16.
int fftStageCount(int n) noexcept
{
    int s = 1;
    while (8 * (1 << (2 * s)) < n)
        ++s;
    return 1 + s;
}

void realFFT(int n, int direction, float* data, int* workArea, float* table) noexcept
{
    if (n < 2)
        return;
    // Two samples need just a sum and a difference, so the tables and work area are left
    // untouched.
    if (n < 4)
    {
        const float dc = data[0];
        if (direction >= 0)
        {
            data[0] = dc + data[1];
            data[1] = dc - data[1];
        }
        else
        {
            data[0] = 0.5f * (dc + data[1]);
            data[1] = 0.5f * (dc - data[1]);
        }
        return;
    }
    ensureTables(n, workArea, table);
    const ComplexSize size = complexSize(n);
    if (direction >= 0)
    {
        bitReverse(data, workArea, size.bits);
        for (int span = 1; span < size.points; span *= 4)
            runPass<1>(data, size.points, span, table);
        forwardSplit(data, n, table);
    }
    else
    {
        inverseSplit(data, n, table);
        bitReverse(data, workArea, size.bits);
        for (int span = 1; span < size.points; span *= 4)
            runPass<-1>(data, size.points, span, table);
    }
}

void realFFTStage(int n, int direction, float* data, int* workArea, float* table, int stage) noexcept
{
    // For n = 8 the first pass already joins all four points, yet the stage count would be 2, and
    // the second pass would run past the data. From n = 16 on, count and passes agree.
    assert(n >= 16 && stage >= 0 && stage < fftStageCount(n));
    ensureTables(n, workArea, table);
    const ComplexSize size = complexSize(n);
    const bool last = stage == fftStageCount(n) - 1;
    if (direction >= 0)
    {
        // The stage count is at least 2, so stage 0 is never the last one and needs no split in
        // the forward direction.
        if (stage == 0)
        {
            bitReverse(data, workArea, size.bits);
            firstPass<1>(data, size.points);
            return;
        }
        runPass<1>(data, size.points, stageSpan(stage), table);
        if (last)
            forwardSplit(data, n, table);
    }
    else
    {
        if (stage == 0)
        {
            inverseSplit(data, n, table);
            bitReverse(data, workArea, size.bits);
            firstPass<-1>(data, size.points);
            return;
        }
        runPass<-1>(data, size.points, stageSpan(stage), table);
    }
}

FFTransform::FFTransform(int n)
    : n_(n), workArea_(nullptr), scale_(2.0f / static_cast<float>(n)), table_(nullptr)
{
    assert(n >= 4 && (n & (n - 1)) == 0);
    const int entries = fftWorkAreaSize(n);
    workArea_ = static_cast<int*>(alignedMalloc(sizeof(int) * static_cast<size_t>(entries)));
    table_ = static_cast<float*>(alignedMalloc(sizeof(float) * static_cast<size_t>(n / 2)));
    float* scratch = static_cast<float*>(alignedMalloc(sizeof(float) * static_cast<size_t>(n)));
    // A constructor that throws does not get its destructor run, so the buffers are released here
    // by hand.
    if (workArea_ == nullptr || table_ == nullptr || scratch == nullptr)
    {
        alignedFree(scratch);
        alignedFree(table_);
        alignedFree(workArea_);
        throw std::bad_alloc();
    }
    // Zeroed marks tell ensureTables that nothing is built yet; leftover memory that happened to
    // equal n / 4 would make it skip the build.
    for (int i = 0; i < entries; ++i)
        workArea_[i] = 0;
    // Builds every table now, so no transform call writes to them later. The
    // result is discarded; the scratch is zeroed only to keep the arithmetic
    // on ordinary numbers.
    for (int i = 0; i < n; ++i)
        scratch[i] = 0.0f;
    realFFT(n, 1, scratch, workArea_, table_);
    alignedFree(scratch);
}

FFTransform::~FFTransform()
{
    alignedFree(table_);
    alignedFree(workArea_);
}

void FFTransform::forward(float* data) noexcept
{
    realFFT(n_, 1, data, workArea_, table_);
}

void FFTransform::inverse(float* data) noexcept
{
    realFFT(n_, -1, data, workArea_, table_);
    for (int i = 0; i < n_; ++i)
        data[i] *= scale_;
}

void FFTransform::forwardStage(float* data, int stage) noexcept
{
    realFFTStage(n_, 1, data, workArea_, table_, stage);
}

void FFTransform::inverseStage(float* data, int stage) noexcept
{
    // The transform is linear, so scaling ahead of the first pass gives the same result, up to
    // rounding, as scaling afterwards in inverse(). Running stage 0 twice on the same data would
    // scale it twice.
    if (stage == 0)
        for (int i = 0; i < n_; ++i)
            data[i] *= scale_;
    realFFTStage(n_, -1, data, workArea_, table_, stage);
}
