#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** The top-level window that holds a native window of this process: the window of the peer of
    its top-level component. A native window that belongs to no peer is its own top; null for null. */
void* getTopLevelWindowHandle(void* nativeWindow);

/** True when the component or a child has the keyboard focus, or when the component's window
    belongs to the same top-level window as the window that has the focus. */
bool isInForegroundWindow(const juce::Component& component);

} // namespace vj
