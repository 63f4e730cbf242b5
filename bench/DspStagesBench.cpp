// Cost per 32-sample block of the library's short FIR filter, the pitch
// detector and the table-driven tube stage.

#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/FirFilter.h"
#include "dsp/saturation/TubeCurveStage.h"
#include "dsp/spectral/PitchDetector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
SampleBlock noiseBlock()
{
    SampleBlock b;
    b.fill(SampleBlock::kFillNoise);
    return b;
}

void firProcess(benchmark::State& state)
{
    const int taps = static_cast<int>(state.range(0));
    // Equal taps that sum to 1, such as four of 0.25, make a moving average with unity gain at DC.
    std::vector<float> h(static_cast<size_t>(taps), 1.0f / static_cast<float>(taps));
    FirFilter fir;
    fir.setCoefficients(taps, h.data());
    const SampleBlock in = noiseBlock();
    SampleBlock out;
    for (auto _ : state)
    {
        fir.process(out, in);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(firProcess)->Arg(4)->Arg(16)->Arg(64);

void firCrossfade(benchmark::State& state)
{
    const int taps = static_cast<int>(state.range(0));
    // The two sets differ in level, so the fade has a real change to make: with 16 taps the DC
    // gain goes from 8 to 4.
    std::vector<float> from(static_cast<size_t>(taps), 0.5f), to(static_cast<size_t>(taps), 0.25f);
    FirFilter fir;
    fir.setCoefficients(taps, from.data());
    const SampleBlock in = noiseBlock();
    SampleBlock out;
    for (auto _ : state)
    {
        // Each iteration repeats the same fade from the first set to the second; the sets are
        // never swapped.
        fir.processCrossfade(out, in, from.data(), to.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(firCrossfade)->Arg(16)->Arg(64);

// Decimation 1 and 4 from 50 Hz at 44.1 kHz; the two block kinds (update
// and evaluate) alternate, so the mean is per block.
void pitchDetector(benchmark::State& state)
{
    PitchDetector detector;
    detector.init(44100.0f, static_cast<int>(state.range(0)), 50.0f, 0.35f);
    float block[kBlockSize];
    int n = 0;
    for (auto _ : state)
    {
        // n runs on across blocks to keep the sine continuous. At 0.0314 rad per sample it is
        // about 220 Hz, a period of some 200 samples, far longer than one block. Generating the
        // samples is part of the measured time.
        for (float& s : block)
            s = 0.5f * std::sin(0.0314f * static_cast<float>(n++));
        benchmark::DoNotOptimize(detector.process(block));
    }
}
BENCHMARK(pitchDetector)->Arg(1)->Arg(4);

void tubeCurveStage(benchmark::State& state)
{
    TubeCurveStage stage;
    stage.setOperatingPoint(40.0f, 200.0f, 300.0f);
    stage.configure(100000.0f, 1e-6f, 100000.0f, 1e-7f);
    SampleBlock left = noiseBlock(), right = noiseBlock();
    left *= 50.0f;
    right *= 50.0f;
    for (auto _ : state)
    {
        // The stage overwrites its buffers, so fresh copies give every iteration the same input.
        // The copying is included in the timing.
        SampleBlock l = left, r = right;
        stage.process(l.data(), r.data(), kBlockSize);
        benchmark::DoNotOptimize(l.data());
    }
}
BENCHMARK(tubeCurveStage);
} // namespace
