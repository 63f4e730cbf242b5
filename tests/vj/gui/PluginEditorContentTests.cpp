// The generic editor content on a test core: one control per parameter, built and bound through the
// content, driven by real mouse and keyboard events on a window of the virtual display.

#include "GuiTestSupport.h"

#include "vj/gui/ControlProperties.h"
#include "vj/gui/LabelStyle.h"
#include "vj/gui/PluginEditorContent.h"
#include "vj/gui/TallyButton.h"

namespace vj::test
{
namespace
{
using Mods = juce::ModifierKeys;

/** One parameter of each kind the content treats differently. */
const PluginCatalog& contentCatalog()
{
    // The lambda runs once, on the first call, and the static pointer keeps its result, so the
    // tests share one constant catalog and take their effects from it through createEffect.
    static const auto catalog = []
    {
        installTestConversions();
        using C = PluginCatalog;
        auto catalog = std::make_unique<PluginCatalog>();
        auto effect =
            std::make_unique<C::CatalogEffect>("CONTENT_TEST", "Content test", 0, testEffectType, "");
        // The parameters cover the branches of GenericEditor's constructor: sliders with and
        // without sync, switches, radio buttons, a stepping button, a combo box, an event button
        // and displays. A parameter of a kind not named there falls into its last branch and gets
        // a display.
        effect->addParameter(
            C::newEngineContinuousParameter(-1, "threshold", "Threshold", 0, -30.0f, "dB", {}), "");
        effect->addParameter(
            C::newEngineContinuousParameter(-1, "delay", "Delay", scaledIndex, 0.2f, "s", {}), "");
        effect->addParameter(C::newEngineBoolParameter(-1, "power", "Power", 10000, true, "Off", "On", {}),
                             "");
        effect->addParameter(C::newBoolParameter(-1, "link", "Link", false, "Off", "On", {}), "");
        // Two states are enough to show wrapping: one click takes the index from 0 to 1, the next
        // takes it back to 0.
        effect->addParameter(
            C::newEngineDiscreteParameter(-1, "stereo", "Stereo", 5, 0, {"Mono", "Stereo"}, {}), "");
        effect->addParameter(
            C::newEngineDiscreteParameter(-1, "mode", "Mode", 6, 0, {"a", "b", "c", "d", "e"}, {}), "");
        // Three entries give indices 0 to 2; the tally button test supplies one frame for each of
        // them.
        effect->addParameter(C::newEngineListParameter(-1, "ratio", "Ratio", 4,
                                                       {{"1:1", 1.0f}, {"2:1", 2.0f}, {"4:1", 4.0f}}, {}),
                             "");
        // The starting value of -30 is compared again after a single tap on this parameter's tap
        // button, which must leave it unchanged.
        effect->addParameter(C::newEngineSyncableParameter(-1, "rate", "Rate", 11, -30.0f, "Hz", 12, 2,
                                                           {"1/4", "1/8", "1/16"}, 13, false, {}),
                             "");
        effect->addParameter(C::newEventParameter(-1, "reset", "Reset", 0.0f, {}), "");
        effect->addParameter(C::newFloatParameter(-1, "gain", "Gain", 0.0f, {}, {}), "");
        effect->addParameter(C::newConstantParameter("version", 20, 3.0f), "");
        catalog->addEffect(std::move(effect));
        return catalog;
    }();
    return *catalog;
}

// Gives a core its own effect made from the shared catalog. ContentCore::effect() casts to this
// type, so the setup factory has to return it.
class ContentSetup : public TestSetup
{
public:
    ContentSetup() { effect = contentCatalog().createEffect("CONTENT_TEST"); }
};

class ContentCore : public PluginCore
{
public:
    ContentCore()
        : PluginCore(
              Settings()
                  .withBusesProperties(BusesProperties()
                                           .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput("Output", juce::AudioChannelSet::stereo(), true))
                  .withSetupFactory([] { return std::make_unique<ContentSetup>(); })
                  .withResourcesFactory(installTestResources))
    {
        // delay, link, reset, gain and version get no automation, so their controls are checked
        // through the core's values instead of host gestures. The tests look for the gestures of
        // automated parameters under the name with "ta" in front, as in "begin tathreshold".
        for (const char* name : {"threshold", "power", "stereo", "mode", "ratio", "rate"})
            addAutomation(new TestAutomation(*this, ref(name)));
        markInitialised();
    }

