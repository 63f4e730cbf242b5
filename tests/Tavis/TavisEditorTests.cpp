/*
 * Checks the editor base class three ways: the zoom scale derived from a stored percentage, the
 * option builders, and the layer of notes drawn above the controls. The first two need no plug-in.
 * The third runs on the product fixture, where a small editor subclass is built on a live core.
 * Notes are added to the core and the show preference is switched, and the test reads the editor's
 * children to see the effect.
 */
#include "Tavis/app_Vantor/ProductFixture.h"

#include "Tavis/TavisEditor.h"
#include "Tavis/TavisResources.h"
#include "Tavis/TavisScribbleLayer.h"
#include "vj/core/PluginResources.h"
#include "vj/gui/box/Box.h"

namespace
{

TEST(TavisEditor, StoredZoomPercentagesGiveClampedScales)
{
    struct Case
    {
        juce::var stored;
        float scale;
    };
    // Numbers are cut to whole percent and held between 50 and 200, so 150.7 gives 1.5 and 300
    // gives 2.0. A missing value and the text "150" both fall to the minimum instead of being
    // converted.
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

/** Another product of the family: its own editor with one control and no scribble code of its
    own. */
class OtherProductEditor : public TavisEditor
{
public:
    explicit OtherProductEditor(TavisCore* core) : TavisEditor(core, Options())
    {
        setSize(600, 300);
        control.setBounds(getLocalBounds());
        addAndMakeVisible(control);
    }
    vj::box::Box& getScribbleBox() override { return box; }

    // Has no component name, which is why the expected child lists below begin with an empty entry
    // and a comma.
    juce::Component control;
    vj::box::Box box{juce::File()};
};

TEST_F(ProductTest, EveryEditorOfTheFamilyShowsTheNotesAboveItsControls)
{
    auto processor = createProcessor();
    auto* core = coreOf(*processor);
    ASSERT_NE(core, nullptr);
    auto& preferences = *vj::PluginResources::getInstance()->getPreferences();
    preferences.setValue(TavisResources::kShowScribbles, true, false, true);
    const int first = core->addScribble("first", {100, 100}, 29.5f);

    OtherProductEditor editor(core);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    auto names = [&]
    {
        // Children come in z-order from back to front, so a name later in the list lies above the
        // ones before it.
        juce::StringArray texts;
        for (auto* child : editor.getChildren())
            texts.add(child->getName() + (child->isVisible() ? "" : " (hidden)"));
        return texts.joinIntoString(",");
    };
    EXPECT_EQ(names(), "," + juce::String("scribble") + juce::String(first)) << "a note over the control";

    const int second = core->addScribble("second", {200, 150}, 17.0f);
    EXPECT_EQ(editor.getScribbleLayer().getScribbleIds(), juce::Array<int>({first, second}));
    preferences.setValue(TavisResources::kShowScribbles, false, false, true);
    EXPECT_EQ(names(),
              ",scribble" + juce::String(first) + " (hidden),scribble" + juce::String(second) + " (hidden)");
    // The preference belongs to the shared resources, so the value set at the start is put back.
    preferences.setValue(TavisResources::kShowScribbles, true, false, true);
}

} // namespace
