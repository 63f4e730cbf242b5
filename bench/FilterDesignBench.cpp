// Cost of the pipelined filter stacks against the plain cascade (ns per
// 32-sample block) and of the designs that run on parameter changes.
#include <benchmark/benchmark.h>

#include "dsp/filters/CorrectedBiquadDesigns.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/filters/FilterStack.h"
#include "dsp/maths/PolynomialRoots.h"

#include <cmath>

namespace
{

SampleBlock testSignal()
{
    SampleBlock block;
    for (int i = 0; i < kBlockSize; ++i)
        block[i] = 0.5f * std::sin(0.1f * static_cast<float>(i));
    return block;
}

// One section serves as scratch space for four designs, with peaks at 500, 1000, 1500 and 2000 Hz,
// and its coefficients are handed to the stack after each. Both stack types are filled this way,
// so their timings compare like with like.
template <typename Stack> void fillPeaks(Stack& stack)
{
    BiquadSection section;
    section.setSampleRate(48000.0f);
    for (int i = 0; i < 4; ++i)
    {
        designPeak(section, 3.0f, 500.0f * float(i + 1), 0.7f);
        stack.setBiquadSection(i, section.coefficients());
    }
}

template <typename Stack> void stackBlock(benchmark::State& state)
{
    Stack stack;
    fillPeaks(stack);
    SampleBlock block = testSignal();
    for (auto _ : state)
    {
        stack.processBlock(block);
        block += denormalNoiseBlock;
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK_TEMPLATE(stackBlock, BiquadStack);
BENCHMARK_TEMPLATE(stackBlock, BiquadStackNoDelay);

void plainPeakDesign(benchmark::State& state)
{
    BiquadSection section;
    section.setSampleRate(48000.0f);
    float frequency = 1000.0f;
    for (auto _ : state)
    {
        designPeak(section, 6.0f, frequency, 1.0f);
        // Moving the frequency by 1% each time keeps the design inputs changing. The sweep
        // restarts after about 300 steps, and the last design, just above 20 kHz, still lies below
        // the 24 kHz Nyquist limit.
        frequency = frequency > 20000.0f ? 1000.0f : frequency * 1.01f;
        benchmark::DoNotOptimize(section.b0);
    }
}
BENCHMARK(plainPeakDesign);

void correctedPeakDesign(benchmark::State& state)
{
    BiquadSection section;
    designCorrectedPeak(section, 48000.0f, 6.0f, 1000.0f, 1.0f); // builds the surfaces
    float frequency = 1000.0f;
    for (auto _ : state)
    {
        // Follows the same sweep, gain and Q as plainPeakDesign, so the difference between the two
        // results is the cost of the correction.
        designCorrectedPeak(section, 48000.0f, 6.0f, frequency, 1.0f);
        frequency = frequency > 20000.0f ? 1000.0f : frequency * 1.01f;
        benchmark::DoNotOptimize(section.b0);
    }
}
BENCHMARK(correctedPeakDesign);

void quarticRoots(benchmark::State& state)
{
    const Polynomial p(1.0f, 3200.0f, 4.1e6f, 2.2e9f, 4.0e11f);
    // Longer than the four roots a quartic has.
    double real[7], imaginary[7];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(findPolynomialRoots(p, real, imaginary));
        benchmark::DoNotOptimize(real[0]);
    }
}
BENCHMARK(quarticRoots);

} // namespace
