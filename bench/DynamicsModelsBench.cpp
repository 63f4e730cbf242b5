// Cost of the dynamics models: stereo 48 kHz audio in 32-sample blocks, reported per stereo frame, with each
// model's defaults and with every stage switched on (at 1x and, where the model oversamples, at 2x and 4x).
#include "bench/ModelBenchSupport.h"
#include "dsp/models/AltecCompr.h"
#include "dsp/models/DynamicsLA2A.h"
#include "dsp/models/DynamicsSSL4000.h"
#include "dsp/models/TTDynamicsLA2A.h"
#include "dsp/models/TTDynamicsLA3A.h"
#include "dsp/models/TTDynamicsSSL4000.h"
#include "dsp/models/Urei1176.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using model_bench::Settings;

struct BenchModel
{
    std::function<std::unique_ptr<TEffect>()> create;
    Settings everyStageOn;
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
        model_bench::applySettings(*model, entry.everyStageOn);
    if (setup >= 2)
        model->setParameter(entry.oversamplingIndex, static_cast<float>(setup - 1), false);
    // a loud programme, so that the detectors work
    model_bench::renderAndTime(state, *model, 0.7f);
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
