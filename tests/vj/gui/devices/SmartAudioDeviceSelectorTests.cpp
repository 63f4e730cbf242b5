/*
 * Checks that the selector keeps its height fitted to its controls while devices, device types and
 * the advanced settings change. A fake device type with two fake devices stands in for sound
 * hardware: makeManager registers it and opens the two-channel device, and the selector under test
 * is built on that manager. The tests then change the device through the user interface or through
 * the manager, let the change messages arrive, and measure the selector's children with the expect
 * helpers. Change messages are asynchronous, so height checks after a device change poll or flush
 * the message queue first.
 */
#include "vj/gui/devices/SmartAudioDeviceSelector.h"

#include "vj/gui/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace
{

using vj::test::flushMessages;
using vj::testing::runUntil;
using vj::testing::writeSnapshot;

/** A device of TestDeviceType: opens, starts and stops without any sound hardware. */
class TestDevice : public juce::AudioIODevice
{
public:
    TestDevice(const juce::String& name, const juce::String& typeName, int channels)
        : juce::AudioIODevice(name, typeName), channelCount(channels)
    {
    }
    // Closing here tells a callback that is still attached that the device has stopped before the
    // object goes.
    ~TestDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return channelNames("Output"); }
    juce::StringArray getInputChannelNames() override { return channelNames("Input"); }
    juce::Array<double> getAvailableSampleRates() override { return {44100.0, 48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256, 512}; }
    int getDefaultBufferSize() override { return 512; }

    // Accepts whatever channels are asked for and reports success with an empty string. A rate or
    // buffer size of zero or less falls back to 44100 or 512, so the getters report usable values.
    juce::String open(const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate,
                      int bufferSize) override
    {
        activeInputs = inputs;
        activeOutputs = outputs;
        sampleRate = rate > 0 ? rate : 44100.0;
        bufferSizeSamples = bufferSize > 0 ? bufferSize : getDefaultBufferSize();
        opened = true;
        return {};
    }
    void close() override
    {
        // Stopping comes first, so the callback hears of the stop while the device still counts as
        // open.
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }
    void start(juce::AudioIODeviceCallback* newCallback) override
    {
        // The callback is stored before it is told, so isPlaying() is already true inside
        // audioDeviceAboutToStart. A null callback leaves the device stopped.
        callback = newCallback;
        if (callback != nullptr)
            callback->audioDeviceAboutToStart(this);
    }
    void stop() override
    {
        // The exchange clears the member before the call. A second stop(), such as the one close()
        // makes after an explicit stop, therefore finds null and does not notify twice.
        if (auto* stopped = std::exchange(callback, nullptr))
            stopped->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSizeSamples; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    // Numbers the channels from one: a two-channel device gives "Output 1" and "Output 2". The
    // length of this list is what makes the selector taller for the eight-channel device.
    juce::StringArray channelNames(const juce::String& prefix) const
    {
        juce::StringArray names;
        for (int i = 1; i <= channelCount; ++i)
            names.add(prefix + " " + juce::String(i));
        return names;
    }

    const int channelCount;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 44100.0;
    int bufferSizeSamples = 512;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

const juce::String twoChannels = "Two-channel interface";
const juce::String eightChannels = "Eight-channel interface";

/** A device type with a two-channel and an eight-channel device, so that the manager has real
    device lists on a machine without sound hardware. */
class TestDeviceType : public juce::AudioIODeviceType
{
public:
    explicit TestDeviceType(const juce::String& name) : juce::AudioIODeviceType(name) {}

    // Nothing to scan, since the device names are fixed.
    void scanForDevices() override {}
    // The flag for input or output is ignored: both devices appear in both directions.
    juce::StringArray getDeviceNames(bool) const override { return {twoChannels, eightChannels}; }
    // Index 0 is the two-channel device, which is why a new manager starts with it.
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override
    {
        // A null device, like a name that is not in the list, gives -1.
        return device == nullptr ? -1 : getDeviceNames(false).indexOf(device->getName());
    }
    // One device serves both directions, so the tests that switch devices set the input and output
    // names together.
    bool hasSeparateInputsAndOutputs() const override { return false; }
    // The output name wins when both are given. An unknown name yields null, and the caller owns
    // the device that is returned.
    juce::AudioIODevice* createDevice(const juce::String& outputName, const juce::String& inputName) override
    {
        const auto name = outputName.isNotEmpty() ? outputName : inputName;
        if (!getDeviceNames(false).contains(name))
            return nullptr;
        return new TestDevice(name, getTypeName(), name == eightChannels ? 8 : 2);
    }
};

/** A manager whose only device types are TestDeviceTypes, with the two-channel device open. */
std::unique_ptr<juce::AudioDeviceManager> makeManager(int deviceTypes)
{
    auto manager = std::make_unique<juce::AudioDeviceManager>();
    // Adding the types before initialise() matters: the manager creates the platform's own types
    // when its list is still empty at that point, and then the result would depend on the machine.
    for (int i = 1; i <= deviceTypes; ++i)
        manager->addAudioDeviceType(std::make_unique<TestDeviceType>("Test devices " + juce::String(i)));
    // With no saved state the manager opens the default device of the first type, "Test devices
    // 1".
    const auto error = manager->initialise(2, 2, nullptr, false);
    EXPECT_TRUE(error.isEmpty()) << error;
    EXPECT_NE(manager->getCurrentAudioDevice(), nullptr);
    return manager;
}

/** The highest top and the lowest bottom of the selector's controls. */
struct ControlsExtent
{
    // The extremes lose against the first child. Without children top stays above bottom in value,
    // which expectFitted reports as a selector with no controls.
    int top = std::numeric_limits<int>::max();
    int bottom = std::numeric_limits<int>::min();
};

ControlsExtent controlsExtent(const juce::Component& selector)
{
    ControlsExtent extent;
    // Hidden children count too, unlike in expectNoOverlaps.
    for (auto* child : selector.getChildren())
    {
        extent.top = juce::jmin(extent.top, child->getY());
        extent.bottom = juce::jmax(extent.bottom, child->getBottom());
    }
    return extent;
}

/** The selector leaves below its lowest control the space above its highest one, counting both
    ends as at most 100 pixels from the edge. */
void expectFitted(const juce::Component& selector)
{
    // With controls from 15 to 300 the height must be 300 + 15 = 315. With controls from 120 to
    // 400 the top space counts as 100, giving 500.
    const auto extent = controlsExtent(selector);
    ASSERT_LT(extent.top, extent.bottom) << "the selector has no controls";
    EXPECT_EQ(selector.getHeight(), juce::jmax(100, extent.bottom) + juce::jmin(100, extent.top))
        << "controls from " << extent.top << " to " << extent.bottom;
}

/** No visible control of the selector covers another: the ones below a grown or shrunk device
    panel have moved with it. */
void expectNoOverlaps(const juce::Component& selector)
{
    const auto& children = selector.getChildren();
    // Starting b after a compares each pair once and no control with itself. Controls that merely
    // share an edge do not intersect.
    for (auto a = children.begin(); a != children.end(); ++a)
        for (auto b = std::next(a); b != children.end(); ++b)
            if ((*a)->isVisible() && (*b)->isVisible())
            {
                EXPECT_FALSE((*a)->getBounds().intersects((*b)->getBounds()))
                    << (*a)->getBounds().toString() << " and " << (*b)->getBounds().toString();
            }
}

// Finds a combo box by an item it lists rather than by its position, searching depth first through
// nested panels. The first match in child order is returned, or null if there is none.
juce::ComboBox* findComboListing(juce::Component& parent, const juce::String& item)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* combo = dynamic_cast<juce::ComboBox*>(child))
            for (int i = 0; i < combo->getNumItems(); ++i)
                if (combo->getItemText(i) == item)
                    return combo;
        if (auto* found = findComboListing(*child, item))
            return found;
    }
    return nullptr;
}

