#include "vj/gui/ClipboardText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>

namespace juce
{
extern ::Window juce_messageWindowHandle;
}

namespace vj
{

namespace
{
/** The few libX11 functions the reader calls, loaded from the library at run time. */
struct X11Functions
{
    explicit X11Functions(juce::DynamicLibrary& library)
    {
        load(library, openDisplay, "XOpenDisplay");
        load(library, closeDisplay, "XCloseDisplay");
        load(library, internAtom, "XInternAtom");
        load(library, getSelectionOwner, "XGetSelectionOwner");
        load(library, defaultRootWindow, "XDefaultRootWindow");
        load(library, createSimpleWindow, "XCreateSimpleWindow");
        load(library, destroyWindow, "XDestroyWindow");
        load(library, selectInput, "XSelectInput");
        load(library, convertSelection, "XConvertSelection");
        load(library, checkTypedWindowEvent, "XCheckTypedWindowEvent");
        load(library, getWindowProperty, "XGetWindowProperty");
        load(library, freeData, "XFree");
    }

    template <typename Function>
    void load(juce::DynamicLibrary& library, Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(library.getFunction(name));
        complete = complete && function != nullptr;
    }

    bool complete = true;
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    Window (*getSelectionOwner)(Display*, Atom) = nullptr;
    Window (*defaultRootWindow)(Display*) = nullptr;
    Window (*createSimpleWindow)(Display*, Window, int, int, unsigned int, unsigned int, unsigned int,
                                 unsigned long, unsigned long) = nullptr;
    int (*destroyWindow)(Display*, Window) = nullptr;
    int (*selectInput)(Display*, Window, long) = nullptr;
    int (*convertSelection)(Display*, Atom, Atom, Atom, Window, Time) = nullptr;
    Bool (*checkTypedWindowEvent)(Display*, Window, int, XEvent*) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    int (*freeData)(void*) = nullptr;
};

/** One request for the selection's text on its own connection and window. */
class SelectionTransfer
{
public:
    SelectionTransfer(const X11Functions& functions, Display* display) : x(functions), d(display)
    {
        window = x.createSimpleWindow(d, x.defaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        x.selectInput(d, window, PropertyChangeMask);
        property = x.internAtom(d, "VJ_CLIPBOARD_TEXT", False);
        incremental = x.internAtom(d, "INCR", False);
    }

    ~SelectionTransfer() { x.destroyWindow(d, window); }

    /** The text of the selection in the format; nothing when the owner refused the format (then
        refused is set) or the transfer failed. */
    std::optional<juce::String> readAs(Atom selection, Atom format, bool& refused)
    {
        x.convertSelection(d, selection, format, property, window, CurrentTime);
        XEvent event;
        if (!waitFor(SelectionNotify, event))
            return std::nullopt;
        refused = event.xselection.property == None;
        if (refused)
            return std::nullopt;

        std::string bytes;
        Atom type = None;
        if (!take(bytes, type))
            return std::nullopt;
        if (type == incremental)
        {
            // The owner writes the text in pieces, each after the last one was deleted, and ends
            // with an empty one. A notice of a piece already taken finds no property.
            bytes.clear();
            for (;;)
            {
                if (!waitFor(PropertyNotify, event))
                    return std::nullopt;
                if (event.xproperty.atom != property || event.xproperty.state != PropertyNewValue)
                    continue;
                const auto before = bytes.size();
                if (!take(bytes, type))
                    return std::nullopt;
                if (type == None)
                    continue;
                if (bytes.size() == before)
                    break;
            }
        }
        if (type == XA_STRING)
            return juce::String(bytes.data(), bytes.size());
        return juce::String::fromUTF8(bytes.data(), (int)bytes.size());
    }

private:
    bool waitFor(int eventType, XEvent& event)
    {
        const auto deadline =
            juce::Time::getMillisecondCounter() + (juce::uint32)ClipboardText::kIdleTimeoutMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (x.checkTypedWindowEvent(d, window, eventType, &event))
                return true;
            juce::Thread::sleep(1);
        }
        return false;
    }

    /** Appends the property's bytes and deletes it; false on an error or beyond the size bound. */
    bool take(std::string& bytes, Atom& type)
    {
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (x.getWindowProperty(d, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                                &items, &remaining, &data) != Success)
            return false;
        const bool text = type == None || type == incremental || format == 8;
        if (text && type != incremental && data != nullptr)
            bytes.append(reinterpret_cast<const char*>(data), items);
        if (data != nullptr)
            x.freeData(data);
        return text && bytes.size() <= ClipboardText::kMaxBytes;
    }

    const X11Functions& x;
    Display* const d;
    Window window = None;
    Atom property = None, incremental = None;
};
} // namespace

std::optional<juce::String> ClipboardText::read()
{
    juce::DynamicLibrary library;
    if (!library.open("libX11.so.6"))
        return juce::SystemClipboard::getTextFromClipboard();
    const X11Functions x(library);
    if (!x.complete)
        return juce::SystemClipboard::getTextFromClipboard();

    Display* display = x.openDisplay(nullptr);
    if (display == nullptr)
        return juce::SystemClipboard::getTextFromClipboard();

    std::optional<juce::String> text;
    const auto clipboard = x.internAtom(display, "CLIPBOARD", False);
    const auto owner = x.getSelectionOwner(display, clipboard);
    if (owner == None || owner == juce::juce_messageWindowHandle)
        // JUCE answers for its own window from its copy (asking here would wait for the message
        // thread this call holds), also when its taking of the clipboard has not reached the
        // server yet; with no owner at all it reads the primary selection, as X programs do.
        text = juce::SystemClipboard::getTextFromClipboard();
    else
    {
        SelectionTransfer request(x, display);
        bool refused = false;
        text = request.readAs(clipboard, x.internAtom(display, "UTF8_STRING", False), refused);
        if (refused)
            text = request.readAs(clipboard, XA_STRING, refused);
    }
    x.closeDisplay(display);
    return text;
}

} // namespace vj
