// Each carer kind driven through real mouse and keyboard events on real widgets, checking the value
// the core holds, what the host heard and the undo steps, with the core's undo recording off (as in
// the product) and on.

#include "GuiTestSupport.h"

#include "vj/gui/ParameterComboCarer.h"
#include "vj/gui/ParameterRadioCarer.h"
#include "vj/gui/ParameterSliderCarer.h"
#include "vj/gui/ParameterSwitchCarer.h"
#include "vj/gui/ParameterSyncSwitchCarer.h"
#include "vj/gui/ParameterValueMenuCarer.h"
#include "vj/gui/ProSlider.h"
#include "vj/gui/RichTextButton.h"
#include "vj/gui/SetParameterButtonCarer.h"

namespace vj::test
{
namespace
{
using Mods = juce::ModifierKeys;

// What a knob edit has to leave behind. The undo count applies as it stands when the carer does
// the recording; for a core that records its own steps, expectedUndoSteps replaces it with the
// number of closed gestures.
struct Outcome
{
    float normalised;       // the core's value afterwards
    juce::StringArray host; // what the host heard, values folded into one entry per kind
    int undoSteps;          // undo steps the edit added, recorded by the carer
};

/** Undo steps an edit adds: the carer records one only for a change; a core that records its own
    records one for every gesture that closes. */
int expectedUndoSteps(bool coreRecordsUndo, int carerSteps, const HostRecorder& host)
{
    // A plain click on a knob shows the difference: it opens and closes a gesture without a value,
    // so the carer is expected to record 0 steps, while a recording core counts the one "end" and
    // is expected to record 1.
    return coreRecordsUndo ? host.count("end") : carerSteps;
}

//==============================================================================
struct SliderCase
{
    const char* name;
    std::function<void(TestWindow&, ProSlider&)> act;
    Outcome expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// its messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const SliderCase& c, std::ostream* os)
{
    *os << c.name;
}

// The bool in the parameter says whether the core records undo steps itself, so each case in the
// table runs once with either kind of core.
class SliderCarerInteraction : public GuiTest,
                               public ::testing::WithParamInterface<std::tuple<SliderCase, bool>>
{
};

// The knob is 60 pixels tall with JUCE's default 250 pixels for the full range: 50 pixels up add 0.2.
const juce::Point<float> up50{0.0f, -50.0f};

// Cases start from 0.5, which is also the default, except for the ctrl click, which the test body
// starts from 0.9. Expected values follow from that: 50 pixels up give 0.5 + 50 / 250 = 0.7. A
// click that moves nothing still expects "begin" and "end", because the press opens the gesture
// before it is known whether a value will follow.
const SliderCase sliderCases[] = {
    {"drag",
     [](TestWindow& w, ProSlider& s)
     {
         const auto c = w.centreOf(s);
         w.press(c);
         // A stop on the way, at 0.5 + 20 / 250 = 0.58. The next position is again measured from
         // the press point, so the drag ends at 0.7 and not at 0.78, and both values belong to one
         // gesture.
         w.drag(c + juce::Point<float>(0, -20));
         w.drag(c + up50);
         w.release(c + up50);
     },
     {0.7f, {"begin tathreshold", "value tathreshold", "end tathreshold"}, 1}},
    {"shift drag is ten times finer",
     [](TestWindow& w, ProSlider& s)
     {
         const auto c = w.centreOf(s);
         // Each synthesized event carries its own modifiers, so shift is passed with the press,
         // the drag and the release alike. The same 50 pixels then add 0.02 where a plain drag
         // adds 0.2.
         w.press(c, Mods::shiftModifier);
         w.drag(c + up50, Mods::shiftModifier);
         w.release(c + up50, Mods::shiftModifier);
     },
     {0.52f, {"begin tathreshold", "value tathreshold", "end tathreshold"}, 1}},
    {"ctrl click returns to the default",
     [](TestWindow& w, ProSlider& s) { w.click(w.centreOf(s), Mods::ctrlModifier); },
     {0.5f, {"begin tathreshold", "value tathreshold", "end tathreshold"}, 1}},
    {"ctrl drag moves normally",
     [](TestWindow& w, ProSlider& s)
     {
         const auto c = w.centreOf(s);
         // The knob already sits at its default, so a reset on the press would leave the same
         // starting point. What the case shows is that the movement with ctrl held still adds the
         // full 0.2.
         w.press(c, Mods::ctrlModifier);
         w.drag(c + up50, Mods::ctrlModifier);
         w.release(c + up50, Mods::ctrlModifier);
     },
     {0.7f, {"begin tathreshold", "value tathreshold", "end tathreshold"}, 1}},
    {"alt drag does not snap",
     [](TestWindow& w, ProSlider& s)
     {
         // The drag ends at 0.7, inside the range from 0.65 to 0.85 that pulls towards 0.75. With
         // alt held the value has to stay at 0.7.
         s.addSnapRange(0.75, 0.65, 0.85);
         const auto c = w.centreOf(s);
         w.press(c, Mods::altModifier);
         w.drag(c + up50, Mods::altModifier);
         w.release(c + up50, Mods::altModifier);
     },
     {0.7f, {"begin tathreshold", "value tathreshold", "end tathreshold"}, 1}},
    {"plain drag snaps",
     [](TestWindow& w, ProSlider& s)
     {
         // The same range and the same drag as in the alt case, but without the modifier: 0.7 lies
         // within 0.65 to 0.85 and becomes 0.75.
         s.addSnapRange(0.75, 0.65, 0.85);
         const auto c = w.centreOf(s);
         w.press(c);
         w.drag(c + up50);
         w.release(c + up50);
     },
     {0.75f, {"begin tathreshold", "value tathreshold", "end tathreshold"}, 1}},
    {"right click changes nothing",
     [](TestWindow& w, ProSlider& s) { w.click(w.centreOf(s), 0, Mods::rightButtonModifier); },
     {0.5f, {"begin tathreshold", "end tathreshold"}, 0}},
    {"plain click changes nothing",
     [](TestWindow& w, ProSlider& s) { w.click(w.centreOf(s)); },
     {0.5f, {"begin tathreshold", "end tathreshold"}, 0}},
};

// Prepares a knob tied to a core, lets the case act on it, and then compares the core, the widget,
// the host's events and the undo count. Anything that changes the core during preparation has to
// come before the recorder and the undo count are set up, or it would be taken for part of the
// edit.
TEST_P(SliderCarerInteraction, EachUserEditIsOneGestureAndOneUndoStep)
{
    const auto& [c, recordsUndo] = GetParam();
    auto& core = makeCore(recordsUndo);
    const auto threshold = ref("threshold");

    ProSlider::Options options;
    options.hideMouseWhileDragging = false;
    ProSlider slider("threshold", options);
    slider.setBounds(10, 10, 60, 60);
    TestWindow window(slider);
    ParameterSliderCarer carer(core, threshold, slider);
    carer.refresh();
    // The table's numbers rest on this start value and this default, so the test stops here if
    // either is different.
    ASSERT_FLOAT_EQ(core.getParameterNormalised(threshold), 0.5f);
    ASSERT_DOUBLE_EQ(slider.getDefaultValue(), 0.5);

    // From 0.5 a reset to 0.5 would change nothing and produce no value for the host, so this case
    // starts at 0.9. It is picked by the beginning of its name, which therefore has to stay as it
    // is in the table.
    if (juce::String(c.name).startsWith("ctrl click"))
        core.setParameterNormalised(threshold, 0.9f, true);
    HostRecorder host(core);
    const int undoBefore = core.undoSteps();

    c.act(window, slider);

    // The tolerance allows for whole-pixel mouse positions but is still well below 0.02, the
    // smallest change in the table, so a fine drag to 0.52 cannot pass for no movement.
    EXPECT_NEAR(core.getParameterNormalised(threshold), c.expected.normalised, 0.005f) << c.name;
    EXPECT_NEAR(slider.getValue(), c.expected.normalised, 0.005f) << c.name;
    // Kinds fold repeated values into one entry, so a drag may send as many values as it likes;
    // the full event list appears in the message when the kinds differ.
    EXPECT_EQ(host.kinds(), c.expected.host) << c.name << ": " << host.events.joinIntoString(", ");
    EXPECT_EQ(core.undoSteps() - undoBefore, expectedUndoSteps(recordsUndo, c.expected.undoSteps, host))
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SliderCarerInteraction, ::testing::Combine(::testing::ValuesIn(sliderCases), ::testing::Bool()),
    [](const auto& info)
    {
        // GoogleTest puts this into the test's name, where spaces are not allowed. "plain drag
        // snaps" with a core that records nothing becomes plain_drag_snaps_carerUndo.
        auto name = juce::String(std::get<0>(info.param).name).replaceCharacter(' ', '_');
        return (name + (std::get<1>(info.param) ? "_coreUndo" : "_carerUndo")).toStdString();
    });

// Sends several wheel movements to two knobs and checks that each burst stays one open gesture
// until its timeout, and that closing it yields one undo step whichever side records it. Preparing
// both knobs first lets a single wait cover both timeouts.
TEST_F(GuiTest, AWheelBurstIsOneGestureThatClosesAfterTheWheelStops)
{
    // One knob on a core that records no undo steps, one on a core that does; both wait together.
    struct Knob
    {
        // The carer is given a reference to the slider, so the slider is declared first: it is
        // then constructed before the carer and destroyed after it.
        explicit Knob(GuiCore& core)
            : slider("threshold", ProSlider::Options()), carer(core, ref("threshold"), slider)
        {
            slider.setBounds(10, 10, 60, 60);
            carer.refresh();
        }
        ProSlider slider;
        ParameterSliderCarer carer;
    };
    // These vectors are filled together, and index k also picks the matching entry of the
    // fixture's cores, so both makeCore calls have to happen in the order of this loop.
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<TestWindow>> windows;
    std::vector<std::unique_ptr<HostRecorder>> hosts;
    std::vector<int> undoBefore;
    for (const bool recordsUndo : {false, true})
    {
        auto& core = makeCore(recordsUndo);
        knobs.push_back(std::make_unique<Knob>(core));
        // The x position is worked out before the window is added: the first window goes to 100
        // and the second to 400, so two windows 200 wide do not overlap and each receives its own
        // wheel events.
        windows.push_back(std::make_unique<TestWindow>(
            knobs.back()->slider, 200, 200, juce::Point<int>(100 + 300 * (int)windows.size(), 100)));
        hosts.push_back(std::make_unique<HostRecorder>(core));
        undoBefore.push_back(core.undoSteps());
    }

    for (size_t k = 0; k < knobs.size(); ++k)
    {
        // Three movements follow each other with no pause, so they have to join the gesture the
        // first one opened.
        for (int i = 0; i < 3; ++i)
            windows[k]->wheel(windows[k]->centreOf(knobs[k]->slider), 0.25f);
        EXPECT_GT(cores[k]->getParameterNormalised(ref("threshold")), 0.5f);
        EXPECT_EQ(hosts[k]->count("begin"), 1);
        EXPECT_EQ(hosts[k]->count("end"), 0) << "the gesture stays open while the wheel moves";
        // No step yet on either core: a burst is recorded when its gesture closes, not once for
        // each wheel movement.
        EXPECT_EQ(cores[k]->undoSteps(), undoBefore[k]);
    }

    // Runs the message loop once for the wheel edits' timeout.
    EXPECT_TRUE(pumpUntil(
        [&] { return !knobs[0]->carer.isWheelEditPending() && !knobs[1]->carer.isWheelEditPending(); },
        5000));
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        EXPECT_EQ(hosts[k]->count("begin"), 1);
        EXPECT_EQ(hosts[k]->count("end"), 1);
        // One step on both cores, for different reasons: the first knob's carer records the
        // change, while the second core records the gesture that closed.
        EXPECT_EQ(cores[k]->undoSteps() - undoBefore[k], 1);
    }
    // Takes things down from the outside in: the recorders leave their cores, then the windows let
    // go of the sliders, and the sliders and carers go last.
    hosts.clear();
    windows.clear();
    knobs.clear();
}

// Covers the two ways a wheel gesture ends before its timeout. The message loop is not pumped
// between the wheel and the checks, so a gesture that merely timed out would not pass.
TEST_F(GuiTest, AWheelEditClosesAtOnceWhenTheMouseLeavesOrPresses)
{
    auto& core = makeCore();
    ProSlider::Options options;
    options.hideMouseWhileDragging = false;
    ProSlider slider("threshold", options);
    slider.setBounds(10, 10, 60, 60);
    TestWindow window(slider);
    ParameterSliderCarer carer(core, ref("threshold"), slider);
    carer.refresh();
    HostRecorder host(core);
    const int undoBefore = core.undoSteps();

    // Puts the mouse over the knob first, so that the later move away counts as leaving it.
    window.move(window.centreOf(slider));
    window.wheel(window.centreOf(slider), 0.25f);
    // The knob covers 10 to 70 in both directions, so this point is outside it but still inside
    // the window.
    window.move({150.0f, 150.0f});
    EXPECT_FALSE(carer.isWheelEditPending());
    EXPECT_EQ(host.kinds(), juce::StringArray({"begin tathreshold", "value tathreshold", "end tathreshold"}));
    EXPECT_EQ(core.undoSteps() - undoBefore, 1);

    // A press during a wheel burst ends the wheel's gesture before the drag opens its own.
    host.events.clear();
    const auto c = window.centreOf(slider);
    window.move(c);
    window.wheel(c, 0.25f);
    window.press(c);
    window.drag(c + up50);
    window.release(c + up50);
    // Folding makes two gestures look like one here, which is why the begins and ends are counted
    // separately below.
    EXPECT_EQ(host.kinds(), juce::StringArray({"begin tathreshold", "value tathreshold", "end tathreshold"}));
    EXPECT_EQ(host.count("begin"), 2);
    EXPECT_EQ(host.count("end"), 2);
    // One step from the wheel edit that ended when the mouse left, one from the second wheel edit
    // and one from the drag.
    EXPECT_EQ(core.undoSteps() - undoBefore, 3);
}

// The clicks that make up a double click may open gestures of their own, so the test fixes no
// total. It asks that begins and ends balance and that the last three events are the reset wrapped
// in its own gesture.
TEST_F(GuiTest, ADoubleClickResetReachesTheHostAsAnEditOfItsOwn)
{
    auto& core = makeCore();
    ProSlider::Options options;
    options.hideMouseWhileDragging = false;
    ProSlider slider("threshold", options);
    slider.setResetOnDoubleClick(true);
    slider.setBounds(10, 10, 60, 60);
    TestWindow window(slider);
    ParameterSliderCarer carer(core, ref("threshold"), slider);
    // Moves the value away from the default before the recorder exists, so the reset has something
    // to change and this change is not among the recorded events.
    core.setParameterNormalised(ref("threshold"), 0.9f, true);
    HostRecorder host(core);

    window.doubleClick(window.centreOf(slider));
    flushMessages();

    EXPECT_FLOAT_EQ(core.getParameterNormalised(ref("threshold")), 0.5f);
    EXPECT_EQ(host.count("begin"), host.count("end"));
    // Stops here if there are fewer than three events, since the checks below index back from the
    // last one.
    ASSERT_GE(host.events.size(), 3);
    const int last = host.events.size() - 1;
    EXPECT_TRUE(host.events[last].startsWith("end"));
    EXPECT_TRUE(host.events[last - 1].startsWith("value tathreshold 0.5"));
    EXPECT_TRUE(host.events[last - 2].startsWith("begin"));
}

// A host that hears "begin" without "end" would go on treating the parameter as being held. A
// carer destroyed between press and release therefore has to close the gesture itself, and the
// release that follows must not close it a second time.
TEST_F(GuiTest, ACarerDestroyedInTheMiddleOfADragClosesTheHostGesture)
{
    auto& core = makeCore();
    ProSlider::Options options;
    options.hideMouseWhileDragging = false;
    ProSlider slider("threshold", options);
    slider.setBounds(10, 10, 60, 60);
    RichTextButton button("power", RichTextButton::Options());
    button.setBounds(100, 10, 40, 20);
    juce::Component panel;
    panel.setBounds(0, 0, 200, 100);
    panel.addAndMakeVisible(slider);
    panel.addAndMakeVisible(button);
    TestWindow window(panel);
    // Held by pointers so that each carer can be destroyed while its widget lives on and still has
    // the mouse button down.
    auto sliderCarer = std::make_unique<ParameterSliderCarer>(core, ref("threshold"), slider);
    auto buttonCarer = std::make_unique<ParameterSwitchCarer>(core, ref("power"), button);
    HostRecorder host(core);

    const auto c = window.centreOf(slider);
    window.press(c);
    window.drag(c + up50);
    sliderCarer.reset();
    // The slider still receives this release, but no carer is attached to it any more.
    window.release(c + up50);
    EXPECT_EQ(core.automation("threshold").getGestureDepth(), 0);

    window.press(window.centreOf(button));
    buttonCarer.reset();
    window.release(window.centreOf(button));
    EXPECT_EQ(core.automation("power").getGestureDepth(), 0);
    // Equal counts rule out both a gesture left open and one ended twice.
    EXPECT_EQ(host.count("begin"), host.count("end"));
}

// The change travels from the host through the core to the knob and has to stop there. Were the
// knob's movement treated as a user edit, the host would get its own value back and an undo step
// would appear for something the user never did.
TEST_F(GuiTest, AValueFromTheHostMovesTheKnobWithoutComingBack)
{
    auto& core = makeCore();
    ProSlider slider("threshold", ProSlider::Options());
    slider.setBounds(10, 10, 60, 60);
    ParameterSliderCarer carer(core, ref("threshold"), slider);
    carer.refresh();
    HostRecorder host(core);
    const int undoBefore = core.undoSteps();

    // Sets the value by the host's route, through the parameter's automation object, and not
    // through the core as a user edit would.
    core.automation("threshold").setValue(0.25f);

    EXPECT_FLOAT_EQ(core.getParameterNormalised(ref("threshold")), 0.25f);
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.25);
    EXPECT_TRUE(host.events.isEmpty()) << host.events.joinIntoString(", ");
    EXPECT_EQ(core.undoSteps(), undoBefore);
}

//==============================================================================
struct ButtonCase
{
    const char* name;
    const char* parameter;
    std::function<void(TestWindow&, RichTextButton&)> act;
    int expectedIndex; // the core's index (or bool) afterwards
    juce::StringArray host;
    int undoSteps;
};

// "power" starts on and "stereo" starts at index 0, so one click takes power from 1 to 0 and
// stereo from 0 to 1. A right click expects no events at all, while a press dragged away expects
// an empty gesture, because the left press has already opened one.
const ButtonCase switchCases[] = {
    {"click turns off",
     "power",
     [](TestWindow& w, RichTextButton& b) { w.click(w.centreOf(b)); },
     0,
     {"begin tapower", "value tapower", "end tapower"},
     1},
    {"right click is ignored",
     "power",
     [](TestWindow& w, RichTextButton& b) { w.click(w.centreOf(b), 0, Mods::rightButtonModifier); },
     1,
     {},
     0},
    {"alt click still switches",
     "power",
     [](TestWindow& w, RichTextButton& b) { w.click(w.centreOf(b), Mods::altModifier); },
     0,
     {"begin tapower", "value tapower", "end tapower"},
     1},
    {"return key switches",
     "power",
     [](TestWindow& w, RichTextButton& b)
     {
         // Keys go to the focused component. A failure here leaves just this lambda, and the test
         // body still runs its checks afterwards.
         ASSERT_TRUE(w.focus(b));
         w.key(juce::KeyPress(juce::KeyPress::returnKey));
         // A JUCE button answers the return key by posting a click message to itself, so nothing
         // has changed until the message loop runs.
         flushMessages();
     },
     0,
     {"begin tapower", "value tapower", "end tapower"},
     1},
    {"a two-state list switches too",
     "stereo",
     [](TestWindow& w, RichTextButton& b) { w.click(w.centreOf(b)); },
     1,
     {"begin tastereo", "value tastereo", "end tastereo"},
     1},
    {"a press dragged off the button does not click",
     "power",
     [](TestWindow& w, RichTextButton& b)
     {
         w.press(w.centreOf(b));
         // The button covers 10 to 50 across and 10 to 30 down, so this point is off the button
         // but within the window.
         w.drag({190.0f, 190.0f});
         w.release({190.0f, 190.0f});
     },
     1,
     {"begin tapower", "end tapower"},
     0},
};

void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

class SwitchCarerInteraction : public GuiTest,
                               public ::testing::WithParamInterface<std::tuple<ButtonCase, bool>>
{
};

// Runs each case on a toggling button and checks that the core's value, the button's own state and
// the host's events agree afterwards.
TEST_P(SwitchCarerInteraction, ClicksSetTheParameterInsideOneGesture)
{
    const auto& [c, recordsUndo] = GetParam();
    auto& core = makeCore(recordsUndo);
    const auto parameter = ref(c.parameter);

    RichTextButton::Options options;
    options.clickingTogglesState = true;
    options.wantsKeyboardFocus = true;
    RichTextButton button(c.parameter, options);
    button.setBounds(10, 10, 40, 20);
    TestWindow window(button);
    ParameterSwitchCarer carer(core, parameter, button);
    carer.refresh();
    // Confirms the starting states the table relies on: power lit, any other parameter unlit.
    EXPECT_EQ(button.getToggleState(), juce::String(c.parameter) == "power");
    HostRecorder host(core);
    const int undoBefore = core.undoSteps();

    c.act(window, button);

    // The on/off parameter is read as a bool and the list parameter as an index; both are brought
    // to an int so that one expected number serves either kind.
    const int value = juce::String(c.parameter) == "power" ? (core.getParameterBool(parameter) ? 1 : 0)
                                                           : core.getParameterIndex(parameter);
    EXPECT_EQ(value, c.expectedIndex) << c.name;
    EXPECT_EQ(button.getToggleState(), value != 0) << c.name;
    EXPECT_EQ(host.kinds(), c.host) << c.name << ": " << host.events.joinIntoString(", ");
    EXPECT_EQ(core.undoSteps() - undoBefore, expectedUndoSteps(recordsUndo, c.undoSteps, host)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchCarerInteraction, ::testing::Combine(::testing::ValuesIn(switchCases), ::testing::Bool()),
    [](const auto& info)
    {
        // Hyphens are replaced as well as spaces because the name with "two-state" has one, and
        // GoogleTest accepts neither in a test name.
        auto name =
            juce::String(std::get<0>(info.param).name).replaceCharacter(' ', '_').replaceCharacter('-', '_');
        return (name + (std::get<1>(info.param) ? "_coreUndo" : "_carerUndo")).toStdString();
    });

/** Every kind of button carer, clicked with each button and modifier. */
struct ButtonKindCase
{
    const char* name;
    // Builds the carer under test and returns it by its base class, so one test body can serve all
    // the kinds.
    std::function<std::unique_ptr<ParameterButtonCarerBase>(GuiCore&, juce::Button&)> make;
    int button; // the mouse button
    int mods;
    // Reads back whatever the carer is meant to change, as an int: an index for the ratio, 0 or 1
    // for the sync state.
    std::function<int(GuiCore&)> read;
    int expected;
    juce::StringArray host;
    int undoSteps;
};

void PrintTo(const ButtonKindCase& c, std::ostream* os)
{
    *os << c.name;
}

// These factories and readers stand before the table because its entries copy them while the
// file's constants are being initialised, in the order they are written.
const auto radioOnIndex1 = [](GuiCore& core, juce::Button& b) -> std::unique_ptr<ParameterButtonCarerBase>
{ return std::make_unique<ParameterRadioCarer>(core, ref("ratio"), 1, b); };
const auto setRatioTo2 = [](GuiCore& core, juce::Button& b) -> std::unique_ptr<ParameterButtonCarerBase>
{ return std::make_unique<SetParameterButtonCarer>(core, ref("ratio"), 2, b); };
const auto syncRate = [](GuiCore& core, juce::Button& b) -> std::unique_ptr<ParameterButtonCarerBase>
{ return std::make_unique<ParameterSyncSwitchCarer>(core, ref("rate"), b); };
const auto ratioIndex = [](GuiCore& core) { return core.getParameterIndex(ref("ratio")); };
const auto rateSynced = [](GuiCore& core) { return core.isParameterSynced(ref("rate")) ? 1 : 0; };
constexpr int left = juce::ModifierKeys::leftButtonModifier;
constexpr int right = juce::ModifierKeys::rightButtonModifier;

// The ratio starts at index 0 and the rate starts unsynced, which is why a right click, which must
// do nothing, expects 0. Shift and ctrl are expected to make no difference to a button click,
// unlike on a knob.
const ButtonKindCase buttonKindCases[] = {
    {"radio click",
     radioOnIndex1,
     left,
     0,
     ratioIndex,
     1,
     {"begin taratio", "value taratio", "end taratio"},
     1},
    {"radio right click", radioOnIndex1, right, 0, ratioIndex, 0, {}, 0},
    {"radio shift click",
     radioOnIndex1,
     left,
     Mods::shiftModifier,
     ratioIndex,
     1,
     {"begin taratio", "value taratio", "end taratio"},
     1},
    {"set button click",
     setRatioTo2,
     left,
     0,
     ratioIndex,
     2,
     {"begin taratio", "value taratio", "end taratio"},
     1},
    {"set button right click", setRatioTo2, right, 0, ratioIndex, 0, {}, 0},
    {"set button click on the value it sets",
     [](GuiCore& core, juce::Button& b) -> std::unique_ptr<ParameterButtonCarerBase>
     {
         // Makes the value equal to the one the button sets before the carer and the recorder
         // exist. The click then opens and closes a gesture with no value in it: 0 steps from a
         // carer, 1 from a core that records its own.
         core.setParameterIndex(ref("ratio"), 2, nullptr);
         return setRatioTo2(core, b);
     },
     left,
     0,
     ratioIndex,
     2,
     {"begin taratio", "end taratio"},
     0},
    {"sync switch click",
     syncRate,
     left,
     0,
     rateSynced,
     1,
     {"begin tarate", "value tarate", "end tarate"},
     1},
    {"sync switch ctrl click",
     syncRate,
     left,
     Mods::ctrlModifier,
     rateSynced,
     1,
     {"begin tarate", "value tarate", "end tarate"},
     1},
};

class ButtonCarerKinds : public GuiTest,
                         public ::testing::WithParamInterface<std::tuple<ButtonKindCase, bool>>
{
};

TEST_P(ButtonCarerKinds, AClickIsOneGestureAndOneUndoStep)
{
    const auto& [c, recordsUndo] = GetParam();
    auto& core = makeCore(recordsUndo);
    RichTextButton::Options options;
    // Buttons that set a fixed value do not toggle, whereas the radio and sync kinds do. The
    // choice is made by the beginning of the case's name, so new cases have to be named
    // accordingly.
    options.clickingTogglesState = juce::String(c.name).startsWith("set") == false;
    RichTextButton button("button", options);
    button.setBounds(10, 10, 40, 20);
    TestWindow window(button);
    auto carer = c.make(core, button);
    carer->refresh();
    HostRecorder host(core);
    const int undoBefore = core.undoSteps();

    // The window's click takes the modifiers before the mouse button, the reverse of their order
    // in the table.
    window.click(window.centreOf(button), c.mods, c.button);

    EXPECT_EQ(c.read(core), c.expected);
    EXPECT_EQ(host.kinds(), c.host) << host.events.joinIntoString(", ");
    EXPECT_EQ(core.undoSteps() - undoBefore, expectedUndoSteps(recordsUndo, c.undoSteps, host));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonCarerKinds, ::testing::Combine(::testing::ValuesIn(buttonKindCases), ::testing::Bool()),
    [](const auto& info)
    {
        auto name = juce::String(std::get<0>(info.param).name).replaceCharacter(' ', '_');
        return (name + (std::get<1>(info.param) ? "_coreUndo" : "_carerUndo")).toStdString();
    });

// Follows the ratio through two clicks on the same button: 0 to 2 on the first, then back to 0
// once a reclick index is set. Each click has to give one undo step, although the lit state of
// more than one button changes.
TEST_F(GuiTest, RadioButtonsSelectTheirIndexAndAReclickSelectsNone)
{
    auto& core = makeCore();
    const auto ratio = ref("ratio");
    juce::Component panel;
    panel.setBounds(0, 0, 200, 40);
    std::vector<std::unique_ptr<RichTextButton>> buttons;
    std::vector<std::unique_ptr<ParameterRadioCarer>> carers;
    for (int i = 0; i < 3; ++i)
    {
        RichTextButton::Options options;
        options.clickingTogglesState = true;
        // JUCE keeps a radio group exclusive among children of the same parent, so the group works
        // only because the buttons all sit in one panel.
        options.radioGroupId = 7;
        buttons.push_back(std::make_unique<RichTextButton>("ratio" + juce::String(i), options));
        buttons.back()->setBounds(i * 50, 0, 40, 20);
        panel.addAndMakeVisible(*buttons.back());
        carers.push_back(std::make_unique<ParameterRadioCarer>(core, ratio, i, *buttons.back()));
        carers.back()->refresh();
    }
    TestWindow window(panel);
    HostRecorder host(core);
    const int undoBefore = core.undoSteps();

    window.click(window.centreOf(*buttons[2]));
    EXPECT_EQ(core.getParameterIndex(ratio), 2);
    EXPECT_TRUE(buttons[2]->getToggleState());
    EXPECT_FALSE(buttons[0]->getToggleState());
    EXPECT_EQ(host.kinds(), juce::StringArray({"begin taratio", "value taratio", "end taratio"}));
    EXPECT_EQ(core.undoSteps() - undoBefore, 1);

    // With this set, a click on the button that is already lit selects index 0 where it would
    // otherwise ask for index 2 again.
    carers[2]->setReclickIndex(true, 0);
    window.click(window.centreOf(*buttons[2]));
    EXPECT_EQ(core.getParameterIndex(ratio), 0);
    EXPECT_FALSE(buttons[2]->getToggleState());
    // Index 0 belongs to the first button, so it lights up although it was never clicked.
    EXPECT_TRUE(buttons[0]->getToggleState());
    EXPECT_EQ(core.undoSteps() - undoBefore, 2);
}

TEST_F(GuiTest, ADisabledButtonBeginsNothingAndRecordsNoStep)
{
    auto& core = makeCore();
    RichTextButton::Options options;
    options.clickingTogglesState = true;
    RichTextButton button("power", options);
    button.setBounds(10, 10, 40, 20);
    TestWindow window(button);
    ParameterSwitchCarer carer(core, ref("power"), button);
    carer.refresh();
    // Disabled after the refresh, so the button shows the parameter's state and differs from the
    // working case in nothing but being disabled.
    button.setEnabled(false);
    HostRecorder host(core);
    const int undoBefore = core.undoSteps();

    window.click(window.centreOf(button));

    EXPECT_TRUE(core.getParameterBool(ref("power")));
    EXPECT_TRUE(host.events.isEmpty());
    EXPECT_EQ(core.undoSteps(), undoBefore);
}

//==============================================================================
/** The popup menu that is open now, or null. */
juce::Component* openMenu()
{
    // An open JUCE popup menu is modal, which is how it is found here. Any other modal component
    // would be returned just the same, so callers must have none open.
    return juce::Component::getCurrentlyModalComponent();
}

// Waits for the menu, which opens asynchronously, then hands it the keys directly. The key that
// closes the menu has to come last, because the menu is looked up again for each key. A failed
// wait leaves this helper but not the test that called it.
void chooseInOpenMenu(std::initializer_list<int> keys)
{
    ASSERT_TRUE(pumpUntil([] { return openMenu() != nullptr; }, 3000));
    for (const int key : keys)
        openMenu()->keyPressed(juce::KeyPress(key));
    // The choice is reported by a message after the menu closes; the second pass handles what the
    // first one may have posted in turn.
    flushMessages();
    flushMessages();
}

TEST_F(GuiTest, AComboChoiceFromItsListIsOneGestureAndOneStep)
{
    // A fresh core, box and window for each way of recording undo steps; either way the single
    // changed gesture has to come out as one step.
    for (const bool recordsUndo : {false, true})
    {
        auto& core = makeCore(recordsUndo);
        juce::ComboBox box("ratio");
        box.setBounds(10, 10, 100, 24);
        TestWindow window(box);
        ParameterComboCarer carer(core, ref("ratio"), box);
        carer.refresh();
        HostRecorder host(core);
        const int undoBefore = core.undoSteps();

        window.click(window.centreOf(box));
        EXPECT_EQ(host.count("begin"), 1) << "opening the list begins the gesture";
        chooseInOpenMenu({juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey});

        // The exact index is left open: what matters is that the box and the core agree and that
        // the choice moved away from 0.
        EXPECT_EQ(core.getParameterIndex(ref("ratio")), box.getSelectedItemIndex());
        EXPECT_GT(core.getParameterIndex(ref("ratio")), 0);
        EXPECT_EQ(host.kinds(), juce::StringArray({"begin taratio", "value taratio", "end taratio"}))
            << host.events.joinIntoString(", ");
        EXPECT_EQ(core.undoSteps() - undoBefore, 1);
    }
}

// A combo box sends no change when its list closes without a new selection, so the carer needs
// another sign that the edit is over. Both ways this can happen are tried in turn, and then a real
// choice shows that nothing is left over from them.
TEST_F(GuiTest, AComboListClosedWithoutANewChoiceEndsItsGestureAndRecordsNothing)
{
    auto& core = makeCore();
    juce::ComboBox box("ratio");
    box.setBounds(10, 10, 100, 24);
    TestWindow window(box);
    ParameterComboCarer carer(core, ref("ratio"), box);
    carer.refresh();
    HostRecorder host(core);
    const int undoBefore = core.undoSteps();

    // Dismissed (a click outside, Escape).
    window.click(window.centreOf(box));
    ASSERT_TRUE(pumpUntil([] { return openMenu() != nullptr; }, 3000));
    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissing the menu takes effect through later messages, so the end of the gesture is waited
    // for and not checked at once.
    EXPECT_TRUE(pumpUntil([&] { return host.count("end") == 1; }, 3000)) << host.events.joinIntoString(", ");
    EXPECT_EQ(core.automation("ratio").getGestureDepth(), 0);
    EXPECT_EQ(host.kinds(), juce::StringArray({"begin taratio", "end taratio"}));

    // The current item chosen again.
    window.click(window.centreOf(box));
    // Return with no arrow key first picks the entry already selected, index 0.
    chooseInOpenMenu({juce::KeyPress::returnKey});
    // The events are not cleared between the two parts, so this second ending brings the count to
    // 2.
    EXPECT_TRUE(pumpUntil([&] { return host.count("end") == 2; }, 3000)) << host.events.joinIntoString(", ");
    EXPECT_EQ(core.automation("ratio").getGestureDepth(), 0);
    EXPECT_EQ(core.getParameterIndex(ref("ratio")), 0);
    // Two gestures have opened and closed by now, but neither changed the value, so the carer must
    // have recorded nothing.
    EXPECT_EQ(core.undoSteps(), undoBefore);

    // A real choice afterwards is still one gesture and one step.
    host.events.clear();
    window.click(window.centreOf(box));
    chooseInOpenMenu({juce::KeyPress::downKey, juce::KeyPress::returnKey});
    EXPECT_TRUE(pumpUntil([&] { return host.count("end") == 1; }, 3000));
    EXPECT_EQ(core.getParameterIndex(ref("ratio")), 1);
    EXPECT_EQ(host.kinds(), juce::StringArray({"begin taratio", "value taratio", "end taratio"}));
    EXPECT_EQ(core.undoSteps() - undoBefore, 1);
}

// A carer can be pointed at another parameter while the mouse button is down. The gesture already
// open belongs to the old parameter and has to be closed there; otherwise the release would end a
// gesture on a parameter that never began one.
TEST_F(GuiTest, ANewParameterGivenDuringAnEditClosesTheOldParametersGesture)
{
    auto& core = makeCore();
    ProSlider::Options options;
    options.hideMouseWhileDragging = false;
    ProSlider slider("knob", options);
    slider.setBounds(10, 10, 60, 60);
    RichTextButton::Options buttonOptions;
    buttonOptions.clickingTogglesState = true;
    RichTextButton button("switch", buttonOptions);
    button.setBounds(100, 10, 40, 20);
    juce::Component panel;
    panel.setBounds(0, 0, 200, 100);
    panel.addAndMakeVisible(slider);
    panel.addAndMakeVisible(button);
    TestWindow window(panel);
    ParameterSliderCarer sliderCarer(core, ref("threshold"), slider);
    sliderCarer.refresh();
    ParameterSwitchCarer buttonCarer(core, ref("power"), button);
    buttonCarer.refresh();
    HostRecorder host(core);
    const int undoBefore = core.undoSteps();

    // The knob is given another parameter in the middle of a drag.
    const auto c = window.centreOf(slider);
    window.press(c);
    window.drag(c + juce::Point<float>(0, -20));
    // At this point the drag has moved threshold. The switch closes its gesture and opens one on
    // rate straight away, since the knob is still being held.
    sliderCarer.setParameterRef(ref("rate"));
    EXPECT_EQ(core.automation("threshold").getGestureDepth(), 0);
    EXPECT_EQ(core.automation("rate").getGestureDepth(), 1) << "the rest of the drag edits the new one";
    window.drag(c + up50);
    window.release(c + up50);
    EXPECT_EQ(core.automation("rate").getGestureDepth(), 0);
    EXPECT_EQ(host.kinds(), juce::StringArray({"begin tathreshold", "value tathreshold", "end tathreshold",
                                               "begin tarate", "value tarate", "end tarate"}))
        << host.events.joinIntoString(", ");
    // One drag, but two parameters changed, each inside its own gesture, so two steps.
    EXPECT_EQ(core.undoSteps() - undoBefore, 2);

    // The switch, between press and release.
    host.events.clear();
    window.press(window.centreOf(button));
    // The press has begun a gesture on power, and the release will come when the button already
    // stands for stereo.
    buttonCarer.setParameterRef(ref("stereo"));
    EXPECT_EQ(core.automation("power").getGestureDepth(), 0);
    window.release(window.centreOf(button));
    EXPECT_EQ(core.automation("stereo").getGestureDepth(), 0);
    EXPECT_EQ(host.count("begin"), host.count("end")) << host.events.joinIntoString(", ");
    // Power was on at the start and must still be on: the release may act on the new parameter,
    // but not on the old one.
    EXPECT_TRUE(core.getParameterBool(ref("power")));
}

// An arrow key on a closed combo box moves the selection without opening the list. With no opening
// to begin the gesture, the carer has to put one around the change itself.
TEST_F(GuiTest, AComboStepFromTheKeyboardReachesTheHostInsideAGesture)
{
    auto& core = makeCore();
    juce::ComboBox box("ratio");
    box.setBounds(10, 10, 100, 24);
    TestWindow window(box);
    ParameterComboCarer carer(core, ref("ratio"), box);
    carer.refresh();
    HostRecorder host(core);
    const int undoBefore = core.undoSteps();

    ASSERT_TRUE(window.focus(box));
    window.key(juce::KeyPress(juce::KeyPress::downKey));
    flushMessages();

    EXPECT_EQ(core.getParameterIndex(ref("ratio")), 1);
    EXPECT_EQ(host.kinds(), juce::StringArray({"begin taratio", "value taratio", "end taratio"}));
    EXPECT_EQ(core.undoSteps() - undoBefore, 1);
}

// Opens the same menu twice, first dismissing it and then choosing from it. Opening begins a
// gesture in both cases, and only the choice may put a value and an undo step into it.
TEST_F(GuiTest, AValueMenuSelectsAStateOrChangesNothingWhenDismissed)
{
    auto& core = makeCore();
    juce::TextButton button("mode");
    button.setBounds(10, 10, 60, 24);
    TestWindow window(button);
    ParameterValueMenuCarer carer(core, ref("mode"), button);
    // Supplies the entries' labels from the zero-based index, so index 0 reads "Mode 1".
    carer.itemText = [](int i) { return "Mode " + juce::String(i + 1); };
    HostRecorder host(core);
    const int undoBefore = core.undoSteps();

    window.click(window.centreOf(button));
    EXPECT_TRUE(carer.isMenuOpen());
    juce::PopupMenu::dismissAllActiveMenus();
    flushMessages();
    // The carer has to learn of the dismissal too, or it would go on reporting a menu that is no
    // longer there.
    EXPECT_FALSE(carer.isMenuOpen());
    EXPECT_EQ(core.getParameterIndex(ref("mode")), 0);
    EXPECT_EQ(host.kinds(), juce::StringArray({"begin tamode", "end tamode"}));
    EXPECT_EQ(core.undoSteps(), undoBefore) << "a dismissed menu records nothing";

    host.events.clear();
    window.click(window.centreOf(button));
    chooseInOpenMenu({juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey});
    EXPECT_GT(core.getParameterIndex(ref("mode")), 0);
    EXPECT_EQ(host.kinds(), juce::StringArray({"begin tamode", "value tamode", "end tamode"}));
    EXPECT_EQ(core.undoSteps() - undoBefore, 1);
}

// The menu lives on after the carer that opened it and still delivers a result when an entry is
// chosen. That result must not reach the destroyed carer.
TEST_F(GuiTest, AMenuCarerDestroyedWhileItsMenuIsOpenIsNeverCalledBack)
{
    auto& core = makeCore();
    juce::TextButton button("mode");
    button.setBounds(10, 10, 60, 24);
    TestWindow window(button);
    auto carer = std::make_unique<ParameterValueMenuCarer>(core, ref("mode"), button);
    HostRecorder host(core);

    window.click(window.centreOf(button));
    ASSERT_TRUE(carer->isMenuOpen());
    // Nothing will be left to end the gesture once the menu closes, so the carer has to end it
    // while being destroyed.
    carer.reset();
    EXPECT_EQ(host.kinds(), juce::StringArray({"begin tamode", "end tamode"}))
        << "the open gesture is closed";

    // Chooses an entry in the menu that has outlived its carer. The index stays at 0 and the count
    // of ends stays at 1, so the choice neither set a value nor closed the gesture again.
    chooseInOpenMenu({juce::KeyPress::downKey, juce::KeyPress::returnKey});
    EXPECT_EQ(core.getParameterIndex(ref("mode")), 0);
    EXPECT_EQ(host.count("end"), 1);
}

} // namespace
} // namespace vj::test