struct SelectorCase
{
    // Names the case in the failure output through SCOPED_TRACE.
    const char* name;
    int deviceTypes;
    // Channel limits handed to the selector; a maximum of 0 inputs asks for no input channels at
    // all.
    int minInputs, maxInputs, minOutputs, maxOutputs;
    bool midiInputs, midiOutputs, stereoPairs, hideAdvanced;
};

// The rows vary what adds or removes controls: inputs, stereo pairs or single channels, a second
// device type, MIDI lists and the button for the advanced options.
const SelectorCase selectorCases[] = {
    {"outputs only", 1, 0, 0, 0, 8, false, false, true, false},
    {"inputs and outputs, mono channels", 1, 0, 8, 0, 8, false, false, false, false},
    {"two device types, MIDI in and out", 2, 0, 2, 0, 2, true, true, true, false},
    {"advanced options behind a button", 2, 0, 8, 0, 8, true, false, true, true},
};

TEST(SmartAudioDeviceSelector, HasEqualSpaceAboveAndBelowItsControlsWhateverItShowsAndHowWideItIs)
{
    for (const auto& c : selectorCases)
    {
        SCOPED_TRACE(c.name);
        auto manager = makeManager(c.deviceTypes);
        vj::SmartAudioDeviceSelector selector(*manager, c.minInputs, c.maxInputs, c.minOutputs, c.maxOutputs,
                                              c.midiInputs, c.midiOutputs, c.stereoPairs, c.hideAdvanced);
        // Checked before the first setSize(), so the constructor alone must already leave a fitted
        // height.
        expectFitted(selector);

        // JUCE's own selector with the same manager and options is the reference for where the
        // controls belong.
        juce::AudioDeviceSelectorComponent plain(*manager, c.minInputs, c.maxInputs, c.minOutputs,
                                                 c.maxOutputs, c.midiInputs, c.midiOutputs, c.stereoPairs,
                                                 c.hideAdvanced);
        for (const int width : {560, 360})
        {
            SCOPED_TRACE(width);
            // The height of 1000 is a deliberate misfit that the selector must replace, while the
            // width has to be kept.
            selector.setSize(width, 1000);
            plain.setSize(width, 1000);
            expectFitted(selector);
            expectNoOverlaps(selector);
            const auto extent = controlsExtent(selector);
            // Stricter than expectFitted, because the limit of 100 pixels plays no part here.
            EXPECT_EQ(selector.getHeight() - extent.bottom, extent.top);
            EXPECT_EQ(selector.getWidth(), width);
            // The library's selector, left alone, ends with a full control row of space instead.
            EXPECT_EQ(extent.bottom, controlsExtent(plain).bottom);
            EXPECT_NE(selector.getHeight(), plain.getHeight());
        }
    }
}

