// libFuzzer target: every input is a preset database file another process or a damaged disk left,
// opened read-only and writable in both bank sizes and read whole.

#include "FuzzSupport.h"

#include "vj/presets/PresetManager.h"

namespace
{
void readEverything(vj::PresetManager& manager)
{
    // The caps of 16 banks and 256 presets bound the time spent on a file that reports huge
    // counts.
    for (int bank = 0; bank < std::min(manager.getNumBanks(), 16); ++bank)
    {
        manager.getBankName(bank);
        for (int preset = 0; preset < std::min(manager.getNumPresets(bank), 256); ++preset)
        {
            juce::MemoryBlock content;
            manager.getPresetName(bank, preset);
            manager.getPresetContent(bank, preset, content);
            // The id read from the file is fed back into the lookup, so damaged ids reach the
            // search as well.
            manager.findPresetById(manager.getPresetId(bank, preset));
        }
        manager.bankToXml(bank, true);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = vj::fuzz::temporaryRoot().getChildFile("opened.db");
    for (const int presetsPerBank : {0, 4})
        for (const bool writable : {false, true})
        {
            // A journal left by the previous round could otherwise be rolled back into the new
            // bytes.
            file.getSiblingFile("opened.db-journal").deleteFile();
            // The file is written again for each of the four combinations, because a writable
            // round may have changed it.
            vj::fuzz::requireThat(file.replaceWithData(data, size));
            vj::PresetManager manager("Tavi Vantor", presetsPerBank, file);
            if (manager.open(writable))
            {
                readEverything(manager);
                if (writable && manager.getNumBanks() > 0)
                    manager.renameBank(0, "renamed");
                manager.close(false);
            }
            else
            {
                // An open that fails has to say why.
                vj::fuzz::requireThat(manager.getLastError().isNotEmpty());
            }
        }
    return 0;
}
