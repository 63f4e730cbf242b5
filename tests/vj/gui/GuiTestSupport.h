/*
 * Gives widget tests a plugin core with known parameters, a record of what its host is told, and a
 * window driven by synthetic input. A GuiCore makes its effect from the shared catalogue and adds
 * automations for six of its parameters. A HostRecorder attached to the core turns listener
 * callbacks into text that tests can compare or count. TestWindow feeds mouse and key events to
 * the window's peer on its own clock, so event spacing doesn't depend on how fast a test runs.
 * GuiTest owns the cores and destroys them before checking that the shared resources are gone.
 */
#pragma once

#include "vj/core/CoreTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj::test
{

/** The effect the widget tests bind to: one parameter of each kind a carer treats differently. */
inline const PluginCatalog& guiCatalog()
{
    // Built once, on the first call, and kept until the program ends, so references into the
    // catalogue stay valid across tests.
    static const auto catalog = []
    {
        installTestConversions();
        using C = PluginCatalog;
        auto catalog = std::make_unique<PluginCatalog>();
        auto effect = std::make_unique<C::CatalogEffect>("GUI_TEST", "Widget test", 0, testEffectType, "");
        effect->addParameter(
            C::newEngineContinuousParameter(-1, "threshold", "Threshold", 0, -30.0f, "dB", {}), "");
        effect->addParameter(C::newEngineBoolParameter(-1, "power", "Power", 10000, true, "Off", "On", {}),
                             "");
        effect->addParameter(C::newEngineListParameter(-1, "ratio", "Ratio", 4,
                                                       {{"1:1", 1.0f}, {"2:1", 2.0f}, {"4:1", 4.0f}}, {}),
                             "");
        effect->addParameter(
            C::newEngineDiscreteParameter(-1, "stereo", "Stereo", 5, 0, {"Mono", "Stereo"}, {}), "");
        effect->addParameter(
            C::newEngineDiscreteParameter(-1, "mode", "Mode", 6, 0, {"a", "b", "c", "d", "e"}, {}), "");
        // A list with one choice leaves nothing to step to, which is the edge case for widgets
        // that divide by the number of steps.
        effect->addParameter(C::newDiscreteParameter(-1, "single", "Single", 0, {"only"}, {}), "");
        effect->addParameter(C::newEngineSyncableParameter(-1, "rate", "Rate", 11, -30.0f, "Hz", 12, 2,
                                                           {"1/4", "1/8", "1/16"}, 13, false, {}),
                             "");
        effect->addParameter(C::newStringParameter("title", "Title", "", {}), "");
        effect->addParameter(C::newFloatParameter(-1, "gain", "Gain", 0.0f, {}, {}), "");
        effect->addParameter(C::newConstantParameter("version", 20, 3.0f), "");
        catalog->addEffect(std::move(effect));
        return catalog;
    }();
    return *catalog;
}

class GuiSetup : public TestSetup
{
public:
    // Each setup gets an effect of its own, while the catalogue it comes from is shared.
    GuiSetup() { effect = guiCatalog().createEffect("GUI_TEST"); }
};

/** A core over GuiSetup with one host automation per host-visible parameter. */
class GuiCore : public PluginCore
{
public:
    static Settings settings(bool recordsUndo)
    {
        auto s = Settings()
                     .withBusesProperties(BusesProperties()
                                              .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                              .withOutput("Output", juce::AudioChannelSet::stereo(), true))
                     .withSetupFactory([] { return std::make_unique<GuiSetup>(); })
                     .withResourcesFactory(installTestResources);
        // Undo recording stays on in the base settings, so it has to be switched off here for
        // cores that don't ask for it.
        return recordsUndo ? s : s.withoutUndoRecording();
    }

    explicit GuiCore(bool recordsUndo = false) : PluginCore(settings(recordsUndo))
    {
        // These six names are the parameters made by the newEngine factories in guiCatalog(). The
        // others, single, title, gain and version, get no automation here. The automations are
        // added before the core is marked as initialised.
        for (const char* name : {"threshold", "power", "ratio", "stereo", "mode", "rate"})
            addAutomation(new TestAutomation(*this, ref(name)));
        markInitialised();
    }

    TestAutomation& automation(const juce::String& name) const
    {
        // The cast passes over automations of other types. An unknown name throws instead of
        // returning null, so a misspelt name fails the test at once.
        for (auto* a : getAutomations())
            if (auto* t = dynamic_cast<TestAutomation*>(a); t != nullptr && t->ref.name == name)
                return *t;
        throw std::runtime_error("no automation");
    }

    int undoSteps() const { return getUndoEntryNames().size(); }
};

/** What the host hears: gesture begins and ends and values, by host parameter id. */
struct HostRecorder : juce::AudioProcessorListener
{
    // The recorder keeps a reference and unregisters through it in its destructor, so it must be
    // destroyed before the processor.
    explicit HostRecorder(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~HostRecorder() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor* p, int index, float value) override
    {
        // Three decimals keep the text stable for comparison: 0.5 is stored as 0.500, and changes
        // below the third decimal look equal.
        events.add("value " + idOf(p, index) + " " + juce::String(value, 3));
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor* p, int index) override
    {
        events.add("begin " + idOf(p, index));
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor* p, int index) override
    {
        events.add("end " + idOf(p, index));
    }

    static juce::String idOf(juce::AudioProcessor* p, int index)
    {
        // An index out of range yields a null pointer and a parameter without an id fails the
        // cast. Both fall back to the index as text.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p->getParameters()[index]);
        return withId != nullptr ? withId->paramID : juce::String(index);
    }

    /** The events without the values: begin/end/value and the id. */
    juce::StringArray kinds() const
    {
        juce::StringArray result;
        for (const auto& e : events)
        {
            // Splitting at spaces drops the value and would also cut an id that contains a space.
            auto tokens = juce::StringArray::fromTokens(e, " ", "");
            result.add(tokens[0] + " " + tokens[1]);
        }
        // The first of equal entries stays, so begin, value, value, end for one id becomes begin,
        // value, end. A second identical gesture leaves no trace here; use count() to tell one
        // from two.
        result.removeDuplicates(false);
        return result;
    }

    int count(const juce::String& prefix) const
    {
        // The match is on the start of the text and is case-sensitive, so a prefix that ends in a
        // partial id also counts longer ids that begin with it.
        int n = 0;
        for (const auto& e : events)
            n += e.startsWith(prefix) ? 1 : 0;
        return n;
    }

    juce::AudioProcessor& processor;
    juce::StringArray events;
};

/** A top-level window on the (virtual) display holding the component under test, and a mouse and
    keyboard that send real events through the window's peer, so that the component's own handlers,
    its mouse listeners and JUCE's click, drag and double-click detection all run. */
class TestWindow
{
public:
    explicit TestWindow(juce::Component& content, int width = 200, int height = 200,
                        juce::Point<int> screenPosition = {100, 100})
    {
        // The content keeps the bounds its test gave it; only the holder gets this size, and it
        // clips what lies beyond.
        holder.setBounds(screenPosition.x, screenPosition.y, width, height);
        holder.setOpaque(true);
        holder.addAndMakeVisible(content);
        // This creates the peer that the input methods need. No style flags are passed, so the
        // window asks for no title bar or border.
        holder.addToDesktop(0);
        holder.setVisible(true);
    }

    ~TestWindow()
    {
        // The current modifiers are global to the process. A test that ends with a button held
        // would otherwise pass that state on to the next one.
        juce::ModifierKeys::currentModifiers = {};
        holder.removeFromDesktop();
    }

    // Valid only while the holder is on the desktop, since the peer pointer is dereferenced
    // without a check.
    juce::ComponentPeer& peer() const { return *holder.getPeer(); }
    juce::Component& window() { return holder; }

    /** Position of a point of the component in the window. */
    juce::Point<float> at(juce::Component& c, juce::Point<int> local) const
    {
        return holder.getLocalPoint(&c, local).toFloat();
    }
    juce::Point<float> centreOf(juce::Component& c) const { return at(c, c.getLocalBounds().getCentre()); }

    void move(juce::Point<float> p, int modifiers = 0) { send(p, modifiers); }
    void press(juce::Point<float> p, int modifiers = 0, int button = juce::ModifierKeys::leftButtonModifier)
    {
        // Remembered so that drag() can repeat the button. A drag without a press sends no button
        // and is just a move.
        heldButton = button;
        send(p, modifiers | button);
    }
    void drag(juce::Point<float> p, int modifiers = 0) { send(p, modifiers | heldButton); }
    void release(juce::Point<float> p, int modifiers = 0)
    {
        // The event goes out without a button, and that change from the event before is what JUCE
        // reports as the release.
        heldButton = 0;
        send(p, modifiers);
    }
    void click(juce::Point<float> p, int modifiers = 0, int button = juce::ModifierKeys::leftButtonModifier)
    {
        press(p, modifiers, button);
        release(p, modifiers);
        time += 1000; // the next click is never a double click
    }
    void doubleClick(juce::Point<float> p, int modifiers = 0)
    {
        // The two presses are 40 ms apart on the event clock and at the same point, which falls
        // within JUCE's double-click limits.
        press(p, modifiers);
        release(p, modifiers);
        press(p, modifiers);
        release(p, modifiers);
        time += 1000;
    }
    void wheel(juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        time += 40;
        peer().handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, p, time, details);
    }
    /** Gives the component the keyboard focus; false when the display would not. */
    bool focus(juce::Component& c)
    {
        c.grabKeyboardFocus();
        // While the focus is missing, the comma expression asks for it again and yields false, so
        // the next pass checks the result. Focus held by a child doesn't count.
        return pumpUntil([&] { return c.hasKeyboardFocus(false) || (c.grabKeyboardFocus(), false); }, 3000);
    }
    /** A key press as the focused component receives it from the window system. */
    void key(const juce::KeyPress& press) { peer().handleKeyPress(press); }

private:
    void send(juce::Point<float> p, int modifiers)
    {
        // Every mouse event gets a later time than the one before, without any real waiting.
        time += 20;
        // Set globally as well as in the event, so that handlers asking JUCE for the current
        // modifiers see the same state.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(modifiers);
        peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p,
                                juce::ModifierKeys(modifiers), juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component holder;
    int heldButton = 0;
    // Starts at the real time and then advances only through the input methods, so it can run
    // ahead of the real clock, by 1040 ms for each click.
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** Tests that build GuiCores; resources and setups must be gone when they are. */
class GuiTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The order matters: the cores go first, then messages still queued from their destruction
        // are handled, and only then is the shared instance expected to be null.
        cores.clear();
        flushMessages();
        EXPECT_EQ(PluginResources::getInstance(), nullptr);
    }

    GuiCore& makeCore(bool recordsUndo = false)
    {
        // The vector holds pointers, so a returned reference stays valid when more cores are made,
        // up to TearDown().
        cores.push_back(std::make_unique<GuiCore>(recordsUndo));
        EXPECT_EQ(cores.back()->getEffectiveProcessor(), cores.back().get());
        return *cores.back();
    }

    std::vector<std::unique_ptr<GuiCore>> cores;
};

} // namespace vj::test
