// The carers' behaviour without a display: what they show, what they set, when they refresh.

#include "GuiTestSupport.h"

#include "vj/gui/CaredSlidersLinker.h"
#include "vj/gui/ControlProperties.h"
#include "vj/gui/LambdaParameterCarer.h"
#include "vj/gui/ParameterComboCarer.h"
#include "vj/gui/ParameterDisplayCarer.h"
#include "vj/gui/ParameterRadioCarer.h"
#include "vj/gui/ParameterSliderCarer.h"
#include "vj/gui/ParameterSwitchCarer.h"
#include "vj/gui/ParameterSyncSwitchCarer.h"
#include "vj/gui/ProSlider.h"
#include "vj/gui/SetParameterButtonCarer.h"
#include "vj/gui/UndoRedoButtonCarer.h"

namespace vj::test
{
namespace
{

// Counts refreshes instead of touching a widget. A virtual call made from the base constructor
// could not reach this override, so the count covers what happens after construction.
struct CountingCarer : SingleParameterWidgetCarer
{
    using SingleParameterWidgetCarer::SingleParameterWidgetCarer;
    void updateWidget() override { ++updates; }
    int updates = 0;
};

TEST_F(GuiTest, ACarerRefreshesOnlyForItsOwnParameter)
{
    auto& core = makeCore();
    CountingCarer carer(core, ref("threshold"));

    // The last argument decides whether listeners hear of the change: the same call with false, a
    // few lines down, must leave the count at 1.
    core.setParameterNormalised(ref("threshold"), 0.1f, true);
    EXPECT_EQ(carer.updates, 1);
    core.setParameterNormalised(ref("threshold").withName("ratio"), 1.0f, true);
    core.setParameterNormalised({1, "threshold"}, 0.2f, true);
    core.setParameterNormalised(ref("threshold"), 0.3f, false);
    EXPECT_EQ(carer.updates, 1) << "another name, another handle or a silent change";

    carer.setParameterRef(ref("threshold"));
    EXPECT_EQ(carer.updates, 1) << "an equal reference changes nothing";
    // Pointing the carer at a different parameter refreshes it at once, without any change of
    // value in the core.
    carer.setParameterRef(ref("ratio"));
    EXPECT_EQ(carer.updates, 2);

    CountingCarer none(core, ParameterRef::empty());
    // The two empty references are equal, so a plain comparison would let this call through. The
    // expected zero means a carer without a parameter has to be ruled out separately.
    none.refreshIfSameParameter(ParameterRef::empty());
    core.setParameterNormalised(ref("threshold"), 0.4f, true);
    EXPECT_EQ(none.updates, 0);
}

TEST_F(GuiTest, AStateLoadRefreshesCarersWhoseParameterTheSetupStillHas)
{
    auto& core = makeCore();
    CountingCarer present(core, ref("threshold"));
    CountingCarer missing(core, ref("no_such_parameter"));
    // Bound to the same parameter as the first carer, so a difference between their counts can
    // come only from the flag set below.
    CountingCarer quiet(core, ref("threshold"));
    quiet.setRefreshOnStateLoaded(false);

    // The state goes back into the core it came from, with no value altered. The refresh therefore
    // has to come from the load itself and not from a changed parameter.
    const auto state = core.createStateXml(PluginCore::kHostState);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(core.loadStateXml(*state, PluginCore::kHostState), juce::String());

    EXPECT_EQ(present.updates, 1);
    EXPECT_EQ(missing.updates, 0);
    EXPECT_EQ(quiet.updates, 0);
}

TEST_F(GuiTest, ACarerRegistersOnceAndLeavesTheCoreWhenDestroyed)
{
    auto& core = makeCore();
    auto carer = std::make_unique<CountingCarer>(core, ref("threshold"));
    // The carer already listens from its construction, as the other tests show. This second
    // registration must not double the calls, so one change still counts as 1.
    core.addListener(carer.get());
    core.setParameterNormalised(ref("threshold"), 0.1f, true);
    EXPECT_EQ(carer->updates, 1);
    // The core outlives the carer here. If the destructor left the registration in place, the next
    // change would call through a dangling pointer; that is why the last line has no expectation
    // after it.
    carer.reset();
    core.setParameterNormalised(ref("threshold"), 0.2f, true); // must not reach the dead carer
}

TEST(ControlProperties, CarryTheBindingOfAControl)
{
    juce::Component control;
    ParameterRef read{5, "kept"};
    // Only the handle is stored, so the binding is incomplete. The getter has to return false and
    // leave both fields of the output as they were, not overwrite the 5 with the 3.
    control.getProperties().set("vj_effectHandle", 3);
    EXPECT_FALSE(getEffectHandleAndParameterName(read, control)) << "only one of the two";
    EXPECT_EQ(read, ParameterRef(5, "kept"));

    setEffectHandleAndParameterName({2, "ratio"}, control);
    ASSERT_TRUE(getEffectHandleAndParameterName(read, control));
    EXPECT_EQ(read, ParameterRef(2, "ratio"));

    juce::String type;
    EXPECT_FALSE(getControlType(type, control));
    setControlType(controlType::radio, control);
    ASSERT_TRUE(getControlType(type, control));
    EXPECT_EQ(type, "pRadio");

    int index = -1;
    EXPECT_FALSE(getRadioIndex(index, control));
    setRadioIndex(2, control);
    ASSERT_TRUE(getRadioIndex(index, control));
    EXPECT_EQ(index, 2);

    double value = 0.0;
    EXPECT_FALSE(getEventValue(value, control));
    // 0.25 has an exact binary form, so widening the float to a double loses nothing and the exact
    // comparison below is valid. The stored property must be a double as well, whatever type was
    // passed in.
    setEventValue(0.25f, control);
    ASSERT_TRUE(getEventValue(value, control));
    EXPECT_DOUBLE_EQ(value, 0.25);
    EXPECT_TRUE(control.getProperties()["vj_eventValue"].isDouble());

    juce::String identifier;
    // The parts are joined by semicolons in the order type, handle, name. The radio case adds its
    // index as a fourth part, so buttons that share one parameter still get different identifiers.
    makeControlIdentifier(controlType::slider, identifier, {2, "ratio"});
    EXPECT_EQ(identifier, "pSlider;2;ratio");
    makeControlIdentifier(controlType::radio, identifier, {2, "ratio"}, 1);
    EXPECT_EQ(identifier, "pRadio;2;ratio;1");

    EXPECT_EQ(ParameterRef(4, "rate").withNameSuffix("_sync"), ParameterRef(4, "rate_sync"));
    // Compares addresses, not contents: empty() has to hand out one shared object by reference,
    // not a fresh temporary on each call.
    EXPECT_EQ(&ParameterRef::empty(), &ParameterRef::empty());
    EXPECT_TRUE(ParameterRef::empty().name.isEmpty());
}

//==============================================================================
TEST_F(GuiTest, TheSliderIntervalFollowsTheParameterKind)
{
    auto& core = makeCore();
    struct Case
    {
        const char* parameter;
        double interval;
    };
    // For stepped parameters the interval is 1 / (states - 1): two states give 1.0, the three of
    // "ratio" give 0.5 and the five of "mode" give 0.25. An interval of 0.0 means the slider moves
    // continuously.
    for (const auto c : {Case{"threshold", 0.0}, Case{"gain", 0.0}, Case{"power", 1.0}, Case{"mode", 0.25},
                         Case{"ratio", 0.5}, Case{"single", 0.0}, Case{"rate", 0.0}, Case{"", 0.0}})
    {
        SCOPED_TRACE(c.parameter);
        ProSlider slider("knob", ProSlider::Options());
        // The starting interval of 0.125 matches none of the expected values, so a carer that left
        // the range alone would fail in every case.
        slider.setRange(0.0, 1.0, 0.125);
        ParameterSliderCarer carer(core, ref(c.parameter), slider);
        EXPECT_DOUBLE_EQ(slider.getInterval(), c.interval);
        EXPECT_EQ(slider.hasDefaultValue(), juce::String(c.parameter).isNotEmpty());
    }

    ProSlider title("title", ProSlider::Options());
    title.setRange(0.0, 1.0, 0.125);
    ParameterSliderCarer untouched(core, ref("title"), title);
    EXPECT_DOUBLE_EQ(title.getInterval(), 0.125) << "a text parameter leaves the range alone";
}

TEST_F(GuiTest, ASyncableSliderStepsOnlyWhileSynced)
{
    auto& core = makeCore();
    ProSlider slider("rate", ProSlider::Options());
    ParameterSliderCarer carer(core, ref("rate"), slider);
    EXPECT_DOUBLE_EQ(slider.getInterval(), 0.0);
    // No refresh is called by hand: the carer has to hear of the mode change from the core and
    // switch the interval itself, in both directions.
    core.setParameterSynced(ref("rate"), true, nullptr);
    EXPECT_DOUBLE_EQ(slider.getInterval(), 0.5);
    core.setParameterSynced(ref("rate"), false, nullptr);
    EXPECT_DOUBLE_EQ(slider.getInterval(), 0.0);
}

TEST_F(GuiTest, AnInvertedOrMappedSliderConvertsBothWays)
{
    auto& core = makeCore();
    juce::Slider slider;
    slider.setRange(0.0, 1.0);
    ParameterSliderCarer carer(core, ref("threshold"), slider);
    core.setParameterNormalised(ref("threshold"), 0.25f, true);
    // Inverting refreshes the slider at once: 1 - 0.25 shows as 0.75. The same rule applies on the
    // way back, so dragging to 0.1 stores 0.9.
    carer.setInverted(true);
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.75);
    // The synchronous notification runs the slider's listeners inside this call, so the core can
    // be checked on the next line without a message loop.
    slider.setValue(0.1, juce::sendNotificationSync);
    EXPECT_NEAR(core.getParameterNormalised(ref("threshold")), 0.9f, 1e-6f);

