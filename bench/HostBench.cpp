// The built VST3 as a host runs it, loaded through JUCE's plug-in hosting: stereo
// pink noise at 48 kHz (60 s unless --vantor_seconds says otherwise) in host
// blocks of 512. Every case runs whole passes in rounds and alternates them
// within each round, so that the passes it compares ran under the same load, and
// reports the median of the per-round ratios (only ratios within one run mean
// anything on a shared machine):
//  - versus_peer: the product in one oversampling mode (and with Power off at
//    2x) against Debian's ZamCompX2 VST3 (package zam-plugins), once set to
//    compress (threshold 0.75 normalised, about -20 dB) and once idle at its
//    defaults, which do not compress this signal; without the peer only the
//    product's times are reported;
//  - host_blocks_64: 2x in host blocks of 64 against blocks of 512, per frame;
//  - instances_128: 128 instances at 2x, each processing its own buffer in turn
//    for every block of 512, against one instance alone, per instance.
#include "bench/PinkNoise.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kInstances = 128;
constexpr const char* kPeerBundle = "/usr/lib/vst3/ZamCompX2.vst3";
constexpr float kPeerCompressingThreshold = 0.75f;

struct Options
{
    double seconds = 60.0;
    int rounds = 7;
};
Options options;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

using Instance = std::unique_ptr<juce::AudioPluginInstance>;

struct Host
{
    Host()
    {
        formats.addDefaultFormats();
        for (auto* candidate : formats.getFormats())
            if (candidate->getName() == "VST3")
                vst3 = candidate;

        // pink noise around -12 dBFS RMS, the channels independent
        frames = std::max(kBlock, static_cast<int>(options.seconds * kRate) / kBlock * kBlock);
        juce::Random random(2024);
        for (auto& channel : noise)
        {
            channel.resize(static_cast<size_t>(frames));
            fillPinkNoise(channel, [&random] { return random.nextFloat() * 2.0f - 1.0f; });
        }
    }

    Instance load(const juce::String& bundle)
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

