#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A left click at the centre of the component, sent through its window's peer as the
    windowing system's events would arrive. */
void clickThroughPeer(juce::Component& target);

/** A press and a release of a key (an X keysym such as 0xff0d for Return), sent as X events to
    the component's window on the display; then runs the message loop until `done` holds. False when
    it does not within timeoutMs. */
bool pressKeyThroughDisplay(juce::Component& inWindow, unsigned long keysym,
                            const std::function<bool()>& done, int timeoutMs);

inline constexpr unsigned long returnKeysym = 0xff0d;
inline constexpr unsigned long escapeKeysym = 0xff1b;
