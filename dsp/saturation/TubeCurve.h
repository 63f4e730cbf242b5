#pragma once

/** One cubic piece of a stored tube transfer curve:
    ((c0 t + c1) t + c2) t + c3. */
struct TubeCurveSegment
{
    float c0, c1, c2, c3;
};

constexpr int kTubeCurveSegments = 128;
constexpr float kTubeCurveWidth = 0.115f;
constexpr float kTubeCurveLow = -7.36f;
constexpr int kTubeCurveRowTableSize = 33;
constexpr int kTubeCurveRowBase = 65;
// The segment that holds the normalised input 0 before any shift.
constexpr int kTubeCurveCenterSegment = 64;
constexpr int kTubeCurveFamilyCount = 2;

/** A normalised tube transfer curve family: 128 segments over the input
    -7.36 .. 7.36 (polynomials in the absolute input), rising from 0 at
    cut-off to 1 at saturation, with a second curve for a loaded stage, and
    the table that maps an operating point (32 steps across the span) to the
    curve shift: rowTable[i] - 65 segments. Computed by
    tools/tube_tables/GenerateTubeTables.cpp from Koren's triode model;
    family 0 is a 12AX7, family 1 a 12AU7. */
struct TubeCurveFamily
{
    const char* name;
    const TubeCurveSegment* segments;
    const TubeCurveSegment* loadedSegments;
    const int* rowTable;
};

/** The family of that index, or null when there is none. */
const TubeCurveFamily* tubeCurveFamily(int index) noexcept;

/** The curve shift for an operating point at fraction (b - a) / (c - a) of
    the span, from the row table entry (int)(fraction * 32), clamped to the
    table. */
int tubeCurveShift(const TubeCurveFamily& family, float fraction) noexcept;

/** Re-expands the 128 segments of row about t + shift * 0.115, so that the
    curve's operating point moves to the input 0, and subtracts the value
    there from every constant term; returns that value (the output offset). */
float rebuildTubeCurve(TubeCurveSegment* curve, const TubeCurveSegment* row, int shift) noexcept;

/** The rebuilt curve at the normalised input t: the segment shift +
    trunc((t + 7.36) / 0.115) (the stored form divides by -0.115 and
    subtracts, the same for every input), or the flat ends -offset below the first and
    1 - offset above the last segment. */
inline float evaluateTubeCurve(const TubeCurveSegment* curve, int shift, float offset, float t) noexcept
{
    // The segment count from the curve's start, limited before the
    // conversion so that huge inputs land on a flat end and NaN on the lower.
    float q = (t - kTubeCurveLow) / kTubeCurveWidth;
    q = q < 1024.0f ? q : 1024.0f;
    if (!(q > -1024.0f))
        q = -1024.0f;
    const int k = shift + static_cast<int>(q);
    if (k < 0)
        return -offset;
    if (k >= kTubeCurveSegments)
        return 1.0f - offset;
    const TubeCurveSegment& s = curve[k];
    return ((s.c0 * t + s.c1) * t + s.c2) * t + s.c3;
}

/** One channel's state of a curve stage: the operating-point bias and the
    DC blocker's previous input and output. */
struct TubeCurveChannel
{
    float bias = 0.0f;
    float previousScaled = 0.0f;
    float previousOutput = 0.0f;
};

/** What a curve stage's per-sample loop reads. */
struct TubeCurveSettings
{
    const TubeCurveSegment* curve;
    int shift;
    float outputOffset;
    float inverseSpan;
    float inputOffset;
    float outputScale;
    float driftRate;
    float recovery;
    float blockerPole;
};

/** The per-sample loop of the curve stages, with bias beta and input x:
    u = x - beta; y = curve(2 u / S + inputOffset); out = DC-blocked(y * -S);
    beta = (drive(u) driftRate + beta) recovery. A bias below 1e-8 in
    magnitude is stored as 0 after the block. */
template <typename Drive>
void processTubeCurveChannel(TubeCurveChannel& channel, const TubeCurveSettings& s, float* samples, int count,
                             Drive drive) noexcept
{
    float bias = channel.bias;
    float previousScaled = channel.previousScaled;
    float previousOutput = channel.previousOutput;
    const float twoOverSpan = 2.0f * s.inverseSpan;
    for (int n = 0; n < count; ++n)
    {
        const float u = samples[n] - bias;
        const float y = evaluateTubeCurve(s.curve, s.shift, s.outputOffset, u * twoOverSpan + s.inputOffset);
        const float scaled = y * s.outputScale;
        const float out = scaled - previousScaled + s.blockerPole * previousOutput;
        previousScaled = scaled;
        previousOutput = out;
        samples[n] = out;
        bias = (drive(u) * s.driftRate + bias) * s.recovery;
    }
    channel.bias = (bias < 0.0f ? -bias : bias) < 1e-8f ? 0.0f : bias;
    channel.previousScaled = previousScaled;
    channel.previousOutput = previousOutput;
}
