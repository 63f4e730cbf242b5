// Cost of the compressor core alone: one stereo core (the left/right path)
// and a pair of mono cores (the mid/side path), at 96 kHz in Rev. XT's mode
// with the LF Sens filter on, reported per sample.
#include "Tavis/app_Vantor/model/TTdbx160.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kBlocks = 256;

std::unique_ptr<TTdbx160> makeCore(float thresholdVolts, int channels)
{
    auto core = TTdbx160::create();
    core->prepare(96000.0f, channels, channels);
    core->setRevisionMode(2);
    core->reset();
    core->setParameter(TTdbx160::kThreshold, thresholdVolts, false);
    core->setNormalisedParameter(TTdbx160::kCompression, 0.5f, false);
    core->setLfSens(6.0f);
    return core;
}

/** Two detuned tones, kBlocks blocks each. */
struct Tones
{
    std::vector<SampleBlock> left = std::vector<SampleBlock>(kBlocks);
    std::vector<SampleBlock> right = std::vector<SampleBlock>(kBlocks);

    Tones()
    {
        for (int b = 0; b < kBlocks; ++b)
            for (int i = 0; i < kBlockSize; ++i)
            {
                const float n = static_cast<float>(b * kBlockSize + i);
                left[b][i] = 0.5f * std::sin(0.0205f * n);
                right[b][i] = 0.4f * std::sin(0.0087f * n + 1.0f);
            }
    }
};

void perSample(benchmark::State& state)
{
    const double samples = static_cast<double>(state.iterations()) * kBlocks * kBlockSize;
    // seconds per sample (printed with an SI prefix: "10n" is 10 ns)
    state.counters["per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void stereoCore(benchmark::State& state)
{
    const Tones tones;
    auto core = makeCore(0.3f, 2);
    SampleBlock inputs[2], outputs[2];
    for (auto _ : state)
        for (int b = 0; b < kBlocks; ++b)
        {
            blockCopy(inputs[0], tones.left[b]);
            blockCopy(inputs[1], tones.right[b]);
            core->process(outputs, inputs, 0);
            benchmark::DoNotOptimize(outputs[0].data());
        }
    perSample(state);
}

void midSideCorePair(benchmark::State& state)
{
    Tones tones;
    auto mid = makeCore(0.3f, 1);
    auto side = makeCore(0.2f, 1);
    SampleBlock midOutput, sideOutput;
    for (auto _ : state)
        for (int b = 0; b < kBlocks; ++b)
        {
            TTdbx160::processPair(*mid, &midOutput, &tones.left[b], 0, *side, &sideOutput, &tones.right[b],
                                  0);
            benchmark::DoNotOptimize(midOutput.data());
            benchmark::DoNotOptimize(sideOutput.data());
        }
    perSample(state);
}
} // namespace

BENCHMARK(stereoCore);
BENCHMARK(midSideCorePair);
