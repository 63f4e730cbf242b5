#include "SyntheticInput.h"

#include "DialogTestSupport.h"

#include <gtest/gtest.h>

// Last: Xlib defines macros (None, Status) that clash with names in the headers above.
#include <X11/Xatom.h>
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

namespace
{

/** JUCE reads its display connection only when the connection's socket turns readable, so an
    event that one of its own round trips (a focus or pointer query) has already pulled into Xlib's
    queue waits there until some later event arrives. A change of a property of the window is such
    an event, one that the window ignores; a wait that sends one in each slice lets every event
    through. */
class DisplayWaker
{
public:
    DisplayWaker(Display* d, juce::Component& inWindow, ::Window window)
        : display(d), topLevel(inWindow.getTopLevelComponent()), handle(window),
          atom(XInternAtom(display, "VANTOR_TEST_WAKE", False))
    {
    }

    /** Runs the message loop until the condition holds, waking the connection in each slice while
        the window is there; false after the time-out. */
    bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
    {
        return ::pumpUntil(
            [&]
            {
                if (condition())
                    return true;
                wake_();
                return false;
            },
            timeoutMs);
    }

private:
    void wake_()
    {
        if (topLevel == nullptr || topLevel->getPeer() == nullptr)
            return;
        const long value = ++wakes;
        XChangeProperty(display, handle, atom, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        XFlush(display);
    }

    Display* display;
    juce::Component::SafePointer<juce::Component> topLevel;
    ::Window handle;
    Atom atom;
    long wakes = 0;
};

} // namespace

bool pressKeyThroughDisplay(juce::Component& inWindow, unsigned long keysym,
                            const std::function<bool()>& done, int timeoutMs)
{
    auto* peer = inWindow.getPeer();
    if (peer == nullptr)
    {
        ADD_FAILURE() << "the component is on no window";
        return false;
    }

    auto* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        ADD_FAILURE() << "the display does not open";
        return false;
    }

    const auto window =
        static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
    DisplayWaker waker(display, inWindow, window);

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
        if (type == KeyPress)
            waker.pumpUntil([] { return false; }, 100);
    }

    const auto result = waker.pumpUntil(done, timeoutMs);
    XCloseDisplay(display);
    return result;
}
