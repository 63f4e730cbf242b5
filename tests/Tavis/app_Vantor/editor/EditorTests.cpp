/*
 * Checks the editor as a whole: its size and zoom, which panels show, reopening it beside a
 * running audio thread, what successive editors share, and the version check at the start.
 * Expected sizes are calculated from the catalogue's background images, so new artwork does not
 * need new numbers here. Changes to parameters or preferences reach the editor at once, but its
 * window is resized later, so window sizes are checked after running the message loop. Strips are
 * addressed by panel, which equals the revision number, and by a flag for the side strip.
 */
#include "EditorTestSupport.h"

#include "Tavis/app_Vantor/EditorCatalog.h"
#include "vj/server/NewVersionCheck.h"

namespace
{
using editor_test::EditorTest;
using editor_test::runFor;
using editor_test::runUntil;

// The revision is used directly as an index, so it must be 0, 1 or 2.
int panelHeight(int revision)
{
    const char* names[] = {"bg_vu", "bg_xt", "bg_a"};
    return EditorCatalog::backgrounds().getImage(names[revision]).getBounds().getHeight();
}

class EditorWindowTest : public EditorTest
{
protected:
    // The zoom preference outlives the editor and would otherwise scale the windows of later
    // tests.
    void TearDown() override
    {
        preferences().setValue(TavisResources::kUserScalePercent, 100, false, true);
        EditorTest::TearDown();
    }
};

TEST_F(EditorWindowTest, WindowSizeFollowsRevisionModeAndZoom)
{
    const auto& masterImage = EditorCatalog::backgrounds().getImage("bg_master");
    const int width = masterImage.getBounds().getWidth();
    const int masterHeight = masterImage.getBounds().getHeight();
    ASSERT_GE(width, 850);
    EXPECT_GT(panelHeight(0),
              95 + editor->getStrip(Editor::vuPanel, false).vuMeterModeButtons[0].button->getHeight());

    // Covers 4 zooms, 3 revisions and 2 modes, 24 combinations in all, without reopening the
    // editor, so every size is reached by a change from the one before.
    for (const int zoom : {50, 100, 150, 200})
    {
        preferences().setValue(TavisResources::kUserScalePercent, zoom, false, true);
        for (int revision = 0; revision < 3; ++revision)
        {
            for (const bool midSide : {false, true})
            {
                set("revision", (float)revision);
                set("mid_side_mode", midSide ? 1.0f : 0.0f);
                // Mid/side mode stacks two strips of the same panel, so the panel's height counts
                // twice, while the toolbar and the master section count once.
                const int logicalHeight =
                    Editor::kToolbarHeight + panelHeight(revision) * (midSide ? 2 : 1) + masterHeight;
                const auto what = "zoom " + std::to_string(zoom) + " revision " + std::to_string(revision) +
                                  (midSide ? " mid/side" : " left/right");
                // The zoom is a transform on the editor, so its own size stays the logical one at
                // every zoom; the window around it takes the scaled size.
                EXPECT_EQ(editor->getHeight(), logicalHeight) << what;
                EXPECT_EQ(editor->getWidth(), width) << what;
                // Changes in quick succession resize the window once, after they settle.
                runUntil([&]
                         { return window->getHeight() == juce::roundToInt(logicalHeight * zoom / 100.0); },
                         1000);
                // The result of the wait is not checked, because after a timeout these comparisons
                // fail and show the actual size.
                EXPECT_EQ(window->getWidth(), juce::roundToInt(width * zoom / 100.0)) << what;
                EXPECT_EQ(window->getHeight(), juce::roundToInt(logicalHeight * zoom / 100.0)) << what;
                EXPECT_TRUE(editor->isShowing()) << what;
            }
        }
    }
}

TEST_F(EditorWindowTest, ZoomIsClampedAndFollowedByEveryOpenEditor)
{
    // The second instance is there only for its editor, so it is not prepared for playback.
    std::unique_ptr<juce::AudioProcessor> second(createPluginFilter());
    std::unique_ptr<juce::AudioProcessorEditor> secondWindow(second->createEditor());
    auto* secondEditor = dynamic_cast<vj::PluginEditorComponent*>(secondWindow.get())->getContent();

    struct Case
    {
        juce::var stored;
        float scale;
    };
    // Percentages are limited to 50 to 200: 300 gives 2.0 and 10 gives 0.5. A text without digits
    // converts to the number 0 and so ends at the lower limit as well.
    for (const auto& c :
         {Case{125, 1.25f}, Case{300, 2.0f}, Case{10, 0.5f}, Case{"large", 0.5f}, Case{100, 1.0f}})
    {
        preferences().setValue(TavisResources::kUserScalePercent, c.stored, false, true);
        // Both editors must have the new transform as soon as the preference is set, before the
        // message loop runs.
        for (auto* content : {static_cast<juce::Component*>(editor), secondEditor})
            EXPECT_EQ(content->getTransform(), juce::AffineTransform::scale(c.scale)) << c.stored.toString();
        const int zoomedWidth = juce::roundToInt((float)editor->getWidth() * c.scale);
        runUntil([&] { return window->getWidth() == zoomedWidth; }, 1000);
        EXPECT_EQ(window->getWidth(), zoomedWidth) << c.stored.toString();
    }
    // The editor goes before the processor that created it.
    secondWindow.reset();
    second.reset();
}

TEST_F(EditorWindowTest, PanelsFollowRevisionAndMidSideMode)
{
    for (int revision = 0; revision < 3; ++revision)
    {
        for (const bool midSide : {false, true})
        {
            set("revision", (float)revision);
            set("mid_side_mode", midSide ? 1.0f : 0.0f);
            for (int panel = 0; panel < 3; ++panel)
            {
                const auto& mid = editor->getStrip((Editor::Panel)panel, false).component;
                const auto& side = editor->getStrip((Editor::Panel)panel, true).component;
                // One panel shows at a time, and its side strip joins it only in mid/side mode.
                EXPECT_EQ(mid.isVisible(), panel == revision);
                EXPECT_EQ(side.isVisible(), panel == revision && midSide);
            }
            // Indexing with the mode picks the lowest visible strip: the side strip in mid/side
            // mode, otherwise the mid strip. The master section has to start right at its bottom
            // edge, with no gap left by hidden strips.
            const auto& shown = editor->getStrip((Editor::Panel)revision, midSide).component;
            EXPECT_EQ(editor->getMasterSection().component.getY(), shown.getBottom());
            EXPECT_EQ(editor->getContentArea(),
                      juce::Rectangle<int>(0, 40, editor->getWidth(), editor->getHeight() - 40));
        }
    }
    EXPECT_EQ(editor->getToolbarPlace().getBounds(), juce::Rectangle<int>(0, 0, editor->getWidth(), 40));
}

/** Closing and opening the editor while a thread processes audio. */
TEST_F(EditorTest, ReopeningTheEditorWhileAudioRunsIsSafe)
{
    // These two are shared between the test and the audio thread, hence atomic.
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 480);
            juce::MidiBuffer midi;
            double phase = 0.0;
            // The loop does not wait between blocks, so processing can coincide with any moment of
            // closing, opening or switching panels.
            while (running)
            {
                for (int i = 0; i < 480; ++i, phase += 0.13)
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample(ch, i, 0.5f * (float)std::sin(phase));
                processor->processBlock(buffer, midi);
                ++blocks;
            }
        });
    // The revision repeats every 3 rounds and the mode every 2, so the first 6 rounds go through
    // all six combinations.
    for (int i = 0; i < 8; ++i)
    {
        closeEditor();
        runFor(5);
        openEditor();
        set("revision", (float)(i % 3));
        set("mid_side_mode", (i % 2) == 0 ? 1.0f : 0.0f);
        runFor(30);
    }
    // The thread uses the processor and local variables by reference, so it has to be joined
    // before either goes away.
    running = false;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_TRUE(jaxo::sharedTicker().isTicking());
    closeEditor();
    // With the last editor closed, nothing may keep the shared ticker running.
    EXPECT_FALSE(jaxo::sharedTicker().isTicking());
}

