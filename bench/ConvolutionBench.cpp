// Per-block cost of the convolution road: the partitioned convolution and the
// impulse convolver on impulse lengths of the stored tables (0.19 s and 4 s at
// 44.1 kHz), the spectrum analyzer, and decoding a long sample table.
#include <benchmark/benchmark.h>

#include "dsp/spectral/ImpulseConvolver.h"
#include "dsp/spectral/PartitionedConvolution.h"
#include "dsp/spectral/SpectrumAnalyzer.h"
#include "dsp/tables/SampleTableCodec.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

// The envelope is scaled to the length, so short and long impulses have the same shape: the factor
// is 1 at the start, about 0.22 halfway (e^-1.5) and about 0.05 at the end (e^-3). A given seed
// repeats the same impulse on every run, which keeps timings comparable.
std::vector<float> decayingNoise(int length, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> h(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        h[static_cast<size_t>(i)] = noise(generator) * std::exp(-3.0f * static_cast<float>(i) / length);
    return h;
}

// Times each call. slowest_call_ns is the median, over runs of 256 calls (two
// partition periods of the largest segments), of the slowest call in the run:
// the bounded per-block work the staged schedule promises, with the rare
// preemption of a shared machine filtered out.
template <typename Call> void timeCalls(benchmark::State& state, Call call)
{
    constexpr size_t kRun = 256;
    std::vector<double> slowest;
    double runMax = 0.0;
    size_t inRun = 0;
    for (auto _ : state)
    {
        // The clock reads sit inside the benchmark loop, so the mean time reported by the
        // framework includes them.
        const auto start = std::chrono::steady_clock::now();
        call();
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        runMax = std::max(runMax, ns);
        // Counting before comparing closes a run on its 256th call, with that call included in
        // runMax.
        if (++inRun == kRun)
        {
            // push_back may reallocate, so it is kept out of the framework's timing.
            state.PauseTiming();
            slowest.push_back(runMax);
            state.ResumeTiming();
            runMax = 0.0;
            inRun = 0;
        }
    }
    // With fewer than 256 iterations no run has been completed, and the partial maximum stands in,
    // so the median below always has an element. Otherwise an unfinished last run is dropped: 600
    // iterations give two entries and leave out the final 88 calls.
    if (slowest.empty())
        slowest.push_back(runMax);
    // Only the middle element has to be in place, so a full sort is not needed. For an even count
    // this takes the upper of the two middle values: with four entries, index 2.
    std::nth_element(slowest.begin(), slowest.begin() + static_cast<std::ptrdiff_t>(slowest.size() / 2),
                     slowest.end());
    state.counters["slowest_call_ns"] = slowest[slowest.size() / 2];
}

void partitionedConvolutionBlock(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    // The 3 passed to configure matches the number of entries here; change them together.
    const int factors[] = {8, 16, 8};
    PartitionedConvolution convolution;
    convolution.configure(32, 3, factors, length, 32);
    const std::vector<float> h = decayingNoise(length, 1u);
    // Only a pointer is passed, so the length has to be known from configure, which therefore
    // comes first.
    convolution.loadImpulse(h.data());
    alignas(16) float block[32];
    for (int i = 0; i < 32; ++i)
        block[i] = std::sin(0.1f * static_cast<float>(i));
    timeCalls(state,
              [&]
              {
                  convolution.process(block, block);
                  benchmark::DoNotOptimize(block);
              });
}
BENCHMARK(partitionedConvolutionBlock)->Arg(8378)->Arg(176401);

void impulseConvolverStereoBlock(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    ImpulseConvolver convolver;
    convolver.setSampleRate(44100.0f, 2);
    // Different seeds keep the two channels from carrying the same impulse.
    const std::vector<float> left = decayingNoise(length, 2u), right = decayingNoise(length, 3u);
    const float* pair[2] = {left.data(), right.data()};
    // The impulse is given the same 44100 Hz as the convolver, so no rate difference enters the
    // figure.
    convolver.loadImpulse(pair, length, 44100.0f);
    SampleBlock blocks[2];
    blocks[0].fill(SampleBlock::kFillNoise);
    blocks[1].fill(SampleBlock::kFillNoise);
    timeCalls(state,
              [&]
              {
                  convolver.processBlock(blocks, blocks);
                  // The output is the next call's input, so each pass is scaled down by half
                  // before it goes round again. Both multiplications are part of the timed call.
                  blocks[0] *= 0.5f;
                  blocks[1] *= 0.5f;
                  benchmark::DoNotOptimize(blocks);
              });
}
BENCHMARK(impulseConvolverStereoBlock)->Arg(8378)->Arg(176401);

void spectrumAnalyzerBlock(benchmark::State& state)
{
    auto analyzer = std::make_unique<SpectrumAnalyzer>(20000.0f);
    SampleBlock blocks[2];
    blocks[0].fill(SampleBlock::kFillNoise);
    blocks[1].fill(SampleBlock::kFillNoise);
    timeCalls(state,
              [&]
              {
                  analyzer->pushBlock(blocks);
                  benchmark::DoNotOptimize(analyzer.get());
              });
}
BENCHMARK(spectrumAnalyzerBlock);

// Builds and encodes a table once, then times the decoding alone.
void decodeLongStereoTable(benchmark::State& state)
{
    const int n = 176401;
    std::vector<std::int32_t> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
    const std::vector<float> source = decayingNoise(n, 4u);
    for (int i = 0; i < n; ++i)
    {
        // The source lies within ±0.5, so scaling by 2^21 gives integers within ±2^20; 0.25
        // becomes 524288.
        left[static_cast<size_t>(i)] = static_cast<std::int32_t>(source[static_cast<size_t>(i)] * 2097152.0f);
        // Half of the left channel, rounded towards zero, makes the channels strongly correlated,
        // the kind of signal mid/side coding suits.
        right[static_cast<size_t>(i)] = left[static_cast<size_t>(i)] / 2;
    }
    // Three header words come first and the encoded blocks are appended behind them. The sample
    // count stored here is the same n that the decoder is given.
    std::vector<std::uint32_t> table = {kSampleTableMidSide, static_cast<std::uint32_t>(n), 0};
    SampleTableEncoder encoder;
    for (int start = 0; start < n; start += kSampleTableBlock)
    {
        // Cleared for every block, so a last block that runs past n is padded with zeros and not
        // with samples of the block before.
        std::int32_t l[kSampleTableBlock] = {}, r[kSampleTableBlock] = {};
        for (int i = 0; i < kSampleTableBlock && start + i < n; ++i)
        {
            l[i] = left[static_cast<size_t>(start + i)];
            r[i] = right[static_cast<size_t>(start + i)];
        }
        std::uint32_t words[2 * kSampleTableMaxBlockWords];
        const int written = encoder.encodeMidSide(words, l, r);
        // Blocks vary in size, so only the words the encoder reports as written are appended.
        table.insert(table.end(), words, words + written);
    }
    std::vector<float> outLeft(static_cast<size_t>(n)), outRight(static_cast<size_t>(n));
    for (auto _ : state)
    {
        const SampleTableStatus status =
            decodeSampleTable(outLeft.data(), outRight.data(), n, table.data(), table.size());
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(outLeft.data());
    }
    // Includes the three header words. Multiplied by 32 and divided by 2 * 176401, it gives the
    // average bits per sample.
    state.counters["words"] = static_cast<double>(table.size());
}
BENCHMARK(decodeLongStereoTable)->Unit(benchmark::kMillisecond);

} // namespace
