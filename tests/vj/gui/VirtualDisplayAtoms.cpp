// A bare virtual display has no window manager, so the window-manager atoms JUCE looks up
// without creating them do not exist, and the first window JUCE opens fails with BadAtom. This
// creates them before any test runs and keeps the connection open, so the server does not reset
// and forget them.

#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

namespace
{

struct VirtualDisplayAtoms
{
    VirtualDisplayAtoms()
    {
        if (std::getenv("DISPLAY") == nullptr)
            return;
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                 "WM_CHANGE_STATE", "WM_STATE"})
            XInternAtom(display, name, False);
        XSync(display, False);
    }

    ~VirtualDisplayAtoms()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    Display* display = nullptr;
};

const VirtualDisplayAtoms atoms;

} // namespace
