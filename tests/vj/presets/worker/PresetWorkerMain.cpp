// One of several processes changing the same preset database at random.
//
//     vj_presets_worker <database> <log> <worker number> <seed> <changes>
//
// Every content, preset name, bank name and flag it writes is unique ("c-w1n5", "p-w1n5",
// "b-w1n5"), so the test can tell afterwards which change put what into the file. Before each change
// the log gets a line "T <change> <what it writes and what it removes>", after it "R 1" or
// "R 0 <reason>"; each line is flushed, so a worker killed in between leaves its last change
// without result. A successful export adds a line "X <content> <name> <flag>" per preset.

#include "vj/presets/PresetManager.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
using vj::PresetManager;

// Each change() rolls the dice for one operation and hands it to a private method. That method
// reads the manager's current view of the rows, builds the log intent from it and runs the call
// through perform(). Methods that cannot read what they would replace or remove return early, so
// some changes leave no line in the log. The log file is borrowed: main() opens and closes it.
class Worker
{
public:
    Worker(const juce::File& database, std::FILE* logFile, int workerNumber, unsigned seed)
        : manager("Tavi Vantor", 0, database), log(logFile), worker(workerNumber), random(seed)
    {
    }

    bool open() { return manager.open(true); }

    void change()
    {
        // A pause between changes, as a user makes them, lets the other processes' transactions in.
        juce::Thread::sleep(pick(4));
        // Raised before any operation is chosen, so all tokens of one change share a number that
        // no other change of this worker has.
        ++counter;
        if (chance(10))
            manager.reloadIfChangedElsewhere();

        // Few banks of few slots, so the processes keep changing the same rows.
        const int banks = manager.getNumBanks();
        // An insert is forced when there is no bank, because pick(0) would ask the distribution
        // for the invalid range 0 to -1. The check for zero slots below guards pick(slots) in the
        // same way.
        if (banks == 0 || (banks < 3 && chance(8)))
            return insertBank();

        const int bank = pick(banks);
        const int slots = manager.getNumPresets(bank);
        if (slots == 0 || (slots < 6 && chance(25)))
            return chance(50) ? storeNewPreset(bank, slots) : importPreset(bank, slots);

        const int slot = pick(slots);
        // With up to 8 slots each of the 16 cases is equally likely. From 9 slots on, the values
        // 16 to 19 fall through to the default, so 5 of 20 rolls (10 and 16 to 19) delete a preset
        // and hold the bank's growth back.
        switch (pick(slots > 8 ? 20 : 16))
        {
        case 0:
            return renameBank(bank);
        case 1:
            return removeBank(bank, true);
        case 2:
            return removeBank(bank, false);
        case 3:
            return moveBank(bank, banks);
        case 4:
            return importBank();
        case 5:
            return insertEmptyPreset(bank, slots);
        case 6:
            return overwrite(bank, slot, false);
        case 7:
            return overwrite(bank, slot, true);
        case 8:
            return renamePreset(bank, slot);
        case 9:
            return flagPreset(bank, slot);
        case 10:
            return deletePreset(bank, slot, true);
        case 11:
            return deletePreset(bank, slot, false);
        case 12:
            return movePreset(bank, slot, slots);
        case 13:
            return exportBank(bank);
        case 14:
            return overwrite(bank, slot, false);
        case 15:
            return storeNewPreset(bank, slots);
        default:
            return deletePreset(bank, slot, true);
        }
    }

private:
    bool chance(int percent) { return pick(100) < percent; }
    // Gives 0 to count - 1, both included; count must be at least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    std::string token(const char* kind) const
    {
        return std::string(kind) + "-w" + std::to_string(worker) + "n" + std::to_string(counter);
    }
    // Distinct across workers as long as their numbers stay within 0 to 7: in change 5, worker 1
    // gets 5 * 8 + 1 + 1 = 42 and worker 7 gets 48, while worker 0 starts change 6 with 49.
    int uniqueFlag() const { return counter * 8 + worker + 1; }

    static juce::MemoryBlock blobOf(const std::string& content)
    {
        return juce::MemoryBlock(content.data(), content.size());
    }
    /** "-" for a blank name, which reads back as the manager's untitled name (the worker's own names
        never are that). */
    static std::string orDash(const juce::String& text)
    {
        return text.isEmpty() || text == PresetManager::kUntitledName ? "-" : text.toStdString();
    }

    /** The content token of a slot, "-" for an empty one; none when it cannot be read. */
    std::optional<std::string> contentAt(int bank, int slot)
    {
        // Emptiness is asked first, so that an empty slot gives "-" and is not mistaken for a
        // failed read, which gives no value and makes the callers drop the change.
        if (manager.isPresetEmpty(bank, slot))
            return std::string("-");
        juce::MemoryBlock block;
        if (!manager.getPresetContent(bank, slot, block) || block.isEmpty())
            return std::nullopt;
        return block.toString().toStdString();
    }