    carer.setInverted(false);
    // The first function turns a slider position into a parameter value, the second does the
    // reverse. They must be inverses of each other: 0.3 shows as 0.6, and a slider at 0.8 stores
    // 0.4. Inversion is switched off first so that only the mappings act.
    carer.setValueMappings([](double p) { return static_cast<float>(p * 0.5); },
                           [](float n) { return static_cast<double>(n) * 2.0; });
    core.setParameterNormalised(ref("threshold"), 0.3f, true);
    EXPECT_NEAR(slider.getValue(), 0.6, 1e-6);
    slider.setValue(0.8, juce::sendNotificationSync);
    EXPECT_NEAR(core.getParameterNormalised(ref("threshold")), 0.4f, 1e-6f);
}

//==============================================================================
struct LinkedSliders
{
    // Builds two sliders with their carers and joins them in a linker whose link switch is the
    // "power" parameter. The range is set by hand because a juce::Slider starts out with 0 to 10,
    // while the parameters are normalised.
    explicit LinkedSliders(GuiCore& core, const char* first = "threshold", const char* second = "rate")
        : carerA(core, ref(first), a), carerB(core, ref(second), b), linker(&core, ref("power"))
    {
        for (auto* s : {&a, &b})
            s->setRange(0.0, 1.0);
        linker.addSlider(&carerA);
        linker.addSlider(&carerB);
    }

