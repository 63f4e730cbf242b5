// The vocal strip's space section alone: the cost per stereo frame of
// convolving, delaying, toning and mixing with a short room and with long
// rows at several reverb times, at 48 kHz and at 96 kHz (where the convolver
// runs at half the rate), and the cost of building a response on the loader
// thread (decode, trim, engine set-up), which the audio thread never pays.
#include <benchmark/benchmark.h>

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/SillanSpaceSection.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr int kBlocks = 1500;

// Arguments: row, reverb-time factor in %, sample rate in Hz.
void spaceSectionBlocks(benchmark::State& state)
{
    const int row = static_cast<int>(state.range(0));
    const float factor = static_cast<float>(state.range(1)) * 0.01f;
    const float rate = static_cast<float>(state.range(2));
    SillanSpaceSection section;
    section.prepare(rate, 2);
    section.loadRow(row);
    section.setReverbTimeFactor(factor);
    section.setPreDelaySeconds(0.01f);
    section.setWidth(4.0f);
    section.setTone(3.0f);
    section.reset();

    std::vector<SampleBlock> left(kBlocks), right(kBlocks);
    for (int b = 0; b < kBlocks; ++b)
        for (int i = 0; i < kBlockSize; ++i)
        {
            const double n = b * kBlockSize + i;
            left[b][i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 220 * n / rate));
            right[b][i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 331 * n / rate));
        }
    SampleBlock io[2];
    std::vector<double> slowest;
    for (auto _ : state)
    {
        double passSlowest = 0.0;
        for (int b = 0; b < kBlocks; ++b)
        {
            io[0] = left[b];
            io[1] = right[b];
            const auto start = std::chrono::steady_clock::now();
            section.process(io, 2);
            passSlowest = std::max(
                passSlowest,
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        benchmark::DoNotOptimize(io[0].data());
        slowest.push_back(passSlowest);
    }
    const double frames = static_cast<double>(state.iterations()) * kBlocks * kBlockSize;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // seconds per stereo frame (printed with an SI prefix: "20n" is 20 ns)
    state.counters["per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // the median over passes of each pass's slowest block: the bounded per-block work
    std::nth_element(slowest.begin(), slowest.begin() + static_cast<std::ptrdiff_t>(slowest.size() / 2),
                     slowest.end());
    state.counters["slowest_block_us"] = slowest[slowest.size() / 2];
    state.counters["impulse_samples"] = section.loadedImpulseLength();
}
BENCHMARK(spaceSectionBlocks)
    ->ArgNames({"row", "percent", "rate"})
    ->Args({0, 100, 48000})
    ->Args({13, 100, 48000})
    ->Args({18, 100, 48000})
    ->Args({16, 100, 48000})
    ->Args({19, 100, 48000})
    ->Args({19, 200, 48000})
    ->Args({20, 200, 48000})
    ->Args({0, 100, 96000})
    ->Args({20, 200, 96000})
    ->Unit(benchmark::kMicrosecond);

// Building a response on the loader thread; the rate moves by 1 Hz between
// passes so that every pass rebuilds the same row.
void spaceResponseBuild(benchmark::State& state)
{
    const int row = static_cast<int>(state.range(0));
    SillanSpaceSection section;
    section.loadRow(row);
    section.setReverbTimeFactor(static_cast<float>(state.range(1)) * 0.01f);
    bool alternate = false;
    for (auto _ : state)
    {
        section.prepare(alternate ? 47999.0f : 48000.0f, 2);
        section.finishLoading();
        alternate = !alternate;
        // Let the convolver take the new pair and retire the old one, as audio would.
        state.PauseTiming();
        SampleBlock io[2];
        io[0].fill(SampleBlock::kFillZeros);
        io[1].fill(SampleBlock::kFillZeros);
        section.process(io, 2);
        state.ResumeTiming();
    }
}
BENCHMARK(spaceResponseBuild)
    ->ArgNames({"row", "percent"})
    ->Args({0, 100})
    ->Args({19, 100})
    ->Args({20, 200})
    ->Unit(benchmark::kMillisecond);
} // namespace
