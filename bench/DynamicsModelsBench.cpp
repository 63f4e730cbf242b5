// Cost of the dynamics models: stereo 48 kHz audio in 32-sample blocks, reported per stereo frame, with each
// model's defaults and with every stage switched on (at 1x and, where the model oversamples, at 2x and 4x).
#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/AltecCompr.h"
#include "dsp/models/DynamicsLA2A.h"
#include "dsp/models/DynamicsSSL4000.h"
#include "dsp/models/TTDynamicsLA2A.h"
#include "dsp/models/TTDynamicsLA3A.h"
#include "dsp/models/TTDynamicsSSL4000.h"
#include "dsp/models/Urei1176.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kBlocks = 1500; // one second

struct BenchModel
{
    std::function<std::unique_ptr<TEffect>()> create;
    std::vector<std::pair<int, float>> everyStageOn;
    int oversamplingIndex;
};

const BenchModel kModels[] = {
    {AltecCompr::create, {{AltecCompr::kSustain, 24}, {AltecCompr::kRatio, 10}}, -1},
    {Urei1176::create,
     {{Urei1176::kInput, -6},
      {Urei1176::kRatio, 4},
      {Urei1176::kParallel, 70},
      {Urei1176::kHarmonics, 10},
      {Urei1176::kLfSens, 6}},
     Urei1176::kOversampling},
    {DynamicsLA2A::create,
     {{DynamicsLA2A::kPeakReduction, 80},
      {DynamicsLA2A::kCompLimit, 1},
      {DynamicsLA2A::kParallel, 70},
      {DynamicsLA2A::kHarmonics, 10},
      {DynamicsLA2A::kSidechain, 200}},
     DynamicsLA2A::kOversampling},
    {TTDynamicsLA3A::create, {{DynamicsLA2A::kPeakReduction, 80}, {DynamicsLA2A::kHarmonics, 10}}, -1},
    {TTDynamicsLA2A::create, {{TTDynamicsLA2A::kPeakReduction, 80}, {TTDynamicsLA2A::kParallel, 70}}, -1},
    {DynamicsSSL4000::create,
     {{DynamicsSSL4000::kThreshold, -10},
      {DynamicsSSL4000::kRatio, 0.8f},
      {DynamicsSSL4000::kRelease, 1},
      {DynamicsSSL4000::kSidechain, 150},
      {DynamicsSSL4000::kParallel, 60}},
     -1},
    {TTDynamicsSSL4000::create, {{DynamicsSSL4000::kThreshold, -10}, {DynamicsSSL4000::kRelease, 1.3f}}, -1},
};

// Arguments: model (0 AltecCompr, 1 Urei1176, 2 DynamicsLA2A, 3 TTDynamicsLA3A, 4 TTDynamicsLA2A,
// 5 DynamicsSSL4000, 6 TTDynamicsSSL4000); setup (0
// defaults, 1 every stage on at 1x, 2 at 2x, 3 at 4x).
void renderModel(benchmark::State& state)
{
    const BenchModel& entry = kModels[state.range(0)];
    const int setup = static_cast<int>(state.range(1));
    auto model = entry.create();
    if (setup >= 1)
        for (const auto& [index, value] : entry.everyStageOn)
            model->setParameter(index, value, false);
    if (setup >= 2)
        model->setParameter(entry.oversamplingIndex, static_cast<float>(setup - 1), false);
    model->prepare(kRate, 2, 2);
    model->reset();

    // a loud programme, so that the detectors work
    std::vector<SampleBlock> left(kBlocks), right(kBlocks);
    for (int b = 0; b < kBlocks; ++b)
        for (int i = 0; i < kBlockSize; ++i)
        {
            const double n = b * kBlockSize + i;
            left[b][i] = 0.7f * static_cast<float>(std::sin(2 * M_PI * 220 * n / kRate));
            right[b][i] = 0.7f * static_cast<float>(std::sin(2 * M_PI * 331 * n / kRate));
        }
    SampleBlock in[2], out[2];
    for (auto _ : state)
    {
        for (int b = 0; b < kBlocks; ++b)
        {
            in[0] = left[b];
            in[1] = right[b];
            model->process(out, in, 0);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    const double frames = static_cast<double>(state.iterations()) * kBlocks * kBlockSize;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // seconds per stereo frame (printed with an SI prefix: "20n" is 20 ns)
    state.counters["per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void modelArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"model", "setup"});
    for (int m = 0; m < static_cast<int>(std::size(kModels)); ++m)
    {
        b->Args({m, 0});
        b->Args({m, 1});
        if (kModels[m].oversamplingIndex >= 0)
        {
            b->Args({m, 2});
            b->Args({m, 3});
        }
    }
}
} // namespace

BENCHMARK(renderModel)->Apply(modelArguments)->Unit(benchmark::kMicrosecond);
