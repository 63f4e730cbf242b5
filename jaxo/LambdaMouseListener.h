/*
 * Lets an owner handle mouse events by assigning functions to public fields instead of deriving a
 * class. The object receives nothing until it is registered with a component through
 * addMouseListener, and it has to be removed again before it is destroyed, because JUCE keeps only
 * a pointer to it.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace jaxo
{

/** A mouse listener whose callbacks are functions; an unset callback ignores its event. */
class LambdaMouseListener : public juce::MouseListener
{
public:
    using EventCallback = std::function<void(const juce::MouseEvent&)>;

    // Each function is invoked in place, not from a copy, so a callback must not reassign its own
    // field while it runs.
    EventCallback onMouseMove, onMouseEnter, onMouseExit, onMouseDown, onMouseDrag, onMouseUp,
        onMouseDoubleClick;
    std::function<void(const juce::MouseEvent&, const juce::MouseWheelDetails&)> onMouseWheelMove;
    std::function<void(const juce::MouseEvent&, float)> onMouseMagnify;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify(const juce::MouseEvent& e, float scaleFactor) override;
};

} // namespace jaxo