TEST(SmartAudioDeviceSelector, RefitsWhenTheChosenDeviceChangesItsChannelList)
{
    auto manager = makeManager(1);
    vj::SmartAudioDeviceSelector selector(*manager, 0, 8, 0, 8, true, false, true, false);
    selector.setSize(560, 10);
    // The key press below goes through a native peer, so the selector needs a real window.
    // Declared after the selector, the window is destroyed first.
    vj::testing::DesktopWindow window({40, 40, 600, 700});
    window.addAndMakeVisible(selector);
    // The fitted height with two channels, to which the selector must return exactly at the end.
    const int twoChannelHeight = selector.getHeight();

    // The user picks the next device in the output list with the keyboard.
    auto* outputs = findComboListing(selector, eightChannels);
    ASSERT_NE(outputs, nullptr);
    ASSERT_EQ(outputs->getText(), twoChannels);
    // Each poll that finds no focus asks for it again and reports false, since a window may get
    // the focus late.
    ASSERT_TRUE(runUntil(
        [&] { return outputs->hasKeyboardFocus(false) || (outputs->grabKeyboardFocus(), false); }, 3000));
    // The down key moves the focused list from its first item to the second, the eight-channel
    // device.
    window.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
    ASSERT_TRUE(runUntil([&] { return manager->getCurrentAudioDevice()->getName() == eightChannels; }, 3000));
    // Waited for separately from the device: the manager switches first, and the selector learns
    // of it through a later message.
    EXPECT_TRUE(runUntil([&] { return selector.getHeight() > twoChannelHeight; }, 3000));
    flushMessages();
    expectFitted(selector);
    expectNoOverlaps(selector);
    selector.setTopLeftPosition(0, 0);
    window.setSize(selector.getWidth(), selector.getHeight());
    writeSnapshot(window, "smart-audio-device-selector.png");

    // The application switches back to the two-channel device.
    auto setup = manager->getAudioDeviceSetup();
    setup.outputDeviceName = setup.inputDeviceName = twoChannels;
    // An empty string means the manager accepted the setup.
    ASSERT_TRUE(manager->setAudioDeviceSetup(setup, true).isEmpty());
    EXPECT_TRUE(runUntil([&] { return selector.getHeight() == twoChannelHeight; }, 3000));
    flushMessages();
    expectFitted(selector);
    expectNoOverlaps(selector);
}