    /** Seconds for one pass of the first `count` frames of the noise through the instance in host
        blocks of `block` samples. */
    double pass(juce::AudioPluginInstance& instance, int block = kBlock, int count = -1)
    {
        count = count < 0 ? frames : count;
        juce::AudioBuffer<float> buffer(channelsOf(instance), block);
        juce::MidiBuffer midi;
        const auto start = std::chrono::steady_clock::now();
        for (int pos = 0; pos + block <= count; pos += block)
        {
            fill(buffer, pos, block);
            instance.processBlock(buffer, midi);
            benchmark::DoNotOptimize(buffer.getReadPointer(0));
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    /** Seconds for `count` frames through every instance, each block going through the instances
        one after another, each with its own buffer, as a host runs the tracks of a session. */
    double passAll(std::vector<Instance>& instances, int count)
    {
        std::vector<juce::AudioBuffer<float>> buffers;
        for (auto& instance : instances)
            buffers.emplace_back(channelsOf(*instance), kBlock);
        juce::MidiBuffer midi;
        const auto start = std::chrono::steady_clock::now();
        for (int pos = 0; pos + kBlock <= count; pos += kBlock)
            for (size_t i = 0; i < instances.size(); ++i)
            {
                fill(buffers[i], pos, kBlock);
                instances[i]->processBlock(buffers[i], midi);
                benchmark::DoNotOptimize(buffers[i].getReadPointer(0));
            }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    static int channelsOf(juce::AudioPluginInstance& instance)
    {
        return juce::jmax(2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    }

    void fill(juce::AudioBuffer<float>& buffer, int pos, int block) const
    {
        buffer.clear();
        buffer.copyFrom(0, 0, noise[0].data() + pos, block);
        buffer.copyFrom(1, 0, noise[1].data() + pos, block);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    juce::AudioPluginFormat* vst3 = nullptr;
    int frames = 0;
    std::vector<float> noise[2];
    Instance peerCompressing;
    Instance peerIdle;
    bool peerTried = false;
};

Host* hostInstance = nullptr;

Host& host()
{
    return *hostInstance;
}

juce::File productBundle()
{
    // The bundle folder, three levels above its shared library.
    return juce::File(VANTOR_BENCH_VST3_BINARY)
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory();
}

juce::File productUserFolder()
{
    return juce::File(VANTOR_BENCH_DATA_ROOT).getChildFile("user/Vireon/Tavi Vantor");
}

/** Stores the oversampling preference (0 off, 1 2x, 2 4x) the next instance's resources read. */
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

bool setParameterByName(juce::AudioPluginInstance& instance, const juce::String& name, float normalised)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName(64) == name)
        {
            parameter->setValueNotifyingHost(normalised);
            return true;
        }
    return false;
}

/** A product instance at its defaults in the given oversampling mode; null when it did not load. */
Instance loadProduct(int oversampling)
{
    static bool laidOut = false;
    if (!laidOut)
    {
        laidOut = true;
        host().load(productBundle().getFullPathName()); // lays out the user folder with every preference
    }
    storeOversampling(oversampling);
    return host().load(productBundle().getFullPathName());
}

/** Loads the two peer instances on first use; false when the peer is not installed. */
bool loadPeers()
{
    Host& h = host();
    if (!h.peerTried)
    {
        h.peerTried = true;
        if (juce::File(kPeerBundle).exists())
        {
            h.peerCompressing = h.load(kPeerBundle);
            h.peerIdle = h.load(kPeerBundle);
            if (h.peerCompressing != nullptr &&
                !setParameterByName(*h.peerCompressing, "Threshold", kPeerCompressingThreshold))
                h.peerCompressing = nullptr;
        }
    }
    return h.peerCompressing != nullptr && h.peerIdle != nullptr;
}

double nsPerFrame(double seconds, int frames)
{
    return seconds * 1e9 / frames;
}

/** Arguments: the oversampling preference (0 off, 1 2x, 2 4x) and Power (1 on, 0 off). Each round
    times one pass of the product, then one of the compressing and one of the idle peer. */
void versusPeer(benchmark::State& state)
{
    auto product = loadProduct(static_cast<int>(state.range(0)));
    if (product == nullptr || (state.range(1) == 0 && !setParameterByName(*product, "Power", 0.0f)))
    {
        state.SkipWithError("the product's VST3 did not load or has no Power parameter");
        return;
    }
    Host& h = host();
    const bool peers = loadPeers();
    std::vector<double> times, toCompressing, toIdle;
    h.pass(*product); // warm-up
    for (auto _ : state)
    {
        const double t = h.pass(*product);
        times.push_back(nsPerFrame(t, h.frames));
        if (peers)
        {
            toCompressing.push_back(t / h.pass(*h.peerCompressing));
            toIdle.push_back(t / h.pass(*h.peerIdle));
        }
    }
    state.counters["ns_per_frame"] = median(times);
    if (peers)
    {
        state.counters["to_compressing_peer"] = median(toCompressing);
        state.counters["to_idle_peer"] = median(toIdle);
    }
}

/** 2x: each round times one pass in host blocks of 64 and one in blocks of 512. */
void hostBlocks64(benchmark::State& state)
{
    auto product = loadProduct(1);
    if (product == nullptr)
    {
        state.SkipWithError("the product's VST3 did not load");
        return;
    }
    Host& h = host();
    std::vector<double> ratios, times;
    h.pass(*product, 64); // warm-up
    for (auto _ : state)
    {
        const double small = h.pass(*product, 64);
        ratios.push_back(small / h.pass(*product, kBlock));
        times.push_back(nsPerFrame(small, h.frames));
    }
    state.counters["ns_per_frame_64"] = median(times);
    state.counters["to_blocks_512"] = median(ratios);
}

/** 2x: each round times 128 instances over a stretch of the noise and one instance alone over the
    same stretch; the ratio is the cost per instance to the single instance's. */
void instances128(benchmark::State& state)
{
    std::vector<Instance> instances;
    for (int i = 0; i < kInstances; ++i)
    {
        instances.push_back(loadProduct(1));
        if (instances.back() == nullptr)
        {
            state.SkipWithError("the product's VST3 did not load");
            return;
        }
    }
    Host& h = host();
    // A stretch that takes about as long through the 128 instances as the whole noise through one.
    const int count = std::max(kBlock, h.frames / kInstances / kBlock * kBlock);
    std::vector<double> ratios, times;
    h.passAll(instances, count); // warm-up
    for (auto _ : state)
    {
        const double all = h.passAll(instances, count) / kInstances;
        ratios.push_back(all / h.pass(*instances[0], kBlock, count));
        times.push_back(nsPerFrame(all, count));
    }
    state.counters["ns_per_frame_each"] = median(times);
    state.counters["to_one_instance"] = median(ratios);
}

/** Takes --vantor_seconds=<seconds of noise> and --vantor_rounds=<rounds> out of the arguments. */
void parseOptions(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.rfind("--vantor_seconds=", 0) == 0)
            options.seconds = std::atof(argument.c_str() + std::strlen("--vantor_seconds="));
        else if (argument.rfind("--vantor_rounds=", 0) == 0)
            options.rounds = std::max(1, std::atoi(argument.c_str() + std::strlen("--vantor_rounds=")));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}
} // namespace

// The host (JUCE, the loaded plug-ins) outlives every benchmark and goes before the process's
// static objects do.
int main(int argc, char** argv)
{
    parseOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    const auto rounds = static_cast<benchmark::IterationCount>(options.rounds);
    // Arguments: oversampling (0 off, 1 2x, 2 4x), Power.
    benchmark::RegisterBenchmark("versus_peer", versusPeer)
        ->ArgNames({"oversampling", "power"})
        ->Args({0, 1})
        ->Args({1, 1})
        ->Args({2, 1})
        ->Args({1, 0})
        ->Iterations(rounds)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("host_blocks_64", hostBlocks64)
        ->Iterations(rounds)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("instances_128", instances128)
        ->Iterations(rounds)
        ->Unit(benchmark::kMillisecond);

    auto instance = std::make_unique<Host>();
    hostInstance = instance.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    host().peerCompressing = nullptr;
    host().peerIdle = nullptr;
    hostInstance = nullptr;
    return 0;
}
