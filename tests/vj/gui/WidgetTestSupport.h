#pragma once

#include "vj/core/base/MessageLoopHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj::testing
{

template <typename Condition> bool runUntil(Condition&& condition, int timeoutMs)
{
    return vj::test::pumpUntil(std::forward<Condition>(condition), timeoutMs);
}

/** Runs the message loop for the time, so that timers and animations can act. */
inline void runFor(int ms)
{
    vj::test::pumpUntil([] { return false; }, ms);
}

/** A top-level window on the virtual display at a given screen place. */
struct DesktopWindow : juce::Component
{
    explicit DesktopWindow(juce::Rectangle<int> screenBounds)
    {
        setBounds(screenBounds);
        setOpaque(true);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
        runFor(50);
    }
    ~DesktopWindow() override { removeFromDesktop(); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
};

/** Sends a mouse event through the window's peer, as the windowing system would: it reaches
    components, global listeners and the modal manager. Positions are in the window's coordinates. */
inline void sendMouse(juce::Component& window, juce::Point<float> position, juce::ModifierKeys buttons)
{
    auto* peer = window.getPeer();
    jassert(peer != nullptr);
    juce::ModifierKeys::currentModifiers = buttons; // as the window system's event handler keeps it
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                           juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

/** A left click (press then release) through the window's peer. */
inline void clickAt(juce::Component& window, juce::Point<float> position)
{
    sendMouse(window, position, {});
    sendMouse(window, position, juce::ModifierKeys::leftButtonModifier);
    sendMouse(window, position, {});
}

/** A mouse event as a component receives it; the press happened at downPosition. */
inline juce::MouseEvent makeMouseEvent(juce::Component& component, juce::Point<float> position,
                                       juce::ModifierKeys modifiers, juce::Point<float> downPosition,
                                       int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now, clicks, false);
}

/** Moves the pointer of the virtual display to a screen position. */
inline void movePointerTo(juce::Point<int> screenPosition)
{
    juce::Desktop::setMousePosition(screenPosition);
    runUntil(
        [&] {
            return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toInt() ==
                   screenPosition;
        },
        500);
}

/** The first button of type T, at any depth below parent, that shows the text; null if none. */
template <typename T> T* findButtonWithText(juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* match = dynamic_cast<T*>(child); match != nullptr && match->getButtonText() == text)
            return match;
        if (auto* found = findButtonWithText<T>(*child, text))
            return found;
    }
    return nullptr;
}

/** Writes what the user sees of the component into the build tree (the working directory). */
inline void writeSnapshot(juce::Component& component, const char* fileName)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(fileName);
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(
            component.createComponentSnapshot(component.getLocalBounds()), out);
}

} // namespace vj::testing
