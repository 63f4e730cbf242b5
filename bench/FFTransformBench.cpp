// Real FFT round trips (forward + inverse) of the DSP library against JUCE's
// juce::dsp::FFT, at the sizes the convolution and the analyser use.
#include <benchmark/benchmark.h>

#include "JuceFftReference.h"
#include "dsp/FFTransform.h"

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

void libraryRoundTrip(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    FFTransform fft(n);
    std::vector<float> data = testSignal(n, n);
    for (auto _ : state)
    {
        fft.forward(data.data());
        fft.inverse(data.data());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(libraryRoundTrip)->Arg(1024)->Arg(4096);

void libraryForward(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    FFTransform fft(n);
    const std::vector<float> source = testSignal(n, n);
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
BENCHMARK(libraryForward)->Arg(1024)->Arg(4096);

void juceRoundTrip(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    JuceFftReference fft(static_cast<int>(std::lround(std::log2(n))));
    std::vector<float> data = testSignal(n, 2 * n);
    for (auto _ : state)
    {
        fft.forward(data.data());
        fft.inverse(data.data());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(juceRoundTrip)->Arg(1024)->Arg(4096);

void juceForward(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    JuceFftReference fft(static_cast<int>(std::lround(std::log2(n))));
    const std::vector<float> source = testSignal(n, 2 * n);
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
BENCHMARK(juceForward)->Arg(1024)->Arg(4096);

} // namespace