    // The order of these members matters. Carers hold references to the sliders and the linker
    // holds pointers to the carers, so destruction in reverse order takes the linker first and the
    // sliders last.
    juce::Slider a, b;
    ParameterSliderCarer carerA, carerB;
    CaredSlidersLinker linker;
};

TEST_F(GuiTest, LinkedSlidersFollowByTheirLinkMode)
{
    // The drag moves by 0.3. Copying gives 0.5, and mirroring gives 1 - 0.5, which is 0.5 too.
    // Keeping the offset gives 0.7 + 0.3 = 1.0, the mirrored offset gives 0.7 - 0.3 = 0.4, and the
    // unknown mode 9 leaves the other slider at 0.7.
    struct Case
    {
        int mode;
        float expected;
    };
    // Dragged from 0.2 to 0.5; the other starts at 0.7.
    for (const auto c :
         {Case{CaredSlidersLinker::sameValue, 0.5f}, Case{CaredSlidersLinker::invertedValue, 0.5f},
          Case{CaredSlidersLinker::sameOffset, 1.0f}, Case{CaredSlidersLinker::invertedOffset, 0.4f},
          Case{9, 0.7f}})
    {
        SCOPED_TRACE(c.mode);
        auto& core = makeCore();
        core.setParameterNormalised(ref("threshold"), 0.2f, true);
        core.setParameterNormalised(ref("rate"), 0.7f, true);
        LinkedSliders sliders(core);
        // Both sliders must stand at the core's values before the drag starts, since the offset
        // modes measure from there.
        sliders.carerA.refresh();
        sliders.carerB.refresh();
        sliders.linker.setLinkMode(c.mode);
        // Attached after the setup, so the recorded calls come from the drag alone.
        HostRecorder host(core);

        // Sends the drag start now and the drag end when it leaves scope, in place of a real
        // mouse. The checks below therefore run while the drag is still open.
        juce::Slider::ScopedDragNotification drag(sliders.a);
        sliders.a.setValue(0.5, juce::sendNotificationSync);
        EXPECT_TRUE(sliders.linker.isLinkedDragRunning());
        EXPECT_NEAR(core.getParameterNormalised(ref("rate")), c.expected, 1e-6f);
        EXPECT_NEAR(sliders.b.getValue(), c.expected, 1e-6);
        EXPECT_EQ(host.count("begin tathreshold"), 1);
    }
}

TEST_F(GuiTest, LinkModifiersMustMatchExactlyAndCanChangeDuringADrag)
{
    auto& core = makeCore();
    // With the link switch off, only the modifier keys can make the link active in this test.
    core.setParameterBool(ref("power"), false, true, nullptr);
    LinkedSliders sliders(core);
    sliders.linker.setLinkModifiers(
        juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier));

