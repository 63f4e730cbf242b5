/*
 * Forwards each mouse event to the function stored in the matching field. Events that carry only a
 * MouseEvent go through the helper call; wheel and magnify test their own function because they
 * pass a second argument.
 */
#include "jaxo/LambdaMouseListener.h"

namespace jaxo
{

namespace
{
void call(const LambdaMouseListener::EventCallback& callback, const juce::MouseEvent& e)
{
    // Invoking an empty std::function throws std::bad_function_call, so this test is what allows a
    // callback to stay unset.
    if (callback)
        callback(e);
}
} // namespace

void LambdaMouseListener::mouseMove(const juce::MouseEvent& e)
{
    call(onMouseMove, e);
}

void LambdaMouseListener::mouseEnter(const juce::MouseEvent& e)
{
    call(onMouseEnter, e);
}

void LambdaMouseListener::mouseExit(const juce::MouseEvent& e)
{
    call(onMouseExit, e);
}

void LambdaMouseListener::mouseDown(const juce::MouseEvent& e)
{
    call(onMouseDown, e);
}

void LambdaMouseListener::mouseDrag(const juce::MouseEvent& e)
{
    call(onMouseDrag, e);
}

void LambdaMouseListener::mouseUp(const juce::MouseEvent& e)
{
    call(onMouseUp, e);
}

void LambdaMouseListener::mouseDoubleClick(const juce::MouseEvent& e)
{
    call(onMouseDoubleClick, e);
}

void LambdaMouseListener::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (onMouseWheelMove)
        onMouseWheelMove(e, wheel);
}

void LambdaMouseListener::mouseMagnify(const juce::MouseEvent& e, float scaleFactor)
{
    if (onMouseMagnify)
        onMouseMagnify(e, scaleFactor);
}

} // namespace jaxo
