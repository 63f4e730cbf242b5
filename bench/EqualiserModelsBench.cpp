// Cost of the equaliser models: stereo 48 kHz audio in 32-sample blocks,
// reported per stereo frame, with each model's defaults and with every stage
// switched on (at 1x and, where the model oversamples, at 2x).
#include "bench/ModelBenchSupport.h"
#include "dsp/models/EQPultecDSP.h"
#include "dsp/models/NeumannW495b.h"
#include "dsp/models/Neve1084.h"
#include "dsp/models/TAPI550A.h"
#include "dsp/models/TT1084.h"
#include "dsp/models/TTEQP1A.h"
#include "dsp/models/TT_API550A.h"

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
    // knobs that glide (redesigning sections every block), the ends they travel between, and the travel in
    // blocks
    std::vector<int> gliding = {};
    float glideFrom = 0.0f;
    float glideTo = 0.0f;
    int glideBlocks = 0;
};

using P = EQPultecDSP;
using N = NeumannW495b;
using V = Neve1084;
using A = TAPI550A;

const BenchModel kModels[] = {
    {P::create,
     {{P::kClipper, 0},
      {P::kPeakBoost, 8},
      {P::kDipBoost, 3},
      {P::kSecondPeakBoost, 7},
      {P::kLowBoost, 9},
      {P::kHighBoost, 8},
      {P::kHighAtten, 5},
      {P::kLowCut, 3},
      {P::kHighCut, 6}},
     P::kOversampling,
     {P::kLowBoost, P::kLowAtten, P::kBandwidth, P::kHighBoost, P::kHighAtten},
     0.0f,
     10.0f,
     100},
    {TTEQP1A::create, {{2, 9}, {3, 4}, {6, 8}, {7, 5}}, -1},
    {V::create,
     {{V::kGain, 0.85f},
      {V::kHighGain, 0.8f},
      {V::kMid1Gain, 0.2f},
      {V::kMid2Gain, 0.7f},
      {V::kLowGain, 0.8f}},
     V::kOversampling,
     {V::kLowGain, V::kLowFreq},
     0.0f,
     1.0f,
     1000},
    {TT1084::create, {{0, 6}, {2, 8}, {5, -6}, {13, 9}}, -1},
    {N::create,
     {{N::kHighGain, 8}, {N::kMidGain, 2}, {N::kLowGain, 9}, {N::kHighpass, 2}, {N::kLowpass, 3}},
     N::kOversampling},
    {A::create,
     {{A::kHighGain, 0.9f},
      {A::kHighMode, 0},
      {A::kMid1Gain, 0.2f},
      {A::kMid2Gain, 0.8f},
      {A::kLowGain, 0.7f},
      {A::kLowMode, 0},
      {A::kBandpassPower, 1}},
     A::kOversampling,
     {A::kLowGain},
     0.0f,
     1.0f,
     1000},
    {TT_API550A::create, {{3, 10}, {4, 0}, {7, -8}, {10, 6}, {13, 5}, {14, 0}, {16, 1}}, -1},
};

// Arguments: model (0 EQPultecDSP, 1 TTEQP1A, 2 Neve1084, 3 TT1084, 4 NeumannW495b, 5 TAPI550A,
// 6 TT_API550A); setup (0 defaults, 1 every stage on at 1x, 2 every stage on at 2x, 3 every stage on at
// 1x while the gliding knobs travel end to end, timed over the travel only).
void renderModel(benchmark::State& state)
{
    const BenchModel& entry = kModels[state.range(0)];
    const int setup = static_cast<int>(state.range(1));
    auto model = entry.create();
    if (setup >= 1)
        model_bench::applySettings(*model, entry.everyStageOn);
    if (setup == 3 && entry.gliding.empty())
    {
        state.SkipWithError("no gliding knobs");
        return;
    }
    if (setup == 2)
    {
        if (entry.oversamplingIndex < 0)
        {
            state.SkipWithError("no oversampling");
            return;
        }
        model->setParameter(entry.oversamplingIndex, 1, false);
    }
    const int blocks = setup == 3 ? entry.glideBlocks : model_bench::kBlocks;
    bool rising = true;
    model_bench::renderAndTime(state, *model, 0.3f, blocks,
                               [&]
                               {
                                   if (setup == 3)
                                   {
                                       for (int index : entry.gliding)
                                           model->setParameter(
                                               index, rising ? entry.glideTo : entry.glideFrom, false);
                                       rising = !rising;
                                   }
                               });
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
        if (!kModels[m].gliding.empty())
            b->Args({m, 3});
    }
}
} // namespace

BENCHMARK(renderModel)->Apply(modelArguments)->Unit(benchmark::kMicrosecond);