    // Shift matches but Ctrl is extra and the mouse button is missing, so a test for shared flags
    // would wrongly accept this. The link needs the whole set to be equal.
    juce::ModifierKeys::currentModifiers =
        juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE(sliders.linker.isLinkActive());
    // The mouse button belongs to the set because it is held down during a real drag.
    juce::ModifierKeys::currentModifiers =
        juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE(sliders.linker.isLinkActive());

    {
        juce::Slider::ScopedDragNotification drag(sliders.a);
        sliders.a.setValue(0.3, juce::sendNotificationSync);
        EXPECT_NEAR(core.getParameterNormalised(ref("rate")), 0.3f, 1e-6f);

        // Releasing the keys has no effect by itself; the linker looks again when the next value
        // arrives. The 0.6 then moves the first slider alone and the other parameter keeps 0.3.
        juce::ModifierKeys::currentModifiers = {};
        sliders.a.setValue(0.6, juce::sendNotificationSync);
        EXPECT_FALSE(sliders.linker.isLinkedDragRunning()) << "released keys unlink at the next value";
        EXPECT_NEAR(core.getParameterNormalised(ref("rate")), 0.3f, 1e-6f);
    }
    // The modifiers are a global of JUCE, so a value left here would leak into later tests.
    juce::ModifierKeys::currentModifiers = {};
}

TEST_F(GuiTest, AnActiveLinkSwitchPropagatesTheSyncedMode)
{
    auto& core = makeCore();
    core.setParameterBool(ref("power"), true, true, nullptr);
    juce::Slider rate, other;
    ParameterSliderCarer rateCarer(core, ref("rate"), rate);
    ParameterSliderCarer otherCarer(core, ref("threshold"), other);
    juce::ToggleButton syncButton;
    ParameterSyncSwitchCarer syncCarer(core, ref("rate"), syncButton);
    CaredSlidersLinker linker(&core, ref("power"));
    linker.addSlider(&rateCarer);
    linker.addSlider(&otherCarer);
    linker.addSyncSwitch(&syncCarer);
    linker.setSyncPropagation(true);

    // No slider is dragged, so the button is the only trigger. Its carer sets the synced mode in
    // the core, and the linker, which knows the carer through addSyncSwitch, then brings the other
    // parameter into line.
    syncButton.setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(core.isParameterSynced(ref("rate")));
    EXPECT_NEAR(core.getParameterNormalised(ref("threshold")), core.getParameterNormalised(ref("rate")),
                1e-6f)
        << "in the same-value mode the others take the switched parameter's value";
}