    // The cast is to a reference, so a setup of another type throws std::bad_cast instead of
    // yielding a null pointer.
    Effect& effect() const { return *dynamic_cast<ContentSetup&>(*getSetup()).effect; }
};

/** Keeps the start-up reports of a test without preset databases off the screen. */
struct SilentReporter : PresetProblemReporter
{
    void showProblem(const juce::String&, const juce::String&) override {}
    void revealFile(const juce::File&) override {}
};

/** A derived editor as a product would write one: a control for every parameter of the effect,
    made and bound through the content, and lookups that find them again. */
class GenericEditor : public juce::Component, public PluginEditorContent
{
public:
    // Walks the effect's parameters in order and picks a control by kind, except that "mode" is
    // recognised by name because it shares its kind with "stereo". The running y gives each
    // parameter a row of 25 pixels, and the final y becomes the editor's height.
    explicit GenericEditor(ContentCore& core) : PluginEditorContent(&core, {})
    {
        setProblemReporter(std::make_unique<SilentReporter>());
        auto& effect = core.effect();
        int y = 0;
        for (int i = 0; i < effect.getNumParameters(); ++i)
        {
            const ParameterRef p{0, effect.getParameter(i)->getName()};
            const int kind = core.getParameterKind(p);
            if (kind == Parameter::kindEngineContinuous || kind == Parameter::kindEngineSyncable)
            {
                ProSlider::Options options;
                options.style = juce::Slider::LinearHorizontal;
                options.hideMouseWhileDragging = false;
                options.dragSensitivity = 100;
                place(createSlider(p.name, options, p), y, 100);
                auto editor = PluginEditorContent::createTextEditor(p.name + "Editor", p);
                editor->setBounds(110, y, 80, 20);
                // The value editor is a child but stays invisible until a double click opens it.
                // It is kept in a map of its own because the slider already holds the parameter's
                // entry in controls.
                addChildComponent(*editor);
                textEditors[p.name] = std::move(editor);
                if (kind == Parameter::kindEngineSyncable)
                {
                    RichTextButton::Options toggling;
                    toggling.clickingTogglesState = true;
                    sync = createSyncSwitch("sync", toggling, p);
                    sync->setBounds(200, y, 40, 20);
                    addAndMakeVisible(*sync);
                    tap = createTapButton("tap", {}, p);
                    tap->setBounds(250, y, 40, 20);
                    // Starts hidden, unlike the sync switch: the hover test expects it to appear
                    // when the pointer comes over the rate slider.
                    addChildComponent(*tap);
                }
            }
            else if (kind == Parameter::kindBool || kind == Parameter::kindEngineBool)
                place(createToggleSwitch(p.name, p), y, 60);
            else if (p.name == "mode")
            {
                // One button per state, 30 pixels apart, so index 3 sits at x = 90. The shared
                // radio group makes JUCE turn the others off when one is turned on.
                for (int r = 0; r < core.getParameterNumStates(p); ++r)
                {
                    RichTextButton::Options options;
                    options.clickingTogglesState = true;
                    options.radioGroupId = 7;
                    auto radio = createRadioButton(p.name + juce::String(r), options, p, r);
                    radio->setBounds(r * 30, y, 28, 20);
                    addAndMakeVisible(*radio);
                    radios.push_back(std::move(radio));
                }
                // The radio buttons bypass place(), so the step to the next row has to be made
                // here.
                y += 25;
            }
            else if (kind == Parameter::kindEngineDiscrete || kind == Parameter::kindEvent)
            {
                auto button = createButton(p.name, {}, p);
                // The event value must be set while the pointer still owns the button; place()
                // takes it over below.
                if (kind == Parameter::kindEvent)
                    setEventValue(1.0f, *button);
                place(std::move(button), y, 60);
            }
            else if (kind == Parameter::kindEngineList)
            {
                auto combo = createComboBox(p.name, p);
                // JUCE reserves item ID 0 for "nothing selected", so IDs start at 1: the entry
                // with index 2 has ID 3.
                for (int item = 0; item < core.getParameterNumStates(p); ++item)
                    combo->addItem(core.getParameterTextForIndex(p, item), item + 1);
                place(std::move(combo), y, 80);
            }
            else
            {
                // What remains is shown as a label. It must take mouse clicks, or the double click
                // that opens the gain editor and the right click on the display would not reach
                // it. The float also gets a hidden value editor; the constant has none.
                LabelStyle style;
                style.interceptsMouseClicks = true;
                if (kind == Parameter::kindFloat)
                {
                    auto editor = PluginEditorContent::createTextEditor(p.name + "Editor", p);
                    editor->setBounds(110, y, 80, 20);
                    addChildComponent(*editor);
                    textEditors[p.name] = std::move(editor);
                }
                place(createDisplay(p.name, style, p), y, 100);
            }

            names.add(p.name);
        }
        setSize(300, y);
        // Runs after the loop because updateParameter finds its targets through the lookups below,
        // which return null for controls that have not been stored yet.
        for (const auto& name : names)
            updateParameter({0, name});
    }

