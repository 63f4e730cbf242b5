/*
 * Runs one writer thread, three reader threads and the message thread against a single manager.
 * The writer's changes also call a listener that queries the manager from inside the notification.
 * Readers and the message thread loop until the writer clears a shared flag, the former walking
 * banks by position, the latter adding and removing a listener while it dispatches messages. After
 * all threads are joined, the banks, listener calls and messages are compared with totals that
 * follow from the number of rounds.
 */
#include "PresetTestSupport.h"

#include <atomic>
#include <thread>

using namespace vj;
using namespace vj::test;

namespace
{
/** Queries the manager from inside every notification, as the preset browser does. */
class QueryingListener : public PresetManager::Listener
{
public:
    explicit QueryingListener(PresetManager& m) : manager(m) {}

    std::atomic<int> calls{0};

    void bankInserted(int bank) override { check(bank); }
    void bankChanged(int bank) override { check(bank); }
    // The position no longer stands for the deleted bank and may be past the end, so the call is
    // only counted.
    void bankDeleted(int) override { ++calls; }
    void presetMoved(int bank, int, int) override { check(bank); }

private:
    // Calls back into the manager during its own notification, which would hang if a non-recursive
    // lock were held at that time. The writer is the only one changing banks and gives each a
    // name, so an empty answer means that the reported position was wrong.
    void check(int bank)
    {
        ++calls;
        EXPECT_FALSE(manager.getBankName(bank).isEmpty());
    }

    PresetManager& manager;
};
} // namespace

TEST(PresetManagerThreads, ReadersSeeWholeChangesWhileAWriterChangesBanks)
{
    TemporaryFolder folder;
    const auto file = folder.file("presets.db");
    ASSERT_TRUE(PresetManager::createDatabase(file));
    PresetManager manager(kProduct, 0, file);
    ASSERT_TRUE(manager.open(true));

    QueryingListener querying(manager);
    manager.addListener(&querying);
    MessageRecorder messages(manager);

    constexpr int kRounds = 60;
    std::atomic<bool> writing{true};
    std::atomic<int> changes{0};
    std::atomic<int> reads{0};

    std::thread writer(
        [&]
        {
            // The checks in here are EXPECT and not ASSERT: a fatal one would return before
            // `writing` is cleared, and the loops waiting on it would never end.
            for (int round = 0; round < kRounds; ++round)
            {
                const juce::String name = "bank " + juce::String(round);
                EXPECT_TRUE(manager.insertBank(0, name, {}));
                for (int slot = 0; slot < 3; ++slot)
                {
                    PresetManager::PresetData data;
                    data.name = name + "/" + juce::String(slot);
                    data.content = stateBlob(data.name);
                    EXPECT_TRUE(manager.storePresetData(true, 0, -1, data));
                }
                EXPECT_TRUE(manager.movePreset(0, 0, 2));
                EXPECT_TRUE(manager.renameBank(0, name + " renamed"));
                // One bank insertion, three stores, one move and one rename make six.
                changes += 6;
                if (round % 3 == 2)
                {
                    // New banks go in at 0, so bank 1 is the one of the round before. This runs in
                    // rounds 2, 5 and so on up to 59, 20 times in all.
                    EXPECT_TRUE(manager.deleteBank(1));
                    ++changes;
                }
            }
            writing = false;
        });

    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
    {
        readers.emplace_back(
            [&]
            {
                while (writing)
                {
                    // The count may be outdated at once, so the calls below must cope with a
                    // position that has since gone: an empty name, a false or a null is accepted,
                    // but no foreign text.
                    const int numBanks = manager.getNumBanks();
                    for (int bank = 0; bank < numBanks; ++bank)
                    {
                        // Positions may go stale between calls; answers must stay whole and in bounds.
                        const auto bankName = manager.getBankName(bank);
                        EXPECT_TRUE(bankName.isEmpty() || bankName.startsWith("bank ")) << bankName;
                        for (int preset = 0; preset < manager.getNumPresets(bank); ++preset)
                        {
                            juce::MemoryBlock content;
                            if (manager.getPresetContent(bank, preset, content))
                            {
                                const auto state = PresetStateBlob::toXml(content);
                                EXPECT_TRUE(state == nullptr ||
                                            state->getStringAttribute("value").startsWith("bank "));
                            }
                            const auto id = manager.getPresetId(bank, preset);
                            manager.findPresetById(id);
                        }
                        if (auto element = manager.bankToXml(bank, false))
                        {
                            EXPECT_TRUE(element->getStringAttribute("name").startsWith("bank "));
                        }
                    }
                    ++reads;
                }
            });
    }

    // The message thread adds and removes a listener meanwhile.
    RecordingListener passing;
    while (writing)
    {
        manager.addListener(&passing);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        manager.removeListener(&passing);
    }

    writer.join();
    for (auto& reader : readers)
        reader.join();

    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(manager.getNumBanks(), kRounds - kRounds / 3);
    // Insertion, move and rename give 180 calls in 60 rounds and the deletions 20 more, 200
    // together. Stores are left out, as the listener does not override their callbacks.
    EXPECT_EQ(querying.calls.load(), kRounds * 3 + kRounds / 3);

    // Every change reaches the message thread as one "pm_" message.
    std::vector<std::string> delivered;
    // deliver() returns everything received since the recorder was made, so each pass replaces the
    // list. The expected total is 60 * 6 + 20 = 380, and the limit of 100 passes ends the wait if
    // messages are lost.
    for (int attempt = 0; attempt < 100 && (int)delivered.size() < changes; ++attempt)
        delivered = messages.deliver();
    EXPECT_EQ((int)delivered.size(), changes.load());
    // `querying` is destroyed before `manager`, so it has to be taken off the list first.
    manager.removeListener(&querying);
}
