// The render-and-time routine the effect-model benchmarks share: a stereo
// 48 kHz sine programme in 32-sample blocks through one model, reported per
// stereo frame.
#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/effect/TEffect.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace model_bench
{
constexpr float kRate = 48000.0f;
constexpr int kBlocks = 1500; // one second

using Settings = std::vector<std::pair<int, float>>;

inline void applySettings(TEffect& model, const Settings& settings)
{
    for (const auto& [index, value] : settings)
        model.setParameter(index, value, false);
}

// Prepares the model for stereo at kRate, then times `blocks` blocks of a 220 Hz / 331 Hz sine pair of the
// given amplitude each pass; beforeEachPass() runs at the start of every timed pass.
template <typename BeforeEachPass>
void renderAndTime(benchmark::State& state, TEffect& model, float amplitude, int blocks,
                   BeforeEachPass&& beforeEachPass)
{
    model.prepare(kRate, 2, 2);
    model.reset();

    std::vector<SampleBlock> left(kBlocks), right(kBlocks);
    for (int b = 0; b < kBlocks; ++b)
        for (int i = 0; i < kBlockSize; ++i)
        {
            const double n = b * kBlockSize + i;
            left[b][i] = amplitude * static_cast<float>(std::sin(2 * M_PI * 220 * n / kRate));
            right[b][i] = amplitude * static_cast<float>(std::sin(2 * M_PI * 331 * n / kRate));
        }
    SampleBlock in[2], out[2];
    for (auto _ : state)
    {
        beforeEachPass();
        for (int b = 0; b < blocks; ++b)
        {
            in[0] = left[b];
            in[1] = right[b];
            model.process(out, in, 0);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    const double frames = static_cast<double>(state.iterations()) * blocks * kBlockSize;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // seconds per stereo frame (printed with an SI prefix: "20n" is 20 ns)
    state.counters["per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The whole second each pass.
inline void renderAndTime(benchmark::State& state, TEffect& model, float amplitude = 0.3f)
{
    renderAndTime(state, model, amplitude, kBlocks, [] {});
}
} // namespace model_bench