TEST_F(EditorTest, ASecondEditorSharesTheBoxesAndLookAndFeels)
{
    auto& lookAndFeels = EditorCatalog::sharedLookAndFeels();
    // The addresses are kept for comparison only. They have to match after the first editor is
    // gone, so the objects must belong to the catalogue and not to an editor.
    auto* firstKnobLaf = &editor->getStrip(Editor::xtPanel, false).threshold.knob->getLookAndFeel();
    auto* firstMeterBox = &editor->getStrip(Editor::aPanel, true).meters[0].sprite->getBox();
    auto* firstScribbleBox = &editor->getScribbleBox();
    closeEditor();
    openEditor();
    EXPECT_EQ(&editor->getStrip(Editor::aPanel, true).meters[0].sprite->getBox(), firstMeterBox)
        << "the second editor's sprites draw from the first one's boxes";
    EXPECT_EQ(&editor->getScribbleBox(), firstScribbleBox);
    EXPECT_EQ(firstMeterBox, &EditorCatalog::aLevelMeter());
    EXPECT_EQ(&editor->getStrip(Editor::xtPanel, false).threshold.knob->getLookAndFeel(), firstKnobLaf);
    EXPECT_EQ(firstKnobLaf, &lookAndFeels.stripThresholdKnob);
}

} // namespace

namespace
{

TEST_F(EditorTest, TheFirstEditorStartsTheVersionCheckOncePerProcess)
{
    // Gives the message loop time to carry out a launch that the editor posted while opening. The
    // flag is per process, so an editor opened by an earlier test may already have set it.
    runFor(50);
    EXPECT_TRUE(vj::NewVersionCheck::wasLaunchedInThisProcess());

    auto args = vj::NewVersionAvailableComponent::EnterModalArgs();
    args.parentComponent = editor;
    EXPECT_FALSE(vj::NewVersionCheck::launchOncePerProcess(args)) << "a later editor starts nothing";
}

} // namespace
