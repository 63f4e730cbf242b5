// The X server of a test run has no window manager, so atoms that one would create (WM_STATE and
// the like) are missing, and JUCE's window code then gets BadAtom replies. A JUCE application
// installs an X error handler that ignores such replies; a test executable is no application and
// would be ended by Xlib's default handler, so it installs the same kind of handler here, before any
// window exists.

#include <X11/Xlib.h>

namespace
{
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

const bool handlerInstalled = (XSetErrorHandler(ignoreXError), true);
} // namespace
