// The built VST3 as a host runs it: loaded through JUCE's plug-in hosting, 60 s
// of stereo pink noise at 48 kHz in host blocks of 512, the best of several
// passes in ns per stereo frame for each oversampling mode. When Debian's
// zam-plugins is installed the same run times its stereo compressor VST3 as a
// peer, alternating its passes with the product's, and prints each mode's
// ratio to it ("to_peer"); without it the peer is skipped.
#include "bench/PinkNoise.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kFrames = 60 * 48000;
constexpr const char* kPeerBundle = "/usr/lib/vst3/ZamCompX2.vst3";

struct Host
{
    Host()
    {
        formats.addDefaultFormats();
        for (auto* candidate : formats.getFormats())
            if (candidate->getName() == "VST3")
                vst3 = candidate;

        // pink noise around -12 dBFS RMS, the channels independent
        juce::Random random(2024);
        for (auto& channel : noise)
        {
            channel.resize(kFrames);
            fillPinkNoise(channel, [&random] { return random.nextFloat() * 2.0f - 1.0f; });
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> load(const juce::String& bundle)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        vst3->findAllTypesForFile(found, bundle);
        if (found.isEmpty())
            return nullptr;
        juce::String error;
        auto instance = formats.createPluginInstance(*found[0], kRate, kBlock, error);
        if (instance == nullptr)
            return nullptr;
        instance->enableAllBuses();
        instance->prepareToPlay(kRate, kBlock);
        return instance;
    }

    /** Seconds for one pass of the noise through the instance. */
    double pass(juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer(
            juce::jmax(2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), kBlock);
        juce::MidiBuffer midi;
        const auto start = std::chrono::steady_clock::now();
        for (int pos = 0; pos + kBlock <= kFrames; pos += kBlock)
        {
            buffer.clear();
            buffer.copyFrom(0, 0, noise[0].data() + pos, kBlock);
            buffer.copyFrom(1, 0, noise[1].data() + pos, kBlock);
            instance.processBlock(buffer, midi);
            benchmark::DoNotOptimize(buffer.getReadPointer(0));
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    juce::AudioPluginFormat* vst3 = nullptr;
    std::vector<float> noise[2];
    std::unique_ptr<juce::AudioPluginInstance> peerInstance;
};

Host* hostInstance = nullptr;

Host& host()
{
    return *hostInstance;
}

juce::File productUserFolder()
{
    return juce::File(VANTOR_BENCH_DATA_ROOT).getChildFile("user/Vireon/Tavi Vantor");
}

/** Stores the oversampling preference the next instance's resources read. */
void storeOversampling(int mode)
{
    const auto file = productUserFolder().getChildFile("preferences.xml");
    auto xml = juce::parseXML(file);
    if (xml == nullptr)
        return;
    for (auto* entry : xml->getChildIterator())
        if (entry->getStringAttribute("name") == "oversamplingEnable")
            entry->setAttribute("val", mode);
    xml->writeTo(file);
}

/** The peer's instance, loaded on first use; null when the peer is not installed. */
juce::AudioPluginInstance* peer()
{
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        if (juce::File(kPeerBundle).exists())
            host().peerInstance = host().load(kPeerBundle);
    }
    return host().peerInstance.get();
}

void peerCompressor(benchmark::State& state)
{
    auto* instance = peer();
    if (instance == nullptr)
    {
        state.SkipWithError("the peer's VST3 is not installed (Debian package zam-plugins)");
        return;
    }
    double best = std::numeric_limits<double>::max();
    host().pass(*instance); // warm-up
    for (auto _ : state)
        best = std::min(best, host().pass(*instance) * 1e9 / kFrames);
    state.counters["best_ns_per_frame"] = best;
}

/** Each iteration times one pass of the product and, when installed, one of the peer right after
    it, so that the ratio compares passes made under the same load. */
void product(benchmark::State& state)
{
    // The product's bundle folder, three levels above its shared library.
    const auto bundle =
        juce::File(VANTOR_BENCH_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    host().load(bundle.getFullPathName()); // lays out the user data folder with every preference
    storeOversampling(static_cast<int>(state.range(0)));
    auto instance = host().load(bundle.getFullPathName());
    if (instance == nullptr)
    {
        state.SkipWithError("the product's VST3 did not load");
        return;
    }
    auto* other = peer();
    double best = std::numeric_limits<double>::max();
    double bestPeer = std::numeric_limits<double>::max();
    host().pass(*instance); // warm-up
    for (auto _ : state)
    {
        best = std::min(best, host().pass(*instance) * 1e9 / kFrames);
        if (other != nullptr)
            bestPeer = std::min(bestPeer, host().pass(*other) * 1e9 / kFrames);
    }
    state.counters["best_ns_per_frame"] = best;
    if (other != nullptr)
    {
        state.counters["peer_ns_per_frame"] = bestPeer;
        state.counters["to_peer"] = best / bestPeer;
    }
}
} // namespace

BENCHMARK(peerCompressor)->Iterations(5)->Unit(benchmark::kMillisecond);
// Argument: the oversampling preference (0 off, 1 2x, 2 4x).
BENCHMARK(product)
    ->ArgName("oversampling")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The host (JUCE, the loaded plug-ins) outlives every benchmark and goes before the process's
// static objects do.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    auto instance = std::make_unique<Host>();
    hostInstance = instance.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    hostInstance = nullptr;
    return 0;
}
