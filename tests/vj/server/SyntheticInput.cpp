#include "SyntheticInput.h"

#include "DialogTestSupport.h"

#include <gtest/gtest.h>

// Last: Xlib defines macros (None, Status) that clash with names in the headers above.
#include <X11/Xlib.h>

void clickThroughPeer(juce::Component& target)
{
    auto* peer = target.getPeer();
    ASSERT_NE(peer, nullptr);

    const auto position =
        peer->getComponent().getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto orientation = juce::MouseInputSource::defaultOrientation;
    const auto time = juce::Time::currentTimeMillis();

    peer->handleMouseEvent(source, position, {}, pressure, orientation, time);
    peer->handleMouseEvent(source, position, juce::ModifierKeys::leftButtonModifier, pressure, orientation,
                           time + 1);
    peer->handleMouseEvent(source, position, {}, pressure, orientation, time + 60);
}

void pressKeyThroughDisplay(juce::Component& inWindow, unsigned long keysym)
{
    auto* peer = inWindow.getPeer();
    ASSERT_NE(peer, nullptr);

    auto* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    const auto window =
        static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));

    for (const auto type : {KeyPress, KeyRelease})
    {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.subwindow = 0;
        event.xkey.time = CurrentTime;
        event.xkey.x = event.xkey.y = 1;
        event.xkey.same_screen = True;
        event.xkey.keycode = XKeysymToKeycode(display, keysym);
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        XFlush(display);
        pumpFor(100);
    }

    XCloseDisplay(display);
}
