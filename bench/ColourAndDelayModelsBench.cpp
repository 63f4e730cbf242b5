// Cost of the colour processors, the tapped delay and the modulation processor: stereo 48 kHz audio in
// 32-sample blocks, reported per stereo frame, with each model's defaults and
// with every stage switched on.
#include "bench/ModelBenchSupport.h"
#include "dsp/models/TTSSLfusion.h"
#include "dsp/models/TaviBrasaDSP.h"
#include "dsp/models/TaviOrvelDSP.h"
#include "dsp/models/VrAdaStd1.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using model_bench::Settings;

// Each row pairs a factory with a settings list, so every benchmark run builds its own model and
// inherits no delay lines or parameters from the run before. The unnamed namespace matters: other
// bench files define a BenchModel with different fields.
struct BenchModel
{
    std::function<std::unique_ptr<TEffect>()> create;
    Settings everyStageOn;
};

using F = TTSSLfusion;
using B = TaviBrasaDSP;

// Must stay above kModels, whose initialiser copies it: namespace-scope objects in one source file
// are constructed in order of definition.
const Settings kBrasaChannelStages = {{1, 2},
                                      {3, 1},
                                      {4, 5},
                                      {7, 1},
                                      {9, 3},
                                      {11, -4},
                                      {12, 1},
                                      {13, -4},
                                      {17, 1},
                                      {19, 1},
                                      {20, 7},
                                      {23, 1},
                                      {25, -2},
                                      {27, 5},
                                      {28, 1},
                                      {29, 0},
                                      {B::kStereoOn, 1},
                                      {37, 2},
                                      {38, 1},
                                      {B::kTransformerMix, 80}};

// The list comes in by value, so the append changes only the copy. Rows 1 and 2 of kModels are
// built from the same stage table and differ in this last entry alone.
Settings withMidSide(Settings settings, bool on)
{
    settings.emplace_back(B::kMidSideMode, on ? 1.0f : 0.0f);
    return settings;
}

// every tap, regeneration, age, modulation, in the tempo-synced mode
Settings delayStagesOn()
{
    using V = VrAdaStd1;
    Settings settings = {{V::kAge, 80},       {V::kRegenerationOn, 1}, {V::kRegenLevel, 60},
                         {V::kStereoMode, 1}, {V::kQuantize, 30},      {V::kDelayMode, 2},
                         {V::kDelayMod, 50}};
    // Adds two entries per tap, one for each side, so the list ends up with 7 + 2 * kTaps settings
    // and follows kTaps if it changes.
    for (int tap = 0; tap < V::kTaps; ++tap)
    {
        settings.emplace_back(V::leftTapOnRow(tap), 1.0f);
        settings.emplace_back(V::rightTapOnRow(tap), 1.0f);
    }
    return settings;
}

// the engine pair in dual operation with EQ, random modulation and width (the defaults run the Dimension
// pair)
Settings modulationStagesOn(int inputMode)
{
    using O = TaviOrvelDSP;
    // Only this entry differs between the three rows built here. The sums further down, such as
    // kEnsemble1 + 6, are index arithmetic and depend on the parameter order in the model.
    return {{O::kInputMode, float(inputMode)},
            {O::kEqOn, 1},
            {O::kEq1Gain, 4},
            {O::kEq2Gain, -3},
            {O::kRandom, 40},
            {O::kDual, 1},
            {O::kStereo, 40},
            {O::kMix, 70},
            {O::kEnsemble1 + 6, 40},
            {O::kDimension1 + 3, 1}};
}

// A row's position is the model number used on the command line and in the reported names.
// Inserting a row in the middle renumbers those after it and breaks comparison with earlier
// results, so the list above renderModel has to change with it.
const BenchModel kModels[] = {
    {F::create,
     {{F::kHighPass, 2},
      {F::kVintageDriveOn, 1},
      {F::kDrive, 6},
      {F::kDriveMix, 80},
      {F::kVioletEqOn, 1},
      {F::kLowGain, 4},
      {F::kHighGain, -3},
      {F::kHfComprOn, 1},
      {F::kThreshold, -5},
      {F::kStereoOn, 1},
      {F::kWidth, 3},
      {F::kTransformerOn, 1},
      {F::kTransformerMix, 70}}},
    {B::create, withMidSide(kBrasaChannelStages, false)},
    {B::create, withMidSide(kBrasaChannelStages, true)},
    {VrAdaStd1::create, delayStagesOn()},
    {TaviOrvelDSP::create, modulationStagesOn(TaviOrvelDSP::kDimensionPair)},
    {TaviOrvelDSP::create, modulationStagesOn(TaviOrvelDSP::kEnsemblePair)},
    {TaviOrvelDSP::create, modulationStagesOn(TaviOrvelDSP::kSymphonicPair)},
};

// Arguments: model (0 TTSSLfusion, 1 TaviBrasaDSP left/right, 2 TaviBrasaDSP mid/side, 3 VrAdaStd1, 4-6
// TaviOrvelDSP Dimension, Ensemble, Symphonic); setup (0 defaults, 1 every stage on).
void renderModel(benchmark::State& state)
{
    // The index is not checked here; modelArguments keeps it in range by registering only numbers
    // below the table size.
    const BenchModel& entry = kModels[state.range(0)];
    auto model = entry.create();
    // Setup 0 leaves the model exactly as its factory returned it.
    if (state.range(1) == 1)
        model_bench::applySettings(*model, entry.everyStageOn);
    model_bench::renderAndTime(state, *model);
}

// Registers each row twice, with setup 0 and setup 1, so seven rows give 14 runs. A new row is
// picked up without a change here.
void modelArguments(benchmark::internal::Benchmark* b)
{
    // Labels the arguments in the report, as in renderModel/model:2/setup:1.
    b->ArgNames({"model", "setup"});
    for (int m = 0; m < static_cast<int>(std::size(kModels)); ++m)
    {
        b->Args({m, 0});
        b->Args({m, 1});
    }
}
} // namespace

BENCHMARK(renderModel)->Apply(modelArguments)->Unit(benchmark::kMicrosecond);
