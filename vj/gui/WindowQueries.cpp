/*
 * Answers window questions by searching JUCE's list of peers, so it knows only windows that this
 * process created through JUCE. isInForegroundWindow resolves both the component's window and the
 * focused one to their top-level handles and compares those.
 */
#include "vj/gui/WindowQueries.h"

namespace vj
{

namespace
{
juce::ComponentPeer* findPeerWithHandle(void* nativeWindow)
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer(i); peer->getNativeHandle() == nativeWindow)
            return peer;
    return nullptr;
}

void* findFocusedWindowHandle()
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer(i); peer->isFocused())
            return peer->getNativeHandle();
    return nullptr;
}
} // namespace

void* getTopLevelWindowHandle(void* nativeWindow)
{
    if (nativeWindow == nullptr)
        return nullptr;
    auto* peer = findPeerWithHandle(nativeWindow);
    if (peer == nullptr)
        return nativeWindow;
    if (auto* topPeer = peer->getComponent().getTopLevelComponent()->getPeer())
        return topPeer->getNativeHandle();
    // Also reached when the top-level component has no peer of its own.
    return nativeWindow;
}

bool isInForegroundWindow(const juce::Component& component)
{
    if (component.hasKeyboardFocus(true))
        return true;
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return false;
    auto* own = getTopLevelWindowHandle(peer->getNativeHandle());
    auto* foreground = getTopLevelWindowHandle(findFocusedWindowHandle());
    // The null checks keep a missing focused window from matching: findFocusedWindowHandle returns
    // null when no peer has the focus.
    return own != nullptr && foreground != nullptr && own == foreground;
}

} // namespace vj
