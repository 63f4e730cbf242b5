// ns per 32-sample block for the recursive kernels of the compressor road.
#include <benchmark/benchmark.h>

#include "dsp/dynamics/MeterDetector.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/resampling/Oversampler.h"

#include <cmath>

namespace
{

// Advances 0.1 rad per sample, about 764 Hz at 48 kHz, so a 32-sample block holds roughly half a
// cycle.
SampleBlock testSignal()
{
    SampleBlock block;
    for (int i = 0; i < kBlockSize; ++i)
        block[i] = 0.5f * std::sin(0.1f * static_cast<float>(i));
    return block;
}

void biquadBlock(benchmark::State& state)
{
    BiquadSection section;
    // designPeak gets no sample rate of its own, so the section needs it before the design.
    section.setSampleRate(48000.0f);
    designPeak(section, 3.0f, 1000.0f, 0.7f);
    SampleBlock block = testSignal();
    for (auto _ : state)
    {
        section.processBlock(block);
        block += denormalNoiseBlock;
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(biquadBlock);

void meterDetectorBlock(benchmark::State& state)
{
    MeterDetector meter;
    meter.setSampleRate(48000.0f);
    const SampleBlock block = testSignal();
    // The result goes straight to DoNotOptimize; otherwise the compiler could drop work whose
    // result is unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(meter.processBlock(block));
}
BENCHMARK(meterDetectorBlock);

void oversamplerRoundTrip(benchmark::State& state)
{
    Oversampler oversampler;
    oversampler.setFactor(static_cast<int>(state.range(0)));
    SampleBlock in = testSignal(), out;
    // Sized for factor 4, the largest registered below: 128 floats, of which factor 2 needs 64. A
    // higher factor needs a larger buffer.
    alignas(16) float high[4 * kBlockSize];
    for (auto _ : state)
    {
        oversampler.upsample(high, in);
        oversampler.downsample(out, high);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(oversamplerRoundTrip)->Arg(2)->Arg(4);

} // namespace
