/*
 * Turns button events into edits of one parameter. A press opens the edit, the click applies the
 * change and the release closes it; the derived class supplies the change itself through
 * applyClick.
 */
#include "vj/gui/ParameterButtonCarerBase.h"

namespace vj
{

ParameterButtonCarerBase::ParameterButtonCarerBase(PluginCore& c, const ParameterRef& p, juce::Button& b)
    : SingleParameterWidgetCarer(c, p), button(b)
{
    button.addListener(this);
    button.addMouseListener(this, false);
}

ParameterButtonCarerBase::~ParameterButtonCarerBase()
{
    button.removeMouseListener(this);
    button.removeListener(this);
}

juce::var* ParameterButtonCarerBase::getContext()
{
    if (heldContext.has_value())
        return &*heldContext;
    return referencedContext;
}

void ParameterButtonCarerBase::setContext(const juce::var& value)
{
    // Each setter clears the other's source, so getContext never returns a stale value.
    referencedContext = nullptr;
    heldContext = value;
}

void ParameterButtonCarerBase::setContext(juce::var* value)
{
    heldContext.reset();
    referencedContext = value;
}

void ParameterButtonCarerBase::mouseDown(const juce::MouseEvent&)
{
    // Mouse listeners run after the button's own handler: a press it took has made it down.
    if (button.isEnabled() && button.isDown())
        beginEdit();
}

void ParameterButtonCarerBase::buttonClicked(juce::Button*)
{
    // With an edit already open, mouseUp will close it, so only the change is noted. A click that
    // would not act still reaches applyClick, but opens no gesture.
    if (isEditOpen() || !clickActs())
    {
        noteEditChange(applyClick());
        return;
    }
    beginEdit();
    noteEditChange(applyClick());
    endEdit();
}

void ParameterButtonCarerBase::mouseUp(const juce::MouseEvent&)
{
    endEdit();
}

} // namespace vj
