// Writes the factory preset database the installation ships: every preset of the declared list,
// stored as the product's own preset state (the setup element in JUCE's binary XML form).

#include "Tavis/app_Vantor/Catalog.h"
#include "Tavis/app_Vantor/ProductInfo.h"
#include "Tavis/app_Vantor/Setup.h"
#include "tools/factorypresets/FactoryPresetList.h"
#include "vj/presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
// Builds the state from a fresh Setup, so a parameter the preset does not list keeps the value
// Setup starts with. "Bass Control" in the second bank, for instance, sets revision 1 and then its
// own four values.
juce::MemoryBlock presetState(const Catalog& catalog, const FactoryBank& bank, const FactoryPreset& preset)
{
    Setup setup(catalog, nullptr);
    setup.setParameterValue({0, "revision"}, (float)bank.revision);
    for (const auto& [name, value] : preset.values)
        setup.setParameterValue({0, name}, value);

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(*setup.createXml(), state);
    return state;
}

// Replaces the file. On failure it returns false with the reason in error, and a failure at a
// later bank leaves a partly filled database behind.
bool writeDatabase(const juce::File& file, juce::String& error)
{
    file.deleteFile();
    // The folder has to exist before the database can be created in it; createDirectory also
    // succeeds when it is already there.
    if (!file.getParentDirectory().createDirectory() || !vj::PresetManager::createDatabase(file))
    {
        error = "cannot create " + file.getFullPathName();
        return false;
    }

    vj::PresetManager manager(ProductInfo::name, 0, file);
    if (!manager.open(true))
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }

    const Catalog catalog;
    int bankIndex = 0;
    for (const auto& bank : factoryBanks())
    {
        vj::PresetManager::BankData data;
        data.name = bank.name;
        data.productName = ProductInfo::name;
        // Slots restart at 0 in each bank and follow list order, so "Drum Bus Glue" gets 0 and
        // "Parallel Smash" 4.
        int slot = 0;
        for (const auto& preset : bank.presets)
            data.presets[slot++] = {preset.name, 0, presetState(catalog, bank, preset), ProductInfo::name};

        // The index comes from the bank's place in the list, not from its revision.
        if (!manager.insertBankData(bankIndex++, data))
        {
            error = "cannot store bank \"" + bank.name + "\"";
            return false;
        }
    }
    manager.close(false);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <factory-presets.db>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    // A relative argument is resolved against the working directory; an absolute one is taken as
    // it is.
    if (!writeDatabase(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]), error))
    {
        std::cerr << "factory presets: " << error << "\n";
        return 1;
    }
    return 0;
}