//==============================================================================
TEST_F(GuiTest, SwitchesShowAndSetOnlyTwoStateParameters)
{
    auto& core = makeCore();
    juce::ToggleButton button;
    ParameterSwitchCarer inverted(core, ref("power"), button);
    inverted.setInverted(true);
    EXPECT_FALSE(button.getToggleState()) << "an inverted switch on a parameter that is on shows off";
    // The inversion applies to writing too: switching the button on turns the parameter off.
    button.setToggleState(true, juce::sendNotificationSync);
    EXPECT_FALSE(core.getParameterBool(ref("power")));

    juce::ToggleButton listButton;
    ParameterSwitchCarer list(core, ref("ratio"), listButton);
    // Index 2 is the telling case, because a switch that treated any non-zero state as on would
    // light up here. Clicking must not write either, so the index stays at 2.
    core.setParameterIndex(ref("ratio"), 2, nullptr);
    list.refresh();
    EXPECT_FALSE(listButton.getToggleState()) << "three states are not a switch";
    listButton.setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(core.getParameterIndex(ref("ratio")), 2);
}

TEST_F(GuiTest, ButtonCarersPassTheirContextToListeners)
{
    auto& core = makeCore();
    juce::ToggleButton button;
    ParameterSwitchCarer carer(core, ref("power"), button);
    EXPECT_EQ(carer.getContext(), nullptr);
    CountingListener listener;
    core.addListener(&listener);

    juce::var external("from the toolbar");
    // Given a pointer, the carer passes on that very address, so the var has to outlive its use.
    // Given a value, as further down, it keeps a copy of its own and returns the address of that
    // copy.
    carer.setContext(&external);
    // Puts the button in a known state without telling the core. Setting a toggle state it already
    // has sends nothing, so the next line needs a real change from on to off.
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(carer.getContext(), &external);
    button.setToggleState(false, juce::sendNotificationSync);
    carer.setContext(juce::var(7));
    ASSERT_NE(carer.getContext(), nullptr);
    EXPECT_EQ(static_cast<int>(*carer.getContext()), 7);
    button.setToggleState(true, juce::sendNotificationSync);
    // The listener is a local, so it is removed before the ASSERT below, which would leave the
    // function early on failure.
    core.removeListener(&listener);

    ASSERT_EQ(listener.sources.size(), 2u);
    EXPECT_EQ(listener.sources[0], &external);
    EXPECT_EQ(listener.sources[1], carer.getContext());
}

