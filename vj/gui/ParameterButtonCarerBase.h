#pragma once

#include "vj/gui/SingleParameterWidgetCarer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace vj
{

/** Base of the carers that bind a button to one parameter. A press on the enabled button begins a
    gesture and its release ends it and, when the click changed the parameter, records the undo
    step; the click in between (delivered by
    the button inside its own release handling, before this carer's mouse listener) makes the
    change. A press the button itself ignores (the right button on a RichTextButton) begins nothing. A click
   without a press (the keyboard, triggerClick) is wrapped in a gesture of its own, so that the host hears it
   and it is one undo step too. Every change carries the carer's optional context to the core's listeners. */
class ParameterButtonCarerBase : public SingleParameterWidgetCarer,
                                 protected juce::MouseListener,
                                 protected juce::Button::Listener
{
public:
    ParameterButtonCarerBase(PluginCore& core, const ParameterRef& parameter, juce::Button& button);
    ~ParameterButtonCarerBase() override;

    /** The held value, the referenced one, or null when no context was set. */
    juce::var* getContext();
    /** Holds a copy of the value. */
    void setContext(const juce::var& value);
    /** Refers to a value the caller keeps alive. */
    void setContext(juce::var* value);

    juce::Button& getButton() const noexcept { return button; }

protected:
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void buttonClicked(juce::Button*) final;
    /** Makes the change of a click; the button has already updated its toggle state. Returns
        whether the parameter changed. */
    virtual bool applyClick() = 0;
    /** Whether a click without a press would change anything (a radio group turning a button
        off also calls its listeners). */
    virtual bool clickActs() const { return hasParameterName(); }

    juce::Button& button;

private:
    std::optional<juce::var> heldContext;
    juce::var* referencedContext = nullptr;
};

} // namespace vj
