// Cost of the product's sound: stereo 48 kHz audio through TPublicEffect and
// VantorDSP, reported per stereo frame for each oversampling mode.
#include "Tavis/app_Vantor/model/EffectFactory.h"
#include "Tavis/app_Vantor/model/HarmonicsStage.h"
#include "Tavis/app_Vantor/model/VantorDSP.h"

#include "bench/PinkNoise.h"
#include "dsp/effect/TPublicEffect.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace
{
constexpr int kHostBlock = 512;

enum class Signal
{
    tones, // two detuned tones
    noise, // pink noise around -12 dBFS RMS, as the host benchmark plays
};

/** One second of stereo audio streamed through the model in host blocks. */
void render(benchmark::State& state, TPublicEffect& effect, Signal signal)
{
    std::vector<float> left(48000), right(48000);
    if (signal == Signal::tones)
    {
        for (size_t n = 0; n < left.size(); ++n)
        {
            left[n] = 0.5f * std::sin(0.0411f * static_cast<float>(n));
            right[n] = 0.4f * std::sin(0.0173f * static_cast<float>(n) + 1.0f);
        }
    }
    else
    {
        uint32_t seed = 2024;
        auto white = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) * (2.0f / 16777216.0f) - 1.0f;
        };
        fillPinkNoise(left, white);
        fillPinkNoise(right, white);
    }
    std::vector<float> outLeft(kHostBlock), outRight(kHostBlock);
    float* outputs[] = {outLeft.data(), outRight.data()};

    size_t pos = 0;
    for (auto _ : state)
    {
        const float* inputs[] = {left.data() + pos, right.data() + pos};
        effect.process(outputs, inputs, kHostBlock);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
        pos = pos + 2 * kHostBlock <= left.size() ? pos + kHostBlock : 0;
    }
    const double frames = static_cast<double>(state.iterations()) * kHostBlock;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // seconds per stereo frame (printed with an SI prefix: "20n" is 20 ns)
    state.counters["per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Setting
{
    int parameter;
    float value;
};

/** The model at 48 kHz stereo with the settings applied and the power state set, then rendered. */
void renderWith(benchmark::State& state, std::initializer_list<Setting> settings, Signal signal,
                bool power = true)
{
    TPublicEffect effect(createEffect(VantorDSP::kTypeId));
    effect.prepare(48000.0f, 2, 2);
    effect.resetModel();
    for (const Setting& setting : settings)
        effect.setParameter(setting.parameter, setting.value);
    effect.setEnabled(power ? 1 : 0);
    effect.prepare(48000.0f, 2, 2);
    render(state, effect, signal);
}

/** A working setting: compressing, half parallel, Rev. XT, some harmonics, on two tones. */
void renderStereo(benchmark::State& state)
{
    renderWith(state,
               {{VantorDSP::kThreshold, 0.3f},
                {VantorDSP::kCompression, 0.5f},
                {VantorDSP::kSideThreshold, 0.3f},
                {VantorDSP::kSideCompression, 0.5f},
                {VantorDSP::kParallel, 50.0f},
                {VantorDSP::kRevision, 1.0f},
                {VantorDSP::kHarmonics, 3.0f},
                {VantorDSP::kLfSens, 6.0f},
                {VantorDSP::kMode, state.range(1) != 0 ? 1.0f : 0.0f},
                {VantorDSP::kOversampling, static_cast<float>(state.range(0))}},
               Signal::tones);
}

/** The plug-in's default setting, as a fresh instance in a host starts (threshold 0.5 V,
    compression 0.5, fully wet, harmonics 0 dB, no LF sensitivity), in each revision, on pink noise. */
void renderDefaults(benchmark::State& state)
{
    renderWith(state,
               {{VantorDSP::kThreshold, 0.5f},
                {VantorDSP::kCompression, 0.5f},
                {VantorDSP::kSideThreshold, 0.5f},
                {VantorDSP::kSideCompression, 0.5f},
                {VantorDSP::kParallel, 100.0f},
                {VantorDSP::kHarmonics, 0.0f},
                {VantorDSP::kLfSens, 0.0f},
                {VantorDSP::kRevision, static_cast<float>(state.range(1))},
                {VantorDSP::kOversampling, static_cast<float>(state.range(0))}},
               Signal::noise);
}

/** Power off at the plug-in's default setting: the pass-through with the oversampled path's latency. */
void renderPowerOff(benchmark::State& state)
{
    renderWith(state, {{VantorDSP::kOversampling, static_cast<float>(state.range(0))}}, Signal::noise, false);
}

// The harmonics stage alone on a stereo pair at 96 kHz (the 2x rate), per
// stereo sample.
void harmonicsStereo(benchmark::State& state)
{
    HarmonicsStage stage;
    stage.prepare(96000.0f, 2);
    stage.setVoicing(static_cast<int>(state.range(0)));
    constexpr int kInputBlocks = 64;
    std::vector<SampleBlock> left(kInputBlocks), right(kInputBlocks);
    for (int b = 0; b < kInputBlocks; ++b)
        for (int i = 0; i < kBlockSize; ++i)
        {
            const float n = static_cast<float>(b * kBlockSize + i);
            left[static_cast<size_t>(b)][i] = 0.5f * std::sin(0.01f * n);
            right[static_cast<size_t>(b)][i] = 0.4f * std::sin(0.013f * n);
        }
    SampleBlock blocks[2];
    size_t b = 0;
    for (auto _ : state)
    {
        blocks[0] = left[b];
        blocks[1] = right[b];
        stage.process(blocks, 4.0f);
        benchmark::DoNotOptimize(blocks[0].data());
        benchmark::ClobberMemory();
        b = (b + 1) % kInputBlocks;
    }
    const double samples = static_cast<double>(state.iterations()) * kBlockSize;
    state.counters["per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

// Arguments: oversampling parameter (0 off, 1 2x, 2 4x), mid/side mode.
BENCHMARK(renderStereo)->ArgNames({"oversampling", "midside"})->ArgsProduct({{0, 1, 2}, {0, 1}});
// Arguments: oversampling parameter, revision (0 Rev. VU, 1 Rev. XT, 2 Rev. A).
BENCHMARK(renderDefaults)->ArgNames({"oversampling", "revision"})->ArgsProduct({{0, 1, 2}, {0, 1, 2}});
// Argument: oversampling parameter.
BENCHMARK(renderPowerOff)->ArgName("oversampling")->Arg(0)->Arg(1)->Arg(2);
// Argument: the voicing (1 shelves, 2 peaks).
BENCHMARK(harmonicsStereo)->ArgName("voicing")->Arg(1)->Arg(2);