    // Returns null for an unknown name and also for "mode", whose buttons are held in radios.
    juce::Component* control(const juce::String& name) const
    {
        const auto found = controls.find(name);
        return found == controls.end() ? nullptr : found->second.get();
    }
    juce::Button& radio(int index) const { return *radios[(size_t)index]; }

    // The cast doubles as a kind check: asked for "power", whose control is a switch, it returns
    // null, as it does when there is no control at all. The lookups for switches, displays and
    // combo boxes work the same way.
    juce::Slider* getSlider(const ParameterRef& p) override
    {
        return dynamic_cast<juce::Slider*>(control(p.name));
    }
    TallyButton* getTallyButton(const ParameterRef& p) override
    {
        return p.name == "ratio" ? tally : nullptr;
    }
    juce::Button* getSwitch(const ParameterRef& p) override
    {
        return dynamic_cast<juce::ToggleButton*>(control(p.name));
    }
    juce::Button* getSyncSwitch(const ParameterRef& p) override
    {
        return p.name == "rate" ? sync.get() : nullptr;
    }
    juce::Button* getRadioButton(const ParameterRef& p, int index) override
    {
        // An index outside the stored buttons gives null, so a caller may probe past the last one;
        // radio() above has no such check.
        return p.name == "mode" && index >= 0 && index < (int)radios.size() ? radios[(size_t)index].get()
                                                                            : nullptr;
    }
    juce::Label* getDisplay(const ParameterRef& p) override
    {
        return dynamic_cast<juce::Label*>(control(p.name));
    }
    juce::TextEditor* getTextEditor(const ParameterRef& p) override
    {
        const auto found = textEditors.find(p.name);
        return found == textEditors.end() ? nullptr : found->second.get();
    }
    bool hasTextEditor(const ParameterRef& p) override { return getTextEditor(p) != nullptr; }
    juce::Component* getTapButton(const ParameterRef& p) override
    {
        return p.name == "rate" ? tap.get() : nullptr;
    }
    bool hasTapButton(const ParameterRef& p) override { return p.name == "rate"; }
    juce::ComboBox* getComboBox(const ParameterRef& p) override
    {
        return dynamic_cast<juce::ComboBox*>(control(p.name));
    }

