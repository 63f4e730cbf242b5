// Cost of the vocal strip's dynamics blocks: stereo 48 kHz audio in 32-sample blocks, each block set to
// work (cutting, de-essing, expanding, limiting), reported per stereo frame. The de-esser redesigns its
// section every sample, which the comparison with the other three shows.
#include "bench/ModelBenchSupport.h"
#include "dsp/models/SillanDeEsser.h"
#include "dsp/models/SillanDeboxBand.h"
#include "dsp/models/SillanExpanderGate.h"
#include "dsp/models/SillanLimiter.h"

#include <cmath>
#include <vector>

namespace
{
using model_bench::kBlocks;
using model_bench::kRate;

template <typename Block, typename Setup> void renderBlock(benchmark::State& state, Setup&& setup)
{
    Block block;
    block.prepare(kRate, 2);
    setup(block);

    // a 500 Hz tone with a 6 kHz tone above it, swelling, so that every detector works
    std::vector<SampleBlock> left(kBlocks), right(kBlocks);
    for (int b = 0; b < kBlocks; ++b)
        for (int i = 0; i < kBlockSize; ++i)
        {
            const double n = b * kBlockSize + i;
            const double swell = 0.55 + 0.45 * std::sin(2 * M_PI * 3 * n / kRate);
            left[b][i] = static_cast<float>(swell * (0.5 * std::sin(2 * M_PI * 500 * n / kRate) +
                                                     0.2 * std::sin(2 * M_PI * 6000 * n / kRate)));
            right[b][i] = static_cast<float>(swell * (0.4 * std::sin(2 * M_PI * 510 * n / kRate) +
                                                      0.2 * std::sin(2 * M_PI * 6100 * n / kRate)));
        }
    SampleBlock in[2], out[2];
    for (auto _ : state)
    {
        for (int b = 0; b < kBlocks; ++b)
        {
            in[0] = left[b];
            in[1] = right[b];
            block.process(out, in);
        }
        benchmark::DoNotOptimize(out[0].data());
    }
    const double frames = static_cast<double>(state.iterations()) * kBlocks * kBlockSize;
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    state.counters["per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void deboxBand(benchmark::State& state)
{
    renderBlock<SillanDeboxBand>(state, [](SillanDeboxBand& b) { b.setAmountDb(10.0f); });
}

void deEsser(benchmark::State& state)
{
    renderBlock<SillanDeEsser>(state, [](SillanDeEsser& d) { d.setAmountDb(10.0f); });
}

void expanderGate(benchmark::State& state)
{
    renderBlock<SillanExpanderGate>(state, [](SillanExpanderGate& g) { g.setThresholdDb(-12.0f); });
}

void limiter(benchmark::State& state)
{
    renderBlock<SillanLimiter>(state, [](SillanLimiter& l) { l.setThresholdDb(-12.0f); });
}
} // namespace

BENCHMARK(deboxBand)->Unit(benchmark::kMicrosecond);
BENCHMARK(deEsser)->Unit(benchmark::kMicrosecond);
BENCHMARK(expanderGate)->Unit(benchmark::kMicrosecond);
BENCHMARK(limiter)->Unit(benchmark::kMicrosecond);
