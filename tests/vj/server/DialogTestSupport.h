#pragma once

#include "vj/core/base/MessagePump.h"
#include "vj/server/NewVersionAvailableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The window of the new-version dialog now on the desktop, or null. */
inline juce::ResizableWindow* findNewVersionWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::ResizableWindow*>(desktop.getComponent(i)))
            if (window->isVisible() &&
                dynamic_cast<vj::NewVersionAvailableComponent*>(window->getContentComponent()))
                return window;
    return nullptr;
}

inline vj::NewVersionAvailableComponent* findNewVersionDialog()
{
    auto* window = findNewVersionWindow();
    return window != nullptr ? dynamic_cast<vj::NewVersionAvailableComponent*>(window->getContentComponent())
                             : nullptr;
}

/** Runs the message loop until the condition holds; false after the time-out. */
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        if (condition())
            return true;
        vj::runMessageLoopFor(10);
    }
    return condition();
}

/** Lets queued messages run for a while. */
inline void pumpFor(int milliseconds)
{
    pumpUntil([] { return false; }, milliseconds);
}

/** Dismisses a dialog that a test left open, as its close button does. */
inline void dismissNewVersionDialogs()
{
    while (auto* window = findNewVersionWindow())
    {
        window->exitModalState(0);
        window->setVisible(false);
        pumpFor(50);
    }
}
