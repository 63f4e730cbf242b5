// Cost of a change on a realistic user database: every change re-reads all bank and slot rows
// before it commits, so its time grows with the size of the database, never with the blobs.

#include "vj/presets/PresetManager.h"

#include <benchmark/benchmark.h>

namespace
{
// A throwaway database in its own temporary folder, filled on construction and deleted with the
// object.
class BenchDatabase
{
public:
    BenchDatabase(int numBanks, int presetsPerBank)
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("vj_presets_bench", {}, false))
    {
        folder.createDirectory();
        const auto file = folder.getChildFile("presets.db");
        vj::PresetManager::createDatabase(file);
        manager = std::make_unique<vj::PresetManager>("Bench", presetsPerBank, file);
        manager->open(true);

        juce::MemoryBlock content(2048, true);
        for (int b = 0; b < numBanks; ++b)
        {
            vj::PresetManager::BankData bank;
            bank.name = "Bank " + juce::String(b);
            // Only even slots get a preset, so a bank of 128 holds 64.
            for (int p = 0; p < presetsPerBank; p += 2)
                bank.presets[p] = {"Preset " + juce::String(p), 0, content, "Bench"};
            manager->insertBankData(-1, bank);
        }
    }

    ~BenchDatabase()
    {
        // The manager goes first, so it no longer uses the database file when the folder is
        // deleted.
        manager.reset();
        folder.deleteRecursively();
    }

    juce::File folder;
    std::unique_ptr<vj::PresetManager> manager;
};

void renameOnePreset(benchmark::State& state)
{
    // Built ahead of the loop, which keeps filling the database out of the timing.
    BenchDatabase db((int)state.range(0), 128);
    // Counts up so that each rename stores a name different from the last.
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.manager->renamePreset(0, 0, juce::String(i++)));
    // Counts capacity, not presets: 4 banks give 512 slots, 256 of them filled.
    state.counters["slots"] = (double)state.range(0) * 128;
}

// Slot 0 of bank 0 is filled, so each pass reads the same 2048 bytes into one reused block.
void readOneContent(benchmark::State& state)
{
    BenchDatabase db((int)state.range(0), 128);
    juce::MemoryBlock block;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.manager->getPresetContent(0, 0, block));
}
} // namespace

BENCHMARK(renameOnePreset)->Arg(4)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(readOneContent)->Arg(32)->Unit(benchmark::kMicrosecond);
