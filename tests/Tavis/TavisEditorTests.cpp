#include "Tavis/TavisEditor.h"

#include <gtest/gtest.h>

namespace
{

TEST(TavisEditor, StoredZoomPercentagesGiveClampedScales)
{
    struct Case
    {
        juce::var stored;
        float scale;
    };
    const Case cases[] = {{125, 1.25f}, {300, 2.0f},         {10, 0.5f},    {50, 0.5f},
                          {200, 2.0f},  {juce::var(), 0.5f}, {"150", 0.5f}, {150.7, 1.5f}};
    for (const auto& c : cases)
        EXPECT_EQ(TavisEditor::scaleForPercent(c.stored), c.scale) << c.stored.toString();
}

TEST(TavisEditor, OptionBuildersChangeOneFieldEach)
{
    const TavisEditor::Options defaults;
    EXPECT_EQ(defaults.presetButtonWidth, 320);
    EXPECT_FALSE(defaults.useBanks || defaults.allowImportExport || defaults.undoRedoAtRight);
    EXPECT_EQ(defaults.manualFile, juce::File());

    const auto manual = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("manual.pdf");
    const auto options = defaults.withPresetButtonWidth(200)
                             .withManualFile(manual)
                             .withUseBanks(true)
                             .withImportExport()
                             .withUndoRedoAtRight();
    EXPECT_EQ(options.presetButtonWidth, 200);
    EXPECT_EQ(options.manualFile, manual);
    EXPECT_TRUE(options.useBanks && options.allowImportExport && options.undoRedoAtRight);
    EXPECT_EQ(defaults.presetButtonWidth, 320) << "the builders return copies";
}

} // namespace