    void line(const std::string& text)
    {
        std::fputs((text + "\n").c_str(), log);
        std::fflush(log);
    }

    // The caller has built the intent before this runs, so it describes the rows as they were
    // before the change. The change is called exactly once, after the T line is flushed. Line
    // breaks in the error text become spaces to keep the result on one line.
    template <typename Change> void perform(const std::string& intent, Change&& change)
    {
        line("T " + intent);
        const bool ok = change();
        line(ok ? std::string("R 1")
                : "R 0 " + manager.getLastError().replaceCharacters("\n", " ").toStdString());
    }

    void insertBank()
    {
        const auto name = token("b");
        // The position is -1 in about 70 of 100 cases and otherwise 0 to 7, which can lie beyond
        // the last bank. It is not part of the intent.
        perform("bank+ " + name, [&] { return manager.insertBank(chance(70) ? -1 : pick(8), name, {}); });
    }

    void renameBank(int bank)
    {
        const auto name = token("b");
        perform("bankname " + manager.getBankName(bank).toStdString() + " " + name,
                [&] { return manager.renameBank(bank, name); });
    }

    void removeBank(int bank, bool deleteIt)
    {
        // Gathers the content of every filled slot, as in "bank- b-w1n2 c-w1n5 c-w2n3". One
        // unreadable slot abandons the whole change, since the log would otherwise name too few
        // removed presets.
        std::string removed;
        for (int slot = 0; slot < manager.getNumPresets(bank); ++slot)
        {
            const auto content = contentAt(bank, slot);
            if (!content)
                return;
            if (*content != "-")
                removed += " " + *content;
        }
        const auto name = manager.getBankName(bank).toStdString();
        if (deleteIt)
            perform("bank- " + name + removed, [&] { return manager.deleteBank(bank); });
        else if (manager.getNumPresets(bank) > 0)
            perform("bankclear " + name + removed, [&] { return manager.clearBank(bank, true); });
    }

    void moveBank(int bank, int banks)
    {
        if (banks < 2)
            return;
        // The added offset is 1 to banks - 1, so the target never equals the source. For bank 2 of
        // 3, pick(2) = 1 gives (2 + 1 + 1) % 3 = 1. movePreset() picks its target the same way.
        const int to = (bank + 1 + pick(banks - 1)) % banks;
        perform("bankmove", [&] { return manager.moveBank(bank, to); });
    }

    PresetManager::PresetData newPreset()
    {
        PresetManager::PresetData data;
        data.name = token("p");
        data.flag = uniqueFlag();
        data.content = blobOf(token("c"));
        data.productName = manager.getProductName();
        return data;
    }

    static std::string describe(const PresetManager::PresetData& data)
    {
        return data.content.toString().toStdString() + " " + data.name.toStdString() + " " +
               std::to_string(data.flag);
    }

    void storeNewPreset(int bank, int slots)
    {
        const auto data = newPreset();
        // pick(slots + 1) includes the position just behind the last slot, so a preset can also be
        // appended.
        perform("preset+ " + manager.getBankName(bank).toStdString() + " " + describe(data),
                [&] { return manager.storePresetData(true, bank, pick(slots + 1), data); });
    }

    void importPreset(int bank, int slots)
    {
        const auto data = newPreset();
        // Logged exactly like storeNewPreset(), although the data takes the way through XML.
        perform("preset+ " + manager.getBankName(bank).toStdString() + " " + describe(data),
                [&] { return manager.importPresetXml(true, bank, pick(slots + 1), data.toXml(false), {}); });
    }

    void importBank()
    {
        const auto name = token("b");
        auto element = std::make_unique<juce::XmlElement>("bank");
        element->setAttribute("manager_format_version", 1);
        element->setAttribute("name", juce::String(name));
        element->setAttribute("product_name", manager.getProductName());

        std::string intent = "bankimport " + name;
        for (int i = 0; i < 2; ++i)
        {
            // Both presets come from the same change and would get equal tokens, so a suffix and a
            // flag offset part them: worker 1 in change 5 writes "c-w1n5x0" with flag 1000042 and
            // "c-w1n5x1" with flag 2000042.
            auto data = newPreset();
            data.name << "x" << i;
            data.content = blobOf(data.content.toString().toStdString() + "x" + std::to_string(i));
            data.flag = uniqueFlag() + 1000000 * (i + 1);
            auto child = data.toXml(false);
            // The indices 0 and 2 leave a gap at slot 1 in the imported bank.
            child->setAttribute("index", i * 2);
            element->addChildElement(child.release());
            intent += " " + describe(data);
        }
        // Moving the element out of the captured variable works because perform() calls the lambda
        // only once.
        perform(intent, [&] { return manager.importBankXml(chance(50) ? -1 : 0, std::move(element), {}); });
    }

