#pragma once

// The offline checks every library model passes, driven by one row per model.
//
// A family's test file lists one row per model and instantiates the suite:
//
//   const ModelRow kRows[] = {
//       {"NeumannW495b", [] { return NeumannW495b::create(); }, 405, 6, false,
//        {{"High Freq", nullptr, ParameterDescriptor::kStepped, 0, 2}, ...}, // every row of the table
//        NeumannW495b::kOversampling, {0, 3},                             // latency at setting 0, 1
//        {{NeumannW495b::kHighGain, 8}, ...}},                            // every stage on
//   };
//   INSTANTIATE_TEST_SUITE_P(SteppedEqualiser, ModelHarness, ::testing::ValuesIn(kRows), modelRowName);
//
// The model's own numbers (responses, laws, edge cases) go in tables of
// cases next to the rows; model_render renders and measures.

#include "dsp/effect/TEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** One parameter row as the model's table must hold it; a null unit means none. */
struct DescriptorExpectation
{
    const char* name;
    const char* unit;
    int kind;
    float minimum;
    float maximum;
};

struct ModelRow
{
    static constexpr int kNoTypeId = -1;
    static constexpr int kNoOversampling = -1;

    const char* name;
    std::function<std::unique_ptr<TEffect>()> create;
    int typeId = kNoTypeId;
    int classCode = 6;
    bool followsTempo = false;
    std::vector<DescriptorExpectation> parameters;
    /** Index of the model's oversampling parameter, or kNoOversampling. */
    int oversamplingIndex = kNoOversampling;
    /** latencySamples at oversampling setting 0, 1, ...; one entry without the parameter. */
    std::vector<int> latencies = {0};
    /** Settings (index, value in units) that switch every stage of the model on. */
    std::vector<std::pair<int, float>> everyStageOn = {};
    /** The largest |output| silence may give (a model's noise floor). */
    float silenceFloor = 0.0f;
    /** What the model multiplies its input by when switched off (1: a plain pass-through). */
    float switchedOffGain = 1.0f;
    /** Rows that change nothing and whose setParameter returns 0 (an adapter's fixed inner setting). */
    std::vector<int> inertIndices = {};
    /** What the model adds to the caller's size hint (a long delay line's extra block). */
    int extraSizeHint = 0;
    /** What the model's info must report as runsWhenOff: switched off, it keeps processing (its tail
        rings out, or it ignores the switch) instead of passing its input through. The harness then
        checks that its tail dies away; the model's own tests cover the rest. */
    bool runsWhenOff = false;
    /** Settings for the comparison of one frequency's gain across sample rates. A model whose start
        settings mix in a wet path delayed by a fixed number of samples (so its phase against the dry
        signal moves with the rate) switches that path off here; its own tests cover the path. */
    std::vector<std::pair<int, float>> rateComparisonSettings = {};
};

std::string modelRowName(const ::testing::TestParamInfo<ModelRow>& info);

/** A model built by its create, set up by each test. */
class ModelHarness : public ::testing::TestWithParam<ModelRow>
{
protected:
    /** A new model with the given settings applied, prepared for two channels at the rate, run until its
        gliding controls have arrived, and reset. */
    static std::unique_ptr<TEffect> makeModel(const ModelRow& row,
                                              const std::vector<std::pair<int, float>>& settings,
                                              float sampleRate = 44100.0f);
    /** The same, as users get the model: from the factory by its type id; a model without one (it only
        ever runs inside an owner that the factory hands out) inside the factory's guard. */
    static std::unique_ptr<TEffect> makeUsersModel(const ModelRow& row,
                                                   const std::vector<std::pair<int, float>>& settings);
    /** The row's settings plus its oversampling parameter at the setting (none without one). */
    static std::vector<std::pair<int, float>>
    withOversampling(const ModelRow& row, std::vector<std::pair<int, float>> settings, int setting);
};

/** Stereo rendering helpers shared by the harness and the family tests. */
namespace model_render
{
using Stereo = std::pair<std::vector<float>, std::vector<float>>;

/** Runs the model over the whole signal in 32-sample blocks (a partial last block is zero-padded). */
Stereo renderBlocks(TEffect& model, const Stereo& input);
/** Left and right sines of the amplitude; a different phase on the right. */
Stereo sine(float frequencyHz, float amplitude, float sampleRate, int length);
/** Uncorrelated white noise in [-amplitude, amplitude]. */
Stereo noise(float amplitude, int length, unsigned seed = 1);
/** The gain in dB of the model at one frequency (a -30 dBFS sine, last half of 0.5 s). */
double gainDbAt(TEffect& model, float frequencyHz, float sampleRate);
} // namespace model_render

/** How many allocations the calling thread makes while work runs (counted by the
    allocation functions this test binary replaces). */
int allocationsDuring(const std::function<void()>& work);
