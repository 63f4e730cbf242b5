/*
 * Runs an X client on a worker thread: run() claims CLIPBOARD, then polls for events until the
 * destructor sets stop and joins. A selection request goes to answerRequest(), which refuses it,
 * writes the whole text to the requestor's property, or announces an incremental transfer. In the
 * last case each deletion of that property by the requestor leads to sendNextPiece(). The creating
 * thread and the worker meet only in the three atomic flags; the atoms and the transfer state
 * belong to the worker.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <string>
#include <thread>

namespace vj::test
{

/** Another program holding the clipboard: a connection of its own, on its own thread, that owns
    the CLIPBOARD selection and hands its text over as X programs do, in increments (INCR) when it is
    larger than one piece. It can also offer only the STRING format, or never answer. Include it
    after every other header: Xlib's macros (None, Bool, Status...) would rename their names. */
class ClipboardOwner
{
public:
    enum class Answer
    {
        anyText,
        stringOnly,
        never
    };

    // A text of exactly 262144 bytes still goes in one property; one byte more goes as pieces of
    // 262144, 1 and 0 bytes.
    static constexpr size_t kPieceBytes = 256 * 1024;

    ClipboardOwner(std::string textToOffer, Answer answerToGive)
        : text(std::move(textToOffer)), answer(answerToGive), thread([this] { run(); })
    {
        // Returns only once the claim is decided, so a test can check owns() at once and read the
        // clipboard without racing the worker.
        while (!owning && !failed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~ClipboardOwner()
    {
        stop = true;
        thread.join();
    }

    bool owns() const { return owning; }

private:
    void run()
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
        {
            failed = true;
            return;
        }
        const auto window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom(display, "CLIPBOARD", False);
        utf8 = XInternAtom(display, "UTF8_STRING", False);
        incremental = XInternAtom(display, "INCR", False);
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        XSync(display, False);
        // failed is set after owning, so the waiting constructor never sees failure before the
        // outcome is stored.
        owning = XGetSelectionOwner(display, clipboard) == window;
        failed = !owning;

        while (!stop)
        {
            // XNextEvent blocks on an empty queue, which would keep the thread from seeing stop;
            // it is called only while events are pending.
            while (XPending(display) > 0)
            {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionRequest)
                    answerRequest(display, event.xselectionrequest);
                else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
                         event.xproperty.window == requestor && event.xproperty.atom == property)
                    sendNextPiece(display);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    void answerRequest(Display* display, const XSelectionRequestEvent& request)
    {
        // No SelectionNotify is sent at all, which leaves the requestor to its own timeout.
        if (answer == Answer::never)
            return;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // None tells the requestor that the request is refused; it stays so for a format that is
        // not offered.
        reply.property = None;

        const bool offered =
            request.target == XA_STRING || (request.target == utf8 && answer == Answer::anyText);
        if (offered && request.selection == clipboard)
        {
            reply.property = request.property;
            if (text.size() <= kPieceBytes)
            {
                XChangeProperty(display, request.requestor, request.property, request.target, 8,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                                (int)text.size());
            }
            else
            {
                // Pieces follow each deletion of the property, ending with an empty one.
                requestor = request.requestor;
                property = request.property;
                target = request.target;
                offset = 0;
                finished = false;
                // Selected before the INCR property is written, so that its first deletion cannot
                // be missed.
                XSelectInput(display, requestor, PropertyChangeMask);
                // Xlib takes format 32 data as an array of long, even where long has 64 bits.
                const long size = (long)text.size();
                XChangeProperty(display, requestor, property, incremental, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
            }
        }
        XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }

    void sendNextPiece(Display* display)
    {
        if (finished)
        {
            // The requestor has deleted the empty last piece; later deletions must no longer match
            // in run().
            requestor = None;
            return;
        }
        const auto size = std::min(kPieceBytes, text.size() - offset);
        XChangeProperty(display, requestor, property, target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data() + offset), (int)size);
        offset += size;
        finished = size == 0;
        XFlush(display);
    }

    const std::string text;
    const Answer answer;
    std::atomic<bool> owning{false}, failed{false}, stop{false};
    Atom clipboard = None, utf8 = None, incremental = None, property = None, target = None;
    Window requestor = None;
    size_t offset = 0;
    bool finished = false;
    // Declared last: the thread starts in the initialiser list and uses the members above at once.
    std::thread thread;
};

} // namespace vj::test
