/*
 * Hands painting to a borrowed delegate; paintWithDelegate reports whether one was called, and the
 * component ignores that result, drawing nothing without a delegate.
 */
#include "vj/gui/box/PaintableComponent.h"

namespace vj
{

bool PaintableWithDelegate::paintWithDelegate(juce::Component& component, juce::Graphics& g)
{
    if (delegate_ == nullptr)
        return false;
    delegate_->paint(component, g);
    return true;
}

PaintableComponent::PaintableComponent(const juce::String& componentName) : juce::Component(componentName) {}

void PaintableComponent::paint(juce::Graphics& g)
{
    paintWithDelegate(*this, g);
}

} // namespace vj
