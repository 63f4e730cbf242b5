// Cost of plug-in instances as a host sees it: the time to create, prepare and
// free one (the first of a process builds the shared resources, a further one
// finds them), and the heap each prepared instance holds.
#include "vj/core/base/Folders.h"
#include "vj/gui/box/BoxRegistration.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <malloc.h>

#include <memory>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
/** JUCE and a data root of its own with the installation laid out as the installer does. */
struct Environment
{
    Environment()
    {
        root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("vantor-bench-" + juce::Uuid().toString());
        vj::setDataRootForTesting(root);
        vj::box::resetBoxFolderForTesting();
        const auto installation = vj::getCommonApplicationDataRoot().getChildFile("Vireon/Tavi Vantor");
        installation.createDirectory();
        for (const auto* path : {VANTOR_INSTALLATION_INFO, VANTOR_FACTORY_PRESETS_DB, VANTOR_MAIN_ARCHIVE})
            juce::File(path).copyFileTo(installation.getChildFile(juce::File(path).getFileName()));
        juce::File(VANTOR_ASSET_BOX_DIR).copyDirectoryTo(installation.getChildFile("assets_box"));
    }
    ~Environment() { root.deleteRecursively(); }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File root;
};

Environment* environmentInstance = nullptr;

Environment& environment()
{
    return *environmentInstance;
}

std::unique_ptr<juce::AudioProcessor> createPrepared()
{
    std::unique_ptr<juce::AudioProcessor> processor(createPluginFilter());
    processor->enableAllBuses();
    processor->prepareToPlay(48000.0, 512);
    return processor;
}

size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/** Heap held by each of count prepared instances beside the ones already alive. */
double bytesPerInstance(int count)
{
    std::vector<std::unique_ptr<juce::AudioProcessor>> instances;
    const size_t before = heapInUse();
    for (int i = 0; i < count; ++i)
        instances.push_back(createPrepared());
    return static_cast<double>(heapInUse() - before) / count;
}

void firstInstance(benchmark::State& state)
{
    environment();
    for (auto _ : state)
    {
        auto processor = createPrepared();
        benchmark::DoNotOptimize(processor.get());
    }
    state.counters["bytes"] = bytesPerInstance(1);
}

void furtherInstance(benchmark::State& state)
{
    environment();
    const auto first = createPrepared();
    for (auto _ : state)
    {
        auto processor = createPrepared();
        benchmark::DoNotOptimize(processor.get());
    }
    state.counters["bytes"] = bytesPerInstance(static_cast<int>(state.range(0)));
}
} // namespace

// With no instance alive every iteration builds and frees the process-wide resources.
BENCHMARK(firstInstance)->Unit(benchmark::kMillisecond);
// Beside a live instance; "bytes" is the heap of each of n more prepared instances.
BENCHMARK(furtherInstance)->ArgName("n")->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

// JUCE and the data root outlive every benchmark and go before the process's static objects do.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    auto environment = std::make_unique<Environment>();
    environmentInstance = environment.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    environmentInstance = nullptr;
    return 0;
}
