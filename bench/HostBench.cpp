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
//    with the peer, also the peer's own 64/512 ratio and the product's over it;
//  - instances_128: 128 instances at 2x, each processing its own buffer in turn
//    for every block of 512, against one instance alone, per instance;
//  - further_instance: beside a live instance, the time to create and prepare
//    each further one and the heap (host and plug-in) each holds.
// Every case runs for the product and, when present, the compressing peer and a
// reference build of the product (--vantor_reference=<VST3 bundle> with
// --vantor_reference_data=<its data root>, e.g. an earlier build), whose passes
// alternate with the product's. The processor's model is printed in the context.
#include "bench/PinkNoise.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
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

constexpr int kFurtherInstances = 16;

struct Options
{
    double seconds = 60.0;
    int rounds = 7;
    std::string referenceBundle;
    std::string referenceDataRoot;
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

    /** A prepared instance of the bundle's plug-in; the bundle is scanned once. */
    Instance load(const juce::String& bundle)
    {
        auto known = descriptions.find(bundle);
        if (known == descriptions.end())
        {
            juce::OwnedArray<juce::PluginDescription> found;
            vst3->findAllTypesForFile(found, bundle);
            if (found.isEmpty())
                return nullptr;
            known = descriptions.emplace(bundle, *found[0]).first;
        }
        juce::String error;
        auto instance = formats.createPluginInstance(known->second, kRate, kBlock, error);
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
    std::map<juce::String, juce::PluginDescription> descriptions;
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

/** What a case runs: the product, the compressing peer or the reference build of the product. */
enum Subject
{
    kProduct,
    kPeer,
    kReference,
};

/** A build of the product: its VST3 bundle and the data root its binaries were built with. */
struct ProductBuild
{
    juce::File bundle;
    juce::File dataRoot;
    bool laidOut = false;

    juce::File userFolder() const { return dataRoot.getChildFile("user/Vireon/Tavi Vantor"); }
};

ProductBuild& productBuild(Subject subject)
{
    // The bundle folder, three levels above its shared library.
    static ProductBuild product{
        juce::File(VANTOR_BENCH_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory(),
        juce::File(VANTOR_BENCH_DATA_ROOT)};
    static ProductBuild reference{juce::File(options.referenceBundle), juce::File(options.referenceDataRoot)};
    return subject == kReference ? reference : product;
}

bool hasReference()
{
    return !options.referenceBundle.empty();
}

/** Stores the oversampling preference (0 off, 1 2x, 2 4x) the build's next instance reads. */
void storeOversampling(const ProductBuild& build, int mode)
{
    const auto file = build.userFolder().getChildFile("preferences.xml");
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
Instance loadProduct(int oversampling, Subject subject = kProduct)
{
    auto& build = productBuild(subject);
    if (!build.laidOut)
    {
        build.laidOut = true;
        host().load(build.bundle.getFullPathName()); // lays out the user folder with every preference
    }
    storeOversampling(build, oversampling);
    return host().load(build.bundle.getFullPathName());
}

/** A peer instance set to compress; null when the peer is not installed. */
Instance loadCompressingPeer()
{
    if (!juce::File(kPeerBundle).exists())
        return nullptr;
    auto peer = host().load(kPeerBundle);
    if (peer != nullptr && !setParameterByName(*peer, "Threshold", kPeerCompressingThreshold))
        return nullptr;
    return peer;
}

/** An instance of the subject at 2x for the product builds. */
Instance loadSubject(Subject subject)
{
    return subject == kPeer ? loadCompressingPeer() : loadProduct(1, subject);
}

const char* subjectError(Subject subject)
{
    switch (subject)
    {
    case kPeer:
        return "the peer's VST3 is not installed";
    case kReference:
        return "the reference VST3 did not load";
    default:
        return "the product's VST3 did not load";
    }
}

/** The processor's model as the kernel names it. */
std::string processorModel()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0)
        {
            const auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    return "unknown";
}

size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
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
            h.peerCompressing = loadCompressingPeer();
            h.peerIdle = h.load(kPeerBundle);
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
    Instance reference;
    if (hasReference())
    {
        reference = loadProduct(static_cast<int>(state.range(0)), kReference);
        if (reference == nullptr || (state.range(1) == 0 && !setParameterByName(*reference, "Power", 0.0f)))
        {
            state.SkipWithError(subjectError(kReference));
            return;
        }
    }
    Host& h = host();
    const bool peers = loadPeers();
    std::vector<double> times, toCompressing, toIdle, toReference;
    h.pass(*product); // warm-up
    if (reference != nullptr)
        h.pass(*reference);
    for (auto _ : state)
    {
        const double t = h.pass(*product);
        times.push_back(nsPerFrame(t, h.frames));
        if (peers)
        {
            toCompressing.push_back(t / h.pass(*h.peerCompressing));
            toIdle.push_back(t / h.pass(*h.peerIdle));
        }
        if (reference != nullptr)
            toReference.push_back(t / h.pass(*reference));
    }
    state.counters["ns_per_frame"] = median(times);
    if (peers)
    {
        state.counters["to_compressing_peer"] = median(toCompressing);
        state.counters["to_idle_peer"] = median(toIdle);
    }
    if (reference != nullptr)
        state.counters["to_reference"] = median(toReference);
}

/** 2x: each round times one pass in host blocks of 64 and one in blocks of 512, and the same for
    the compressing peer when it is installed; the product's ratio is also given over the peer's. */
void hostBlocks64(benchmark::State& state)
{
    const auto subject = static_cast<Subject>(state.range(0));
    auto instance = loadSubject(subject);
    if (instance == nullptr)
    {
        state.SkipWithError(subjectError(subject));
        return;
    }
    Host& h = host();
    auto peer = subject == kPeer ? nullptr : loadCompressingPeer();
    std::vector<double> ratios, times, peerRatios, overPeer;
    h.pass(*instance, 64); // warm-up
    for (auto _ : state)
    {
        const double small = h.pass(*instance, 64);
        const double ratio = small / h.pass(*instance, kBlock);
        ratios.push_back(ratio);
        times.push_back(nsPerFrame(small, h.frames));
        if (peer != nullptr)
        {
            const double peerRatio = h.pass(*peer, 64) / h.pass(*peer, kBlock);
            peerRatios.push_back(peerRatio);
            overPeer.push_back(ratio / peerRatio);
        }
    }
    state.counters["ns_per_frame_64"] = median(times);
    state.counters["to_blocks_512"] = median(ratios);
    if (peer != nullptr)
    {
        state.counters["peer_to_blocks_512"] = median(peerRatios);
        state.counters["over_peer"] = median(overPeer);
    }
}

/** 2x: each round times 128 instances over a stretch of the noise and one instance alone over the
    same stretch; the ratio is the cost per instance to the single instance's. */
void instances128(benchmark::State& state)
{
    const auto subject = static_cast<Subject>(state.range(0));
    std::vector<Instance> instances;
    for (int i = 0; i < kInstances; ++i)
    {
        instances.push_back(loadSubject(subject));
        if (instances.back() == nullptr)
        {
            state.SkipWithError(subjectError(subject));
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

/** Beside a live instance, each round creates and prepares kFurtherInstances more, then frees
    them: the time each took and the heap (the host's and the plug-in's) each holds. */
void furtherInstance(benchmark::State& state)
{
    const auto subject = static_cast<Subject>(state.range(0));
    const auto first = loadSubject(subject);
    if (first == nullptr)
    {
        state.SkipWithError(subjectError(subject));
        return;
    }
    std::vector<double> times, bytes;
    for (auto _ : state)
    {
        std::vector<Instance> further;
        const size_t before = heapInUse();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFurtherInstances; ++i)
            further.push_back(subject == kPeer ? loadCompressingPeer()
                                               : host().load(productBuild(subject).bundle.getFullPathName()));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        times.push_back(seconds * 1e3 / kFurtherInstances);
        bytes.push_back(static_cast<double>(heapInUse() - before) / kFurtherInstances);
    }
    state.counters["ms_each"] = median(times);
    state.counters["MB_each"] = median(bytes) / (1024.0 * 1024.0);
}

/** Takes --vantor_seconds=<seconds of noise>, --vantor_rounds=<rounds>, --vantor_reference=<VST3
    bundle> and --vantor_reference_data=<its data root> out of the arguments. */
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
        else if (argument.rfind("--vantor_reference=", 0) == 0)
            options.referenceBundle = argument.substr(std::strlen("--vantor_reference="));
        else if (argument.rfind("--vantor_reference_data=", 0) == 0)
            options.referenceDataRoot = argument.substr(std::strlen("--vantor_reference_data="));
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
    benchmark::AddCustomContext("processor", processorModel());
    const auto rounds = static_cast<benchmark::IterationCount>(options.rounds);
    // The subjects of the per-subject cases: the product, the peer when installed, the reference
    // when given.
    std::vector<int64_t> subjects{kProduct};
    if (juce::File(kPeerBundle).exists())
        subjects.push_back(kPeer);
    if (hasReference())
        subjects.push_back(kReference);
    // Arguments: oversampling (0 off, 1 2x, 2 4x), Power.
    benchmark::RegisterBenchmark("versus_peer", versusPeer)
        ->ArgNames({"oversampling", "power"})
        ->Args({0, 1})
        ->Args({1, 1})
        ->Args({2, 1})
        ->Args({1, 0})
        ->Iterations(rounds)
        ->Unit(benchmark::kMillisecond);
    // Argument: the subject (0 product, 1 compressing peer, 2 reference); the product's blocks of
    // 64 are compared with the peer's within their own case.
    std::vector<int64_t> products{kProduct};
    if (hasReference())
        products.push_back(kReference);
    benchmark::RegisterBenchmark("host_blocks_64", hostBlocks64)
        ->ArgName("subject")
        ->ArgsProduct({products})
        ->Iterations(rounds)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("instances_128", instances128)
        ->ArgName("subject")
        ->ArgsProduct({subjects})
        ->Iterations(rounds)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("further_instance", furtherInstance)
        ->ArgName("subject")
        ->ArgsProduct({subjects})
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