TEST(SmartAudioDeviceSelector, RefitsWhenTheUserShowsAndHidesTheAdvancedSettings)
{
    auto manager = makeManager(1);
    vj::SmartAudioDeviceSelector selector(*manager, 0, 2, 0, 2, true, false, true, true);
    selector.setSize(560, 10);
    vj::testing::DesktopWindow window({40, 40, 600, 700});
    window.addAndMakeVisible(selector);
    const int collapsedHeight = selector.getHeight();

    auto* toggle = vj::testing::findButtonWithText<juce::TextButton>(selector, "Show advanced settings...");
    ASSERT_NE(toggle, nullptr);
    // The point is worked out anew for each click, since the button may have moved when the
    // settings opened or closed. It is converted from the button's coordinates to the window's.
    const auto clickToggle = [&]
    {
        vj::testing::clickAt(window,
                             window.getLocalPoint(toggle, toggle->getLocalBounds().getCentre()).toFloat());
        flushMessages();
    };

    clickToggle();
    // The same button changes its label, so the pointer found above serves for both clicks.
    ASSERT_EQ(toggle->getButtonText(), "Hide advanced settings...");
    EXPECT_GT(selector.getHeight(), collapsedHeight);
    expectFitted(selector);
    expectNoOverlaps(selector);

    clickToggle();
    ASSERT_EQ(toggle->getButtonText(), "Show advanced settings...");
    EXPECT_EQ(selector.getHeight(), collapsedHeight);
    expectFitted(selector);
    expectNoOverlaps(selector);
}

TEST(SmartAudioDeviceSelector, ShowsTheNewDeviceTypeAndItsDevicesAfterTheTypeChanges)
{
    auto manager = makeManager(2);
    vj::SmartAudioDeviceSelector selector(*manager, 0, 8, 0, 8, true, false, true, false);
    selector.setSize(560, 10);
    // This item appears in the list of device types and not among the device names, so it
    // identifies that list.
    auto* types = findComboListing(selector, "Test devices 2");
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->getText(), "Test devices 1");

    // The application changes the device type; the manager opens that type's default device.
    manager->setCurrentAudioDeviceType("Test devices 2", true);
    ASSERT_EQ(manager->getCurrentAudioDeviceType(), "Test devices 2");
    // Delivers the manager's change message, without which the selector would still show the old
    // type.
    flushMessages();

    EXPECT_EQ(types->getText(), "Test devices 2");
    // Looked up again after the switch, because the panel of another type may hold a new list.
    auto* outputs = findComboListing(selector, twoChannels);
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->getText(), twoChannels);
    expectFitted(selector);
    expectNoOverlaps(selector);
}

TEST(SmartAudioDeviceSelector, ADestroyedSelectorIsNoLongerCalledWhileAnotherOnTheSameManagerIs)
{
    auto manager = makeManager(1);
    // Held by pointer so that it can be destroyed in the middle of the test, ahead of the survivor
    // and the manager.
    auto doomed =
        std::make_unique<vj::SmartAudioDeviceSelector>(*manager, 0, 8, 0, 8, false, false, true, false);
    vj::SmartAudioDeviceSelector survivor(*manager, 0, 8, 0, 8, false, false, true, false);
    doomed->setSize(500, 10);
    survivor.setSize(500, 10);
    const int twoChannelHeight = survivor.getHeight();

    manager->sendChangeMessage(); // still pending when the selector goes
    doomed.reset();
    // Delivers the pending message when one of the two selectors no longer exists.
    flushMessages();
    // Calls the remaining listeners directly, which covers the path that does not go through the
    // message queue.
    manager->sendSynchronousChangeMessage();

    auto setup = manager->getAudioDeviceSetup();
    setup.outputDeviceName = setup.inputDeviceName = eightChannels;
    ASSERT_TRUE(manager->setAudioDeviceSetup(setup, true).isEmpty());
    // The survivor must still react: removing one listener may not detach the other.
    EXPECT_TRUE(runUntil([&] { return survivor.getHeight() > twoChannelHeight; }, 3000));
    flushMessages();
    expectFitted(survivor);
}

} // namespace