    void updateParameter(const ParameterRef& p) override
    {
        // Runs the update of every control type without asking for the parameter's kind. The
        // lookups decide which of them find something: for "ratio" that is the combo box, and the
        // tally button while a test has set one.
        updateSlider(p);
        updateTallyButton(p);
        updateSwitch(p, false);
        updateSyncSwitch(p);
        updateRadioButtons(p);
        updateDisplay(p, true);
        updateTextEditor(p);
        updateComboBox(p);
    }

    void parameterControlRightClicked(juce::Component& c, const ParameterRef& p) override
    {
        // Records the control's name before the parameter's, so the two can be told apart even
        // where they are equal, as in "stereo stereo".
        rightClicks.add(c.getName() + " " + p.name);
    }

    juce::StringArray names, rightClicks;
    std::unique_ptr<juce::Button> sync, tap;
    // Not owned. The test that sets it has to clear it before its button is destroyed, since
    // getTallyButton hands it out unchecked.
    TallyButton* tally = nullptr;

private:
    // Takes ownership and files the control under its component name. That name must be the
    // parameter's name, because control() searches by it; a second component of the same name
    // would replace and delete the first.
    void place(std::unique_ptr<juce::Component> c, int& y, int width)
    {
        c->setBounds(0, y, width, 20);
        addAndMakeVisible(*c);
        // std::move is only a cast here, so c still holds the component when its name is read for
        // the key; the pointer changes hands inside the assignment.
        controls[c->getName()] = std::move(c);
        y += 25;
    }

    // These maps own the child components. As members they are destroyed before the
    // juce::Component base, and each child detaches itself from its parent as it goes.
    std::map<juce::String, std::unique_ptr<juce::Component>> controls;
    std::map<juce::String, std::unique_ptr<juce::TextEditor>> textEditors;
    std::vector<std::unique_ptr<juce::Button>> radios;
};

class EditorContentTest : public ::testing::Test
{
protected:
    // The members are initialised in the order core, editor, window, and each needs the one before
    // it: the editor binds to the core, and the window takes the editor and its height.
    EditorContentTest()
        : editor(std::make_unique<GenericEditor>(core)), window(*editor, 300, editor->getHeight())
    {
    }
    ~EditorContentTest() override
    {
        // The editor goes first, while the window and the core still exist, and messages it left
        // in the queue are delivered before those two are destroyed. A test may already have reset
        // it; a second reset does nothing.
        editor.reset();
        flushMessages();
    }

    // The name must belong to a control in the editor's map. "mode" does not, so it would
    // dereference null; use editor->radio() for it.
    juce::Component& at(const char* name) { return *editor->control(name); }
    juce::Point<float> centre(const char* name) { return window.centreOf(at(name)); }
    float normalised(const char* name) const { return core.getParameterNormalised(ref(name)); }

    void dragRight(juce::Component& c, float pixels)
    {
        // Starts at (10, 10) inside the component and moves in two steps, so 40 pixels arrive as
        // drags to 20 and then 40. The button is released where the last drag ended, which adds no
        // further movement.
        const auto start = window.at(c, {10, 10});
        window.press(start);
        window.drag(start + juce::Point<float>(pixels / 2, 0));
        window.drag(start + juce::Point<float>(pixels, 0));
        window.release(start + juce::Point<float>(pixels, 0));
    }

    /** A key press as the window that has the keyboard focus receives it (a floating text editor
        is a window of its own). */
    static void keyToFocused(int keyCode)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // ASSERT_NE returns from this helper alone; the calling test carries on with the failure
        // recorded.
        ASSERT_NE(focused, nullptr);
        focused->getPeer()->handleKeyPress(juce::KeyPress(keyCode));
        flushMessages(); // text editors answer Return and Escape asynchronously
    }

