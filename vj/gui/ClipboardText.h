#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vj
{

/** Reads the text of the system clipboard (X11's CLIPBOARD selection) whole, or says it could not.

    JUCE's own reader gives up on a transfer in increments (the way programs hand over a large text)
    and on a slow owner, and then returns the primary selection, which often holds an older text
    this process copied itself. This reader asks the owner on a connection of its own, follows an
    incremental transfer to its end, and fails instead: after kIdleTimeoutMs without progress or
    beyond kMaxBytes. A clipboard this process owns, or that no one owns, is read as JUCE reads it
    (from its own copy; from the primary selection). libX11 is
    loaded when needed, as JUCE does, so that a host without it still loads the plug-in. Message
    thread only: it waits for the owner there, as JUCE's reader does. */
class ClipboardText
{
public:
    static constexpr size_t kMaxBytes = 64 * 1024 * 1024;
    static constexpr int kIdleTimeoutMs = 1000;

    /** The clipboard's text, empty when it holds none; nothing when it could not be read. */
    static std::optional<juce::String> read();
};

} // namespace vj
