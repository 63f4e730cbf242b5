#pragma once

#include "vj/core/base/MessageLoopHelpers.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vj::test
{

/** Drives the real alert window that is currently modal, as a user would: keys and clicks go
    through the window's own peer on the (virtual) display. */
struct AlertWindowDriver
{
    /** The modal alert window other than the previous one, waiting up to a second for it; none when
        no such alert opened. A button pressed by key answers asynchronously, so the window it
        answered stays modal for a moment. */
    static juce::AlertWindow* waitForWindow(const juce::AlertWindow* previous = nullptr)
    {
        auto current = [previous]
        {
            auto* window = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
            return window != previous ? window : nullptr;
        };
        pumpUntil([&] { return current() != nullptr; }, 1000);
        return current();
    }

    static void press(juce::AlertWindow& window, const juce::KeyPress& key)
    {
        window.getPeer()->handleKeyPress(key);
    }

    /** Gives the named field the keyboard focus with its caret at the end (focus selects the whole
        text); false when the display would not focus it. */
    static bool focusField(juce::AlertWindow& window, const juce::String& name)
    {
        auto* field = window.getTextEditor(name);
        if (field == nullptr ||
            !pumpUntil([&] { return field->hasKeyboardFocus(false) || (field->grabKeyboardFocus(), false); },
                       3000))
            return false;
        field->moveCaretToEnd();
        return true;
    }

    static void type(juce::AlertWindow& window, const juce::String& text)
    {
        for (auto c : text)
            press(window, juce::KeyPress((int)c, {}, c));
    }

    /** A click on the window's button with that text. */
    static void click(juce::AlertWindow& window, const juce::String& text)
    {
        juce::Button* button = nullptr;
        for (auto* child : window.getChildren())
            if (auto* b = dynamic_cast<juce::Button*>(child); b != nullptr && b->getButtonText() == text)
                button = b;
        ASSERT_NE(button, nullptr) << "no button " << text;
        const auto at = window.getLocalPoint(button, button->getLocalBounds().getCentre()).toFloat();
        const auto time = juce::Time::currentTimeMillis();
        const std::pair<int, int> pressThenRelease[] = {{juce::ModifierKeys::leftButtonModifier, 0}, {0, 20}};
        for (const auto& [mods, offset] : pressThenRelease)
            window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                                               juce::ModifierKeys(mods),
                                               juce::MouseInputSource::defaultPressure,
                                               juce::MouseInputSource::defaultOrientation, time + offset);
    }

    /** Closes every modal window that is left and lets the closing run. */
    static void closeAll()
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState(0);
        pumpUntil([] { return false; }, 20);
    }
};

} // namespace vj::test