    ContentCore core;
    std::unique_ptr<GenericEditor> editor;
    TestWindow window;
};

TEST_F(EditorContentTest, ShowsOneControlPerParameterAndEachMovesItsParameter)
{
    ASSERT_EQ(editor->names.size(), core.effect().getNumParameters());
    for (const auto& name : editor->names)
    {
        SCOPED_TRACE(name);
        // "mode" has no entry in the control map, so its first radio button stands for the whole
        // group.
        if (name == "mode")
            EXPECT_TRUE(editor->radio(0).isShowing());
        else
            ASSERT_NE(editor->control(name), nullptr);
    }

    HostRecorder host(core);
    for (const char* name : {"threshold", "delay", "rate"})
    {
        SCOPED_TRACE(name);
        const float before = normalised(name);
        dragRight(at(name), 40.0f);
        EXPECT_GT(normalised(name), before);
        // The slider works on the normalised value, not on dB, seconds or Hz, so it can be
        // compared with the core directly.
        EXPECT_NEAR(dynamic_cast<juce::Slider&>(at(name)).getValue(), normalised(name), 1e-6);
    }
    // The drag consisted of two moves, yet the host must see one gesture around both.
    EXPECT_EQ(host.count("begin tathreshold"), 1);
    EXPECT_EQ(host.count("end tathreshold"), 1);

    // power starts on and link starts off, so one click each must flip them in opposite
    // directions.
    window.click(centre("power"));
    EXPECT_FALSE(core.getParameterBool(ref("power")));
    window.click(centre("link"));
    EXPECT_TRUE(core.getParameterBool(ref("link")));

    window.click(centre("stereo"));
    EXPECT_EQ(core.getParameterIndex(ref("stereo")), 1);
    window.click(centre("stereo"));
    EXPECT_EQ(core.getParameterIndex(ref("stereo")), 0) << "a momentary button steps on and wraps";
    EXPECT_EQ(host.count("begin tastereo"), 2) << "each press is a gesture of its own";

    window.click(window.centreOf(editor->radio(3)));
    EXPECT_EQ(core.getParameterIndex(ref("mode")), 3);
    EXPECT_TRUE(editor->radio(3).getToggleState());

    auto& combo = dynamic_cast<juce::ComboBox&>(at("ratio"));
    ASSERT_TRUE(window.focus(combo));
    // The combo box announces its new selection asynchronously, so the core's index can change
    // only once messages are pumped.
    window.key(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_TRUE(pumpUntil([&] { return core.getParameterIndex(ref("ratio")) == 1; }, 1000));
    EXPECT_EQ(host.count("begin taratio"), 1);

    window.click(window.centreOf(*editor->sync));
    EXPECT_TRUE(core.isParameterSynced(ref("rate")));

    window.doubleClick(centre("gain"));
    auto* gainEditor = editor->getTextEditor(ref("gain"));
    ASSERT_EQ(editor->getShownTextEditor(), gainEditor);
    // Return goes to whichever component has the keyboard focus, and the value editor may get it
    // late. Without this wait the key could go elsewhere and the text would not be committed.
    ASSERT_TRUE(pumpUntil([&] { return gainEditor->hasKeyboardFocus(true); }, 3000));
    gainEditor->setText("0.75", false);
    keyToFocused(juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ(core.getParameterValue(ref("gain")), 0.75f);
    EXPECT_EQ(dynamic_cast<juce::Label&>(at("gain")).getText(),
              core.getParameterValueText(ref("gain"), true));
}

TEST_F(EditorContentTest, ControlsFollowTheCoreWithoutEditingBack)
{
    // The changes below are made on the core, and the controls must already show them when the
    // expectations run: no messages are pumped in between.
    HostRecorder host(core);
    core.setParameterNormalised(ref("threshold"), 0.25f, true);
    core.setParameterIndex(ref("mode"), 4, nullptr);
    core.setParameterIndex(ref("ratio"), 2, nullptr);
    core.setParameterBool(ref("power"), false, true, nullptr);
    core.setParameterSynced(ref("rate"), true, nullptr);

    EXPECT_DOUBLE_EQ(dynamic_cast<juce::Slider&>(at("threshold")).getValue(), 0.25);
    EXPECT_TRUE(editor->radio(4).getToggleState());
    EXPECT_FALSE(editor->radio(0).getToggleState());
    EXPECT_EQ(dynamic_cast<juce::ComboBox&>(at("ratio")).getSelectedItemIndex(), 2);
    EXPECT_FALSE(dynamic_cast<juce::Button&>(at("power")).getToggleState());
    EXPECT_TRUE(editor->sync->getToggleState());
    // A positive interval restricts the slider to fixed positions.
    EXPECT_GT(dynamic_cast<juce::Slider&>(at("rate")).getInterval(), 0.0) << "a synced rate steps";
    EXPECT_EQ(dynamic_cast<juce::Label&>(at("version")).getText(),
              core.getParameterValueText(ref("version"), true));
    // Had a control answered its update by editing the parameter, the host would have seen a
    // gesture begin.
    EXPECT_EQ(host.count("begin"), 0);
}

TEST_F(EditorContentTest, DoubleClickingASliderOpensItsValueEditor)
{
    // The same editor is opened three times: Escape must discard -50, Return must store -12.5, and
    // Return on text without a number must keep -12.5. Before each key the test waits for the
    // focus, because keyToFocused sends it to the focused component.
    auto& slider = at("threshold");
    auto* valueEditor = editor->getTextEditor(ref("threshold"));
    const float before = core.getParameterValue(ref("threshold"));

    window.doubleClick(window.at(slider, {10, 10}));
    ASSERT_EQ(editor->getShownTextEditor(), valueEditor);
    EXPECT_TRUE(valueEditor->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return valueEditor->hasKeyboardFocus(true); }, 3000));
    valueEditor->setText("-50", false);
    keyToFocused(juce::KeyPress::escapeKey);
    EXPECT_FALSE(valueEditor->isVisible());
    EXPECT_EQ(editor->getShownTextEditor(), nullptr);
    EXPECT_FLOAT_EQ(core.getParameterValue(ref("threshold")), before);

    window.doubleClick(window.at(slider, {10, 10}));
    ASSERT_TRUE(pumpUntil([&] { return valueEditor->hasKeyboardFocus(true); }, 3000));
    valueEditor->setText("-12.5", false);
    keyToFocused(juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ(core.getParameterValue(ref("threshold")), -12.5f);
    EXPECT_FALSE(valueEditor->isVisible());

    window.doubleClick(window.at(slider, {10, 10}));
    ASSERT_TRUE(pumpUntil([&] { return valueEditor->hasKeyboardFocus(true); }, 3000));
    valueEditor->setText("loud", false);
    keyToFocused(juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ(core.getParameterValue(ref("threshold")), -12.5f)
        << "a text without a number changes nothing";
}

TEST_F(EditorContentTest, ButtonsStepEventsAndRightClicksByParameterKind)
{
    window.click(centre("reset"));
    EXPECT_FLOAT_EQ(core.getParameterValue(ref("reset")), 1.0f) << "an event button sends its event value";

    window.click(centre("stereo"), 0, Mods::rightButtonModifier);
    // The gain display is 100 pixels wide, so a release at x = 150 lies outside it and the click
    // must not be recorded. The complete right click on "stereo" is recorded but must not step the
    // parameter, which stays at 0.
    window.press(centre("gain"), 0, Mods::rightButtonModifier);
    window.release(window.at(at("gain"), {150, 10}));
    EXPECT_EQ(editor->rightClicks, juce::StringArray("stereo stereo"))
        << "a right click counts only when it starts and ends on the control";
    EXPECT_EQ(core.getParameterIndex(ref("stereo")), 0);
}

TEST_F(EditorContentTest, ATallyButtonStepsItsParameterAndFollowsIt)
{
    SpriteFrames frames(3);
    for (int i = 0; i < 3; ++i)
        frames.setFrame(i, ScaledImage::createBlank(20, 20, 1));
    auto tally = editor->createTallyButton("ratioTally", frames, ref("ratio"));
    tally->setBounds(250, 0, 20, 20);
    editor->addAndMakeVisible(*tally);
    // updateTallyButton reaches the button through getTallyButton, so without this pointer the
    // button would not follow the core change below.
    editor->tally = tally.get();

    window.click(window.centreOf(*tally));
    EXPECT_EQ(core.getParameterIndex(ref("ratio")), 1);
    window.click(window.centreOf(*tally));
    EXPECT_EQ(core.getParameterIndex(ref("ratio")), 2);

    core.setParameterIndex(ref("ratio"), 0, nullptr);
    EXPECT_EQ(tally->getTally(), 0);
    // The fixture's editor outlives this local button, so the pointer has to be cleared before the
    // button is destroyed.
    editor->tally = nullptr;
}

TEST_F(EditorContentTest, TappingSetsTheRateFromTheSpacingOfTheLastThreeTaps)
{
    // The delay has seconds as its unit: a tap button bound to it sets seconds per tap.
    auto delayTap = editor->createTapButton("delayTap", {}, ref("delay"));
    // Placed in the first row to the right of the slider and its value editor, which end at x =
    // 190, so that clicks reach the button.
    delayTap->setBounds(250, 0, 40, 20);
    editor->addAndMakeVisible(*delayTap);
    const float start = core.getParameterValue(ref("delay"));

    for (int i = 0; i < 4; ++i)
    {
        // The condition never becomes true, so this simply runs the message loop for 300 ms,
        // giving taps about 0.3 s apart. The delay was created with 0.2, which is 0.1 away and
        // outside the tolerance of 0.06, so an unchanged value cannot pass for a result.
        if (i > 0)
            pumpUntil([] { return false; }, 300);
        window.click(window.centreOf(*delayTap));
        if (i < 2)
            EXPECT_FLOAT_EQ(core.getParameterValue(ref("delay")), start) << "fewer than three taps";
        else
            EXPECT_NEAR(core.getParameterValue(ref("delay")), 0.3f, 0.06f) << "tap " << i + 1;
    }

    // Another parameter's tap button starts counting anew.
    editor->tap->setVisible(true);
    // If the four taps on the delay still counted, this one would complete a series and change the
    // rate. As a first tap it must leave both parameters as they were.
    window.click(window.centreOf(*editor->tap));
    EXPECT_NEAR(core.getParameterValue(ref("delay")), 0.3f, 0.06f);
    EXPECT_EQ(core.getParameterValue(ref("rate")), -30.0f);
}

TEST_F(EditorContentTest, TheTapButtonShowsWhileThePointerIsOverItsParameter)
{
    auto& rate = at("rate");
    auto& tap = *editor->tap;
    ASSERT_FALSE(tap.isVisible());

    const auto onSlider = window.at(rate, {50, 10});
    // The desktop's pointer is moved along with the sent event, so that code asking for the
    // pointer position and code handling the event agree on the place.
    juce::Desktop::setMousePosition(window.window().localPointToGlobal(onSlider.toInt()));
    window.move(onSlider);
    EXPECT_TRUE(tap.isVisible());
    EXPECT_EQ(editor->getShownTapButton(), &tap);

    const auto onTap = window.centreOf(tap);
    juce::Desktop::setMousePosition(window.window().localPointToGlobal(onTap.toInt()));
    window.move(onTap);
    // Waits with the pointer resting on the tap button, so that a hide that comes with a delay
    // would show up here.
    pumpUntil([] { return false; }, 700);
    EXPECT_TRUE(tap.isVisible()) << "moving from the slider to its tap button keeps it";

    const auto elsewhere = window.centreOf(at("power"));
    juce::Desktop::setMousePosition(window.window().localPointToGlobal(elsewhere.toInt()));
    window.move(elsewhere);
    // Leaving may hide the button after a delay, hence the pumping. The state load further down
    // gets none, so there the hide has to happen within readState itself.
    EXPECT_TRUE(pumpUntil([&] { return !tap.isVisible(); }, 1500));
    EXPECT_EQ(editor->getShownTapButton(), nullptr);

    window.move(onSlider);
    EXPECT_TRUE(tap.isVisible());
    core.setParameterNormalised(ref("threshold"), 0.5f, true);
    juce::MemoryBlock state;
    core.writeState(state, 1);
    // readState returns a text that is empty on success.
    EXPECT_TRUE(core.readState(state.getData(), state.getSize(), 1).isEmpty());
    EXPECT_FALSE(tap.isVisible()) << "a state load hides it at once";
}

/** A preset browser stand-in that records what the content tells it. */
struct RecordingBrowser : PresetManagerView
{
    void selectSourcePreset() override { calls.add("select"); }
    void setLoadedPresetName(const juce::String& name) override { calls.add("name " + name); }
    void setDirtyIndicatorVisible(bool visible) override { calls.add(visible ? "dirty" : "clean"); }
    // Returns the calls since the last take and forgets them, so each expectation covers just the
    // step before it.
    juce::String take()
    {
        const auto text = calls.joinIntoString("|");
        calls.clear();
        return text;
    }
    juce::StringArray calls;
};

TEST_F(EditorContentTest, APresetBrowserFollowsTheSourcePresetAndTheUnsavedChangesButNotUndoSteps)
{
    RecordingBrowser browser;
    editor->setPresetManagerComponent(&browser);
    core.setSourcePreset("Bank", "Lead", "42");
    core.setStateDirty(true, true);
    core.setStateDirty(false, true);
    // The exact match also shows that attaching the browser sends it nothing, and that the
    // selection comes before the name.
    EXPECT_EQ(browser.take(), "select|name Lead|dirty|clean");

    const auto state = core.createStateXml(PluginCore::kPresetState);
    ASSERT_NE(state, nullptr);
    core.loadStateXml(*state, PluginCore::kPresetState);
    // Only the end is compared, since loading may report other things, such as the unsaved-changes
    // state, before the preset.
    EXPECT_TRUE(browser.take().endsWith("select|name Lead")) << "a loaded state";
    core.loadStateXml(*state, PluginCore::kUndoState);
    EXPECT_FALSE(browser.take().contains("select")) << "an undo step";

    {
        RecordingBrowser gone;
        // Replaces the first browser and is destroyed at the end of this block. The content must
        // then have dropped its pointer, or the two core calls below would go to a dead object.
        editor->setPresetManagerComponent(&gone);
    }
    EXPECT_EQ(editor->getPresetManagerComponent(), nullptr);
    core.setStateDirty(true, true);
    core.setSourcePreset({}, "Other", {});
}

TEST_F(EditorContentTest, ClosingTheEditorWithItsValueEditorOpenIsSafe)
{
    window.doubleClick(window.at(at("threshold"), {10, 10}));
    ASSERT_NE(editor->getShownTextEditor(), nullptr);
    // Moves over the rate slider so that the editor is deleted with a hover in progress as well as
    // with the value editor open.
    window.move(window.at(at("rate"), {50, 10}));
    editor.reset();
    flushMessages();
    // The core outlives the editor here. A listener, timer or pointer left behind by the editor
    // would be used by this change or by the mouse events that follow; the test passes by getting
    // to the end.
    core.setParameterNormalised(ref("threshold"), 0.1f, true);
    window.move({5.0f, 5.0f});
    window.click({5.0f, 5.0f});
    SUCCEED();
}

} // namespace
} // namespace vj::test
