/*
 * Runs a plugin processor with its real editor window, so that tests can drive it as a host and a
 * mouse would. The fixture prepares the processor, opens the editor and afterwards takes them down
 * in the opposite order. Mouse helpers convert component positions to window coordinates and pass
 * events with a simulated clock to the window's peer. The waiting helpers run the message loop,
 * without which asynchronous work such as popups or resizing would not finish. The core and editor
 * pointers own nothing: they point into the processor and the window.
 */
#pragma once

#include "Tavis/TavisResources.h"
#include "Tavis/app_Vantor/Core.h"
#include "Tavis/app_Vantor/Editor.h"
#include "vj/core/PluginEditorComponent.h"
#include "vj/core/base/Folders.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The caller owns the returned processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace editor_test
{

/** The editor's boxes are fixed once per process, so the installation is laid out once, below the
    test run's data root, and kept until the run ends. */
inline void layOutInstallationOnce()
{
    // The static initialiser runs once and its result is kept, so a failed layout is reported
    // again by later tests and not retried. After the first failed copy the && skips the remaining
    // ones.
    static const bool laidOut = []
    {
        const auto installation = vj::getCommonApplicationDataRoot().getChildFile("Vireon/Tavi Vantor");
        bool ok = installation.createDirectory().wasOk();
        for (const auto* path : {VANTOR_INSTALLATION_INFO, VANTOR_FACTORY_PRESETS_DB, VANTOR_MAIN_ARCHIVE})
            ok = ok && juce::File(path).copyFileTo(installation.getChildFile(juce::File(path).getFileName()));
        return ok &&
               juce::File(VANTOR_ASSET_BOX_DIR).copyDirectoryTo(installation.getChildFile("assets_box"));
    }();
    ASSERT_TRUE(laidOut);
}

// The condition is tested before the clock, so one that already holds returns true without
// dispatching a message. The loop runs in slices of 5 ms, so a timeout can be noticed slightly
// late.
inline bool runUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

inline void runFor(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

/** What a host-side listener hears: the parameter indices whose values changed. */
struct HostListener : juce::AudioProcessorListener
{
    // The listener registers itself here and unregisters in its destructor, so the processor must
    // outlive it.
    explicit HostListener(juce::AudioProcessor& p) : processor(p) { processor.addListener(this); }
    ~HostListener() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        changed.add(index);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    bool heard(const juce::String& id) const
    {
        // Parameter ids carry the prefix "ta", so heard("revision") looks for "tarevision".
        // Parameters without an id fail the cast and are passed over. An index may occur
        // repeatedly in the list, which does not matter here.
        for (int index : changed)
            if (auto* p =
                    dynamic_cast<juce::AudioProcessorParameterWithID*>(processor.getParameters()[index]))
                if (p->paramID == "ta" + id)
                    return true;
        return false;
    }

    juce::AudioProcessor& processor;
    juce::Array<int> changed;
};

/** A processor with its editor window on the (virtual) desktop and a mouse that sends real events
    through the window's peer. */
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The installation has to exist before the processor is created, because the boxes are
        // fixed from then on.
        layOutInstallationOnce();
        processor.reset(createPluginFilter());
        core = dynamic_cast<Core*>(processor.get());
        ASSERT_NE(core, nullptr);
        processor->setPlayConfigDetails(2, 2, 48000.0, 480);
        processor->prepareToPlay(48000.0, 480);
        openEditor();
    }

    void TearDown() override
    {
        // An editor must be destroyed before the processor it belongs to. The short run of the
        // message loop at the end delivers what the teardown posted, so that it does not spill
        // into the next test.
        closeEditor();
        if (processor != nullptr)
            processor->releaseResources();
        processor.reset();
        runFor(10);
    }

    void openEditor()
    {
        window.reset(dynamic_cast<vj::PluginEditorComponent*>(processor->createEditor()));
        ASSERT_NE(window, nullptr);
        editor = dynamic_cast<Editor*>(window->getContent());
        ASSERT_NE(editor, nullptr);
        window->setTopLeftPosition(20, 20);
        // This creates the native peer through which send() delivers its events.
        window->addToDesktop(0);
        window->setVisible(true);
        ASSERT_NE(window->getPeer(), nullptr);
    }

    void closeEditor()
    {
        // The modifiers are global state: a test that stops in the middle of a drag would
        // otherwise leave the button held for the next one. Calling this with no window open is
        // harmless, so a test may close the editor itself before TearDown().
        juce::ModifierKeys::currentModifiers = {};
        if (window != nullptr)
            window->removeFromDesktop();
        window.reset();
        editor = nullptr;
    }

    static vj::ParameterRef ref(const juce::String& name) { return {0, name}; }
    float value(const juce::String& name) const { return core->getParameterValue(ref(name)); }
    float normalised(const juce::String& name) const { return core->getParameterNormalised(ref(name)); }
    void set(const juce::String& name, float v) { core->setParameterValue(ref(name), v, true, nullptr); }

    static vj::PreferencesSet& preferences() { return *vj::PluginResources::getInstance()->getPreferences(); }

    /** Where a point of a component lies in the window's coordinates (through the zoom). */
    juce::Point<float> at(juce::Component& c, juce::Point<int> local) const
    {
        return window->getLocalPoint(&c, local.toFloat());
    }
    /** A point of the component that its own hit test accepts, nearest its centre. */
    juce::Point<float> hitPointOf(juce::Component& c) const
    {
        const auto centre = c.getLocalBounds().getCentre();
        // Searches squares of growing radius around the centre, row by row from the top left. An
        // accepted centre is found at r = 0; at r = 1 the first offset tried is (-1, -1). If no
        // point is accepted, the centre is returned.
        for (int r = 0; r < c.getWidth(); ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (c.hitTest(centre.x + dx, centre.y + dy))
                        return at(c, {centre.x + dx, centre.y + dy});
        return at(c, centre);
    }

    void send(juce::Point<float> p, int modifiers)
    {
        // Event times come from this counter and not from the real clock, so the gap between
        // clicks does not depend on how fast the test runs.
        time += 20;
        // Code that asks for the current modifiers while handling the event has to see the same
        // buttons as the event itself.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(modifiers);
        window->getPeer()->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse, p, juce::ModifierKeys(modifiers),
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }
    /** Moves the display's pointer there too: mouse regions follow the pointer itself. */
    void move(juce::Point<float> p)
    {
        const auto screen = window->localPointToGlobal(p).roundToInt();
        juce::Desktop::setMousePosition(screen);
        runUntil(
            [&] {
                return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() ==
                       screen;
            },
            500);
        send(p, 0);
    }
    void click(juce::Point<float> p)
    {
        send(p, juce::ModifierKeys::leftButtonModifier);
        send(p, 0);
        // The added second keeps the next press from counting as a double click. Tests that want a
        // double click call send() four times instead.
        time += 1000;
    }
    /** A vertical drag from the point, upwards for a positive distance. */
    void dragUp(juce::Point<float> from, float distance)
    {
        send(from, juce::ModifierKeys::leftButtonModifier);
        // Ten steps give the component real drag events in between: a distance of 100 moves 10
        // pixels at a time. Y grows downwards, hence the minus sign.
        for (int i = 1; i <= 10; ++i)
            send(from.translated(0.0f, -distance * (float)i / 10.0f), juce::ModifierKeys::leftButtonModifier);
        send(from.translated(0.0f, -distance), 0);
        time += 1000;
    }

    // Members are destroyed in reverse order, so the window declared below goes before the
    // processor.
    std::unique_ptr<juce::AudioProcessor> processor;
    Core* core = nullptr;
    std::unique_ptr<vj::PluginEditorComponent> window;
    Editor* editor = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

} // namespace editor_test