    void insertEmptyPreset(int bank, int slots)
    {
        perform("empty+", [&] { return manager.insertEmptyPreset(bank, pick(slots + 1)); });
    }

    // Empty slots are accepted here, with "-" logged as the old content, whereas renamePreset()
    // and flagPreset() skip them.
    void overwrite(int bank, int slot, bool contentOnly)
    {
        const auto old = contentAt(bank, slot);
        if (!old)
            return;
        const auto bankName = manager.getBankName(bank).toStdString();
        auto data = newPreset();
        if (contentOnly)
        {
            // The slot keeps the name and flag its row holds, as the cache shows them.
            data.name = manager.getPresetName(bank, slot);
            data.flag = manager.getPresetFlag(bank, slot);
            perform("content " + bankName + " " + *old + " " + data.content.toString().toStdString() + " " +
                        orDash(data.name) + " " + std::to_string(data.flag),
                    [&] { return manager.setPresetContent(bank, slot, data.content); });
            return;
        }
        perform("overwrite " + bankName + " " + *old + " " + describe(data),
                [&] { return manager.storePresetData(false, bank, slot, data); });
    }

    // The log identifies the preset by its content token rather than by bank and slot, which other
    // changes can shift. An empty slot has no such token and is left alone.
    void renamePreset(int bank, int slot)
    {
        const auto content = contentAt(bank, slot);
        if (!content || *content == "-")
            return;
        const auto name = token("p");
        perform("rename " + *content + " " + orDash(manager.getPresetName(bank, slot)) + " " + name,
                [&] { return manager.renamePreset(bank, slot, name); });
    }

    void flagPreset(int bank, int slot)
    {
        const auto content = contentAt(bank, slot);
        if (!content || *content == "-")
            return;
        const int flag = uniqueFlag();
        perform("flag " + *content + " " + std::to_string(manager.getPresetFlag(bank, slot)) + " " +
                    std::to_string(flag),
                [&] { return manager.setPresetFlag(bank, slot, flag); });
    }

    void deletePreset(int bank, int slot, bool deleteIt)
    {
        const auto content = contentAt(bank, slot);
        if (!content)
            return;
        // An empty slot can be deleted, logged as "preset- -", but clearing one is skipped.
        if (deleteIt)
            perform("preset- " + *content, [&] { return manager.deletePreset(bank, slot); });
        else if (*content != "-")
            perform("clear " + *content, [&] { return manager.clearPreset(bank, slot); });
    }

    void movePreset(int bank, int slot, int slots)
    {
        if (slots < 2)
            return;
        const int to = (slot + 1 + pick(slots - 1)) % slots;
        perform("presetmove", [&] { return manager.movePreset(bank, slot, to); });
    }

    void exportBank(int bank)
    {
        // Sends the bank to XML and back through the parser, so the X lines show what an importer
        // would read. No T or R line is written, and a failed parse logs nothing.
        auto data = manager.parseBankXml(manager.bankToXml(bank, false), {});
        if (!data)
            return;
        for (const auto& [index, preset] : data->presets)
            line("X " +
                 (preset.content.isEmpty() ? std::string("EMPTY") : preset.content.toString().toStdString()) +
                 " " + orDash(preset.name) + " " + std::to_string(preset.flag));
    }

    PresetManager manager;
    std::FILE* log;
    const int worker;
    std::mt19937 random;
    int counter = 0;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fputs("usage: vj_presets_worker <database> <log> <worker number> <seed> <changes>\n", stderr);
        return 2;
    }

    // Declared before the worker so that it is destroyed after it, which keeps JUCE initialised
    // for the manager's whole life.
    const juce::ScopedJuceInitialiser_GUI juce;
    std::FILE* log = std::fopen(argv[2], "w");
    if (log == nullptr)
        return 3;

    Worker worker(juce::File(juce::String::fromUTF8(argv[1])), log, std::atoi(argv[3]),
                  (unsigned)std::strtoul(argv[4], nullptr, 10));
    if (!worker.open())
    {
        std::fclose(log);
        return 4;
    }

    // Text that is not a number counts as 0, and the worker then only opens the database.
    const int changes = std::atoi(argv[5]);
    for (int i = 0; i < changes; ++i)
        worker.change();

    // The worker still exists here, but it writes to the log only from within change(). The exit
    // code is 0 even if changes were refused; those show only as "R 0" lines.
    std::fclose(log);
    return 0;
}
