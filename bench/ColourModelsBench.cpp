// Cost of the tape, console, valve and variable-mu models: stereo 48 kHz
// audio in 32-sample blocks, reported per stereo frame, with each model's
// defaults and with every stage switched on (at 1x and, where the model
// oversamples, oversampled).
#include "bench/ModelBenchSupport.h"
#include "dsp/models/CakeTapeSim.h"
#include "dsp/models/ConsoleTape.h"
#include "dsp/models/Fairchild670.h"
#include "dsp/models/MixBusDSP.h"
#include "dsp/models/TTConsoleEmulation.h"
#include "dsp/models/TTCultureVulture.h"
#include "dsp/models/TTTapeEmulation.h"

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

using T = CakeTapeSim;
using M = MixBusDSP;
using C = ConsoleTape;
using V = TTCultureVulture;
using F = Fairchild670;

const BenchModel kModels[] = {
    {T::create,
     {{T::kRecLevel, 6}, {T::kTapeSpeed, 1}, {T::kBias, 1}, {T::kNoiseLevel, 10}, {T::kWowFlutter, 40}},
     T::kOversampling},
    {M::create, {{M::kConsoleModel, 1}, {M::kInputTrim, 3}, {M::kMixLevel, 2}, {M::kInstance, 7}}, -1},
    {C::create,
     {{C::kConsoleModel, 2},
      {C::kInputTrim, 3},
      {C::kMicPre, 1},
      {C::kRecLevel, 6},
      {C::kTapeSpeed, 2},
      {C::kBias, 1},
      {C::kWowFlutter, 40}},
     C::kOversampling},
    {TTTapeEmulation::create, {{0, 9}, {2, 1}, {3, 1}, {4, 40}}, -1},
    {TTConsoleEmulation::create, {{0, 1}, {1, 4}, {2, 1}, {5, 11}}, -1},
    {V::create,
     {{V::kDrive, 12},
      {V::kOverdrive, 1},
      {V::kDistType, 5},
      {V::kBias, 6},
      {V::kFilter, 1},
      {V::kOutputDamping, 1},
      {V::kParallel, 70},
      {V::kFilterHpf, 1}},
     -1},
    {F::create,
     {{F::kRightSideThreshold, 6},
      {F::kLeftMidThreshold, 7},
      {F::kRightSideMode, 4},
      {F::kLeftMidMode, 5},
      {F::kParallelMix, 80},
      {F::kModel, 2},
      {F::kHarmonics, 6},
      {F::kRightSideSidechain, 100}},
     F::kOversampling},
};

// Arguments: model (0 CakeTapeSim, 1 MixBusDSP, 2 ConsoleTape, 3 TTTapeEmulation, 4 TTConsoleEmulation,
// 5 TTCultureVulture, 6 Fairchild670); setup (0 defaults, 1 every stage on at 1x, 2 every stage on
// oversampled).
void renderModel(benchmark::State& state)
{
    const BenchModel& entry = kModels[state.range(0)];
    const int setup = static_cast<int>(state.range(1));
    auto model = entry.create();
    if (setup >= 1)
        model_bench::applySettings(*model, entry.everyStageOn);
    if (setup == 2)
        model->setParameter(entry.oversamplingIndex, 1, false);
    model_bench::renderAndTime(state, *model);
}

void modelArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"model", "setup"});
    for (int m = 0; m < static_cast<int>(std::size(kModels)); ++m)
    {
        b->Args({m, 0});
        b->Args({m, 1});
        if (kModels[m].oversamplingIndex >= 0)
            b->Args({m, 2});
    }
}
} // namespace

BENCHMARK(renderModel)->Apply(modelArguments)->Unit(benchmark::kMicrosecond);
