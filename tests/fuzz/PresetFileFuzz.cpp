// libFuzzer target: every input is an imported preset or bank file, read by the guarded reader,
// imported into a real preset database and exported again with inline states.

#include "FuzzSupport.h"

#include "vj/core/base/GuardedXmlReader.h"
#include "vj/presets/PresetManager.h"

namespace
{
// Opens one database on the first call and keeps it for the whole run, with a bank at index 0 to
// receive single presets. Since inputs share it, each one has to delete what it imported.
vj::PresetManager& manager()
{
    static auto instance = []
    {
        vj::fuzz::temporaryRoot();
        const auto file = vj::fuzz::temporaryRoot().getChildFile("import.db");
        vj::fuzz::requireThat(vj::PresetManager::createDatabase(file));
        auto m = std::make_unique<vj::PresetManager>("Tavi Vantor", 0, file);
        vj::fuzz::requireThat(m->open(true) && m->insertBank(0, "Imports", {}));
        return m;
    }();
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& presets = manager();
    const auto parsed = vj::GuardedXmlReader::parseUtf8(reinterpret_cast<const char*>(data), size);
    if (parsed.element == nullptr)
        return 0;

    // The old count is also the index of the appended bank: with one bank present, the new one is
    // at index 1.
    const int banks = presets.getNumBanks();
    // The import takes ownership of its element, so it gets a copy and the parsed one remains for
    // the preset import below.
    if (presets.importBankXml(-1, std::make_unique<juce::XmlElement>(*parsed.element), "bank"))
    {
        vj::fuzz::requireThat(presets.getNumBanks() == banks + 1);
        for (const bool inlineContent : {true, false})
            vj::fuzz::requireThat(presets.bankToXml(banks, inlineContent) != nullptr);
        vj::fuzz::requireThat(presets.deleteBank(banks));
    }

    // The count serves as the index of the new preset, as with banks.
    const int slots = presets.getNumPresets(0);
    if (presets.importPresetXml(true, 0, -1, std::make_unique<juce::XmlElement>(*parsed.element), "preset"))
    {
        vj::fuzz::requireThat(presets.getNumPresets(0) == slots + 1);
        for (const bool inlineContent : {true, false})
            vj::fuzz::requireThat(presets.presetToXml(0, slots, inlineContent) != nullptr);

        juce::MemoryBlock content;
        presets.getPresetContent(0, slots, content);
        auto& core = vj::fuzz::productCore().get();
        juce::MemoryBlock before, after;
        core.writeState(before, 0);
        // The stored content can still be refused as a state, and then the core must write the
        // same bytes as before.
        if (core.readState(content.getData(), content.getSize(), 1).isNotEmpty())
        {
            core.writeState(after, 0);
            vj::fuzz::requireThat(before == after);
        }
        // Without this the shared bank would grow with each accepted input.
        vj::fuzz::requireThat(presets.deletePreset(0, slots));
    }
    return 0;
}
