/*
 * Opens the factory preset database through the preset manager and checks both its layout and its
 * contents. The fixture opens it before each test; one test compares the names in the banks with a
 * fixed list, and the other decodes the stored presets and loads each into a new setup.
 */
#include "Tavis/app_Vantor/Catalog.h"
#include "Tavis/app_Vantor/Setup.h"
#include "vj/presets/PresetManager.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The database the build generated for the installation, opened read-only as the plug-in does.
class FactoryPresetsTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test queries a database that
    // failed to open.
    void SetUp() override { ASSERT_TRUE(manager.open(false)) << manager.getLastError(); }

    vj::PresetManager manager{"Tavi Vantor", 0, juce::File(VANTOR_FACTORY_PRESETS_DB)};
};

TEST_F(FactoryPresetsTest, HoldsOneBankOfStartingPointsPerRevision)
{
    ASSERT_EQ(manager.getNumBanks(), 3);
    const juce::StringArray expectedPresets{"Drum Bus Glue", "Vocal Leveler", "Bass Control",
                                            "Mix Bus Gentle", "Parallel Smash"};
    for (int bank = 0; bank < manager.getNumBanks(); ++bank)
    {
        ASSERT_EQ(manager.getNumPresets(bank), expectedPresets.size());
        for (int preset = 0; preset < expectedPresets.size(); ++preset)
            EXPECT_EQ(manager.getPresetName(bank, preset), expectedPresets[preset]);
    }
}

TEST_F(FactoryPresetsTest, EveryPresetLoadsIntoTheProductSetupOnItsBanksRevision)
{
    Catalog catalog;
    for (int bank = 0; bank < manager.getNumBanks(); ++bank)
        for (int preset = 0; preset < manager.getNumPresets(bank); ++preset)
        {
            SCOPED_TRACE(manager.getBankName(bank) + " / " + manager.getPresetName(bank, preset));
            juce::MemoryBlock content;
            ASSERT_TRUE(manager.getPresetContent(bank, preset, content));
            auto xml = juce::AudioProcessor::getXmlFromBinary(content.getData(), (int)content.getSize());
            ASSERT_NE(xml, nullptr);

            ::Setup setup(catalog, nullptr);
            // A load with 1 leaves the power alone, so the power check below sees the new setup's
            // own state.
            EXPECT_EQ(setup.loadXml(*xml, 1), "");
            // The bank number doubles as the expected revision index: presets of bank 2 must load
            // with revision 2.
            EXPECT_EQ(setup.getParameterIndex({0, "revision"}), bank);
            EXPECT_TRUE(setup.getParameterBool({0, "power"}));
        }
}
} // namespace
