// Cost of the enhancer and echo models: stereo 48 kHz audio in 32-sample blocks, reported per stereo
// frame, with each model's defaults and with every stage switched on.
#include "bench/ModelBenchSupport.h"
#include "dsp/models/BinsonEchorec.h"
#include "dsp/models/DBX180A.h"
#include "dsp/models/Dolby361.h"
#include "dsp/models/QRVEchorec.h"
#include "dsp/models/TaviKindra.h"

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
    Settings defaults;
    Settings everyStageOn;
};

const BenchModel kModels[] = {
    {Dolby361::create, {}, {{Dolby361::kCompression, 100}, {Dolby361::kWet, 100}, {Dolby361::kLevel, 6}}},
    {DBX180A::create, {}, {{DBX180A::kCompression, 90}, {DBX180A::kWet, 100}, {DBX180A::kLevel, 6}}},
    {TaviKindra::create,
     {{TaviKindra::kModel, 0}},
     {{TaviKindra::kModel, 0}, {TaviKindra::kCompression, 100}, {TaviKindra::kWet, 100}}},
    {TaviKindra::create, {{TaviKindra::kModel, 1}}, {{TaviKindra::kModel, 1}, {TaviKindra::kWet, 100}}},
    {BinsonEchorec::create,
     {},
     {{BinsonEchorec::kFeedbackTop, 5},
      {BinsonEchorec::kSelectorTop, 2},
      {BinsonEchorec::kRec1Top + 1, 1},
      {BinsonEchorec::kRec1Top + 2, 1},
      {BinsonEchorec::kFeedbackBottom, 4},
      {BinsonEchorec::kSelectorBottom, 2},
      {BinsonEchorec::kRec1Bottom, 1},
      {BinsonEchorec::kStereoMode, 2},
      {BinsonEchorec::kWow, 6},
      {BinsonEchorec::kEqOn, 1},
      {BinsonEchorec::kEq1Gain, 6},
      {BinsonEchorec::kEq2Gain, -4},
      {BinsonEchorec::kStereoHideShow, 1},
      {BinsonEchorec::kNoise, 3}}},
    {QRVEchorec::create,
     {},
     {{QRVEchorec::kSwell, 6}, {QRVEchorec::kSelector, 2}, {QRVEchorec::kSwitch, 11}}},
};

// Arguments: model (0 Dolby361, 1 DBX180A, 2 TaviKindra on its four-band engine, 3 TaviKindra on its
// compander engine, 4 BinsonEchorec, 5 QRVEchorec); setup (0 defaults, 1 every stage on: for the echo all
// four heads of both sets playing, feedback, EQ, wow and noise).
void renderModel(benchmark::State& state)
{
    const BenchModel& entry = kModels[state.range(0)];
    auto model = entry.create();
    model_bench::applySettings(*model, state.range(1) == 0 ? entry.defaults : entry.everyStageOn);
    model_bench::renderAndTime(state, *model);
}

void modelArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"model", "setup"});
    for (int m = 0; m < static_cast<int>(std::size(kModels)); ++m)
    {
        b->Args({m, 0});
        b->Args({m, 1});
    }
}
} // namespace

BENCHMARK(renderModel)->Apply(modelArguments)->Unit(benchmark::kMicrosecond);