TEST_F(GuiTest, ASetParameterButtonWritesItsValueByKind)
{
    auto& core = makeCore();
    struct Case
    {
        const char* parameter;
        juce::var value;
        std::function<bool(GuiCore&)> check;
    };
    // One value type serves all kinds: text takes "3.5", a list takes the state index, a switch
    // takes a bool. The -12.0 is in the parameter's own unit, not normalised. For "rate" only the
    // synced mode is checked, which must be off afterwards.
    const Case cases[] = {
        {"title", 3.5, [](GuiCore& c) { return c.getParameterString(ref("title")) == "3.5"; }},
        {"ratio", 2, [](GuiCore& c) { return c.getParameterIndex(ref("ratio")) == 2; }},
        {"power", false, [](GuiCore& c) { return !c.getParameterBool(ref("power")); }},
        {"threshold", -12.0,
         [](GuiCore& c) { return std::abs(c.getParameterValue(ref("threshold")) + 12.0f) < 1e-4f; }},
        {"rate", 1.0, [](GuiCore& c) { return !c.isParameterSynced(ref("rate")); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        juce::TextButton button;
        SetParameterButtonCarer carer(core, ref(c.parameter), c.value, button);
        // triggerClick only posts a message, so the parameter is written when the queue is
        // flushed. Checking before that would see the old value.
        button.triggerClick();
        flushMessages();
        EXPECT_TRUE(c.check(core));
    }
}

TEST_F(GuiTest, ASyncSwitchShowsAndSetsTheSyncedMode)
{
    auto& core = makeCore();
    juce::ToggleButton button;
    ParameterSyncSwitchCarer carer(core, ref("rate"), button);
    carer.refresh();
    EXPECT_FALSE(button.getToggleState());
    button.setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(core.isParameterSynced(ref("rate")));
    // The parameter stays synced; only the display flips, and it does so without a separate
    // refresh.
    carer.setInverted(true);
    EXPECT_FALSE(button.getToggleState());
}

//==============================================================================
TEST_F(GuiTest, AComboListsTheStatesAndFollowsAnotherParameter)
{
    auto& core = makeCore();
    juce::ComboBox box;
    ParameterComboCarer carer(core, ref("ratio"), box);
    carer.refresh();
    ASSERT_EQ(box.getNumItems(), 3);
    // Item ids are the state index plus one, because JUCE reserves id 0 for "nothing selected".
    EXPECT_EQ(box.getItemId(0), 1);
    EXPECT_EQ(box.getItemText(2), "4:1");
    EXPECT_EQ(box.getSelectedItemIndex(), 0);

    box.setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_EQ(core.getParameterIndex(ref("ratio")), 2);

    // State 3 does not exist in the three-item list shown so far. The carer has to rebuild the
    // items before it selects, or the selection would be lost.
    core.setParameterIndex(ref("mode"), 3, nullptr);
    carer.setParameterRef(ref("mode"));
    EXPECT_EQ(box.getNumItems(), 5);
    EXPECT_EQ(box.getSelectedItemIndex(), 3);
}

TEST_F(GuiTest, AValueDisplayShowsOnlyWhileItsParameterIsChanged)
{
    auto& core = makeCore();
    juce::Label label;
    ParameterDisplayCarer carer(core, ref("threshold"), label);
    carer.refresh();
    EXPECT_EQ(label.getText(), core.getParameterValueText(ref("threshold"), true));
    EXPECT_TRUE(label.getText().contains("dB"));
    // Takes effect at once: no gesture is running, so the label disappears. isVisible reads the
    // label's own flag, which is why this works without a window.
    carer.showOnlyWhileChanging(true);
    EXPECT_FALSE(label.isVisible());

    core.beginParameterGesture(ref("ratio"), true);
    EXPECT_FALSE(label.isVisible()) << "another parameter's gesture";
    core.endParameterGesture(ref("ratio"), true);

    core.beginParameterGesture(ref("threshold"), true);
    EXPECT_TRUE(label.isVisible());
    // The text has to keep following the value inside the gesture, not just be right when the
    // label appears.
    core.setParameterNormalised(ref("threshold"), 1.0f, true);
    EXPECT_EQ(label.getText(), core.getParameterValueText(ref("threshold"), true));
    core.endParameterGesture(ref("threshold"), true);
    EXPECT_FALSE(label.isVisible());
}

TEST_F(GuiTest, ACallbackCarerRunsOnRefreshChangesAndStateLoads)
{
    auto& core = makeCore();
    LambdaParameterCarer carer(core, ref("mode"));
    int calls = 0;
    // Three calls are expected: one from the direct refresh, one from the index change and one
    // from the state load, which again changes no value.
    carer.onUpdate = [&](LambdaParameterCarer& c)
    {
        EXPECT_EQ(&c, &carer);
        ++calls;
    };
    carer.refresh();
    core.setParameterIndex(ref("mode"), 1, nullptr);
    core.loadStateXml(*core.createStateXml(PluginCore::kHostState), PluginCore::kHostState);
    EXPECT_EQ(calls, 3);
}

TEST_F(GuiTest, UndoAndRedoButtonsFollowTheHistory)
{
    auto& core = makeCore();
    // Sets the starting point of the history. With nothing before or after it, both buttons must
    // be disabled.
    core.resetUndoHistory("Initial");
    juce::TextButton undoButton, redoButton;
    // The last argument picks the direction: 1 makes an undo button, 0 a redo button.
    UndoRedoButtonCarer undo(core, undoButton, 1), redo(core, redoButton, 0);
    undo.refresh();
    redo.refresh();
    EXPECT_FALSE(undoButton.isEnabled());
    EXPECT_FALSE(redoButton.isEnabled());

    core.setParameterIndex(ref("ratio"), 1, nullptr);
    // The parameter change becomes a step in the history with this call. The undo button is
    // enabled without a refresh, so its carer must hear of the new step from the core.
    core.pushUndoState("Ratio", true);
    EXPECT_TRUE(undoButton.isEnabled());

    undoButton.triggerClick();
    flushMessages();
    EXPECT_EQ(core.getParameterIndex(ref("ratio")), 0);
    EXPECT_FALSE(undoButton.isEnabled());
    EXPECT_TRUE(redoButton.isEnabled());

    redoButton.triggerClick();
    flushMessages();
    EXPECT_EQ(core.getParameterIndex(ref("ratio")), 1);
}

} // namespace
} // namespace vj::test
