// Real FFTs of the DSP library against JUCE's juce::dsp::FFT, at the sizes the
// convolution and the analyser use: a forward transform alone and a forward
// plus inverse round trip. Also the slowest single stage of the staged form,
// the work one audio block carries in the partitioned convolution.
#include <benchmark/benchmark.h>

#include "JuceFftReference.h"
#include "dsp/spectral/FFTransform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{

std::vector<float> testSignal(int n, int capacity)
{
    std::vector<float> x(static_cast<size_t>(capacity), 0.0f);
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] =
            std::sin(0.01f * static_cast<float>(i)) + 0.25f * std::sin(0.37f * static_cast<float>(i));
    return x;
}

struct LibraryFft
{
    explicit LibraryFft(int n) : fft(n) {}
    static int bufferSize(int n) { return n; }
    void forward(float* data) { fft.forward(data); }
    void inverse(float* data) { fft.inverse(data); }
    FFTransform fft;
};

struct JuceFft
{
    explicit JuceFft(int n) : fft(static_cast<int>(std::lround(std::log2(n)))) {}
    static int bufferSize(int n) { return 2 * n; } // JUCE's real transform works in place on 2n floats
    void forward(float* data) { fft.forward(data); }
    void inverse(float* data) { fft.inverse(data); }
    JuceFftReference fft;
};

template <typename Fft> void roundTrip(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Fft fft(n);
    std::vector<float> data = testSignal(n, Fft::bufferSize(n));
    for (auto _ : state)
    {
        fft.forward(data.data());
        fft.inverse(data.data());
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK_TEMPLATE(roundTrip, LibraryFft)->Arg(1024)->Arg(4096);
BENCHMARK_TEMPLATE(roundTrip, JuceFft)->Arg(1024)->Arg(4096);

template <typename Fft> void forwardOnly(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Fft fft(n);
    const std::vector<float> source = testSignal(n, Fft::bufferSize(n));
    std::vector<float> data = source;
    for (auto _ : state)
    {
        fft.forward(data.data());
        benchmark::DoNotOptimize(data.data());
        state.PauseTiming();
        data = source;
        state.ResumeTiming();
    }
}
BENCHMARK_TEMPLATE(forwardOnly, LibraryFft)->Arg(1024)->Arg(4096);
BENCHMARK_TEMPLATE(forwardOnly, JuceFft)->Arg(1024)->Arg(4096);

// The median over repetitions of the slowest forward stage, in ns.
void slowestForwardStage(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    FFTransform fft(n);
    const std::vector<float> source = testSignal(n, n);
    std::vector<float> data = source;
    std::vector<double> slowest;
    for (auto _ : state)
    {
        double worst = 0.0;
        for (int s = 0; s < fft.stageCount(); ++s)
        {
            const auto start = std::chrono::steady_clock::now();
            fft.forwardStage(data.data(), s);
            worst = std::max(
                worst,
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
        }
        slowest.push_back(worst);
        benchmark::DoNotOptimize(data.data());
        data = source;
    }
    std::nth_element(slowest.begin(), slowest.begin() + static_cast<std::ptrdiff_t>(slowest.size() / 2),
                     slowest.end());
    state.counters["slowest_stage_ns"] = slowest[slowest.size() / 2];
}
BENCHMARK(slowestForwardStage)->Arg(8192)->Arg(65536);

} // namespace
