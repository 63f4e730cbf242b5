// Cost of the vocal channel strip: stereo 48 kHz audio in 32-sample blocks, reported per stereo frame,
// with its defaults, with every section on, with every section on but the space section, with every
// section on at 4x oversampling, and with every section on and the longest stored response at full
// reverb time.
#include "bench/ModelBenchSupport.h"
#include "dsp/models/TaviSillanProcessor.h"

#include <memory>

namespace
{
using model_bench::Settings;
using Strip = TaviSillanProcessor;

const Settings kEverySectionOn = {
    {Strip::kMicPreModel, 3},   {Strip::kMicPreHighpass, 1}, {Strip::kTapeModel, 4},
    {Strip::kTapeAmount, 6},    {Strip::kEnhancerAmount, 5}, {Strip::kDeboxAmount, 6},
    {Strip::kDeEsserAmount, 6}, {Strip::kExpanderGate, -40}, {Strip::kCompressorAmount, 12},
    {Strip::kEqLowGain, 6},     {Strip::kEqMidGain, -4},     {Strip::kEqHighGain, 5},
    {Strip::kEqHighpass, 1},    {Strip::kSpaceAmount, 5},    {Strip::kSpaceDepth, 0.01f},
    {Strip::kDelayModel, 4},    {Strip::kDelayAmount, 5},    {Strip::kLimiterThreshold, -6},
};

// Arguments: setup (0 defaults: stored row 0, a 0.19 s room; 1 every section on; 2 every section on but
// the space section; 3 every section on, oversampled 4x; 4 every section on with row 20, 7.3 s, at 200 %).
void renderStrip(benchmark::State& state)
{
    auto strip = std::make_unique<Strip>();
    Settings settings;
    const int setup = static_cast<int>(state.range(0));
    if (setup > 0)
        settings = kEverySectionOn;
    if (setup == 2)
        settings.emplace_back(Strip::kSpacePower, 0);
    if (setup == 3)
        settings.emplace_back(Strip::kOversampling, 2);
    if (setup == 4)
        settings.insert(settings.end(), {{Strip::kSpaceModel, 20}, {Strip::kReverbTimeMult, 200}});
    model_bench::applySettings(*strip, settings);
    // the responses are built off this thread: wait for them before timing
    strip->prepare(model_bench::kRate, 2, 2);
    if (!strip->spaceSection().finishLoading())
    {
        state.SkipWithError("the space response did not load");
        return;
    }
    model_bench::renderAndTime(state, *strip);
}
BENCHMARK(renderStrip)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
} // namespace
