// Cost of a silent tail through the models as the library hands them out: one second of different left and
// right noise, three seconds of silence to let the tail decay, then silent blocks timed, reported per
// 32-sample block, with the processor's flush-to-zero and denormals-are-zero modes off and on.
#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/Fairchild670.h"
#include "dsp/models/ModelFactory.h"
#include "dsp/models/Urei1176.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include <xmmintrin.h>

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kNoiseBlocks = 1500;             // one second
constexpr int kDecayBlocks = 3 * kNoiseBlocks; // three seconds

struct TailModel
{
    int typeId;
    std::vector<std::pair<int, float>> settings;
};

const TailModel kModels[] = {
    {Fairchild670::kTypeId, {}},
    {Urei1176::kTypeId, {{Urei1176::kMode, 1.0f}}},
};

/** Sets the flush-to-zero and denormals-are-zero modes for the lifetime of the object. */
class FlushModes
{
public:
    explicit FlushModes(bool flush) : saved(_mm_getcsr())
    {
        constexpr unsigned kFlushBits = 0x8040u; // FTZ and DAZ
        _mm_setcsr(flush ? (saved | kFlushBits) : (saved & ~kFlushBits));
    }
    ~FlushModes() { _mm_setcsr(saved); }
    FlushModes(const FlushModes&) = delete;
    FlushModes& operator=(const FlushModes&) = delete;

private:
    unsigned saved;
};

// Arguments: model (0 Fairchild670 at its defaults, 1 Urei1176 in mid/side); flush (0 off, 1 on).
void silentTail(benchmark::State& state)
{
    const TailModel& entry = kModels[state.range(0)];
    const FlushModes modes(state.range(1) != 0);
    auto model = createLibraryModel(entry.typeId);
    for (const auto& [index, value] : entry.settings)
        model->setParameter(index, value, false);
    model->prepare(kRate, 2, 2);
    model->reset();

    SampleBlock in[2], out[2];
    std::uint32_t seed = 7;
    auto noise = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    };
    for (int b = 0; b < kNoiseBlocks; ++b)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            in[0][i] = noise();
            in[1][i] = noise();
        }
        model->process(out, in, 0);
    }
    for (int b = 0; b < kDecayBlocks; ++b)
    {
        in[0].fill(SampleBlock::kFillZeros);
        in[1].fill(SampleBlock::kFillZeros);
        model->process(out, in, 0);
    }
    for (auto _ : state)
    {
        in[0].fill(SampleBlock::kFillZeros);
        in[1].fill(SampleBlock::kFillZeros);
        model->process(out, in, 0);
        benchmark::DoNotOptimize(out[0].data());
    }
}

void tailArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"model", "flush"});
    for (int m = 0; m < static_cast<int>(std::size(kModels)); ++m)
        for (int flush : {0, 1})
            b->Args({m, flush});
}
} // namespace

BENCHMARK(silentTail)->Apply(tailArguments)->Unit(benchmark::kMicrosecond);
