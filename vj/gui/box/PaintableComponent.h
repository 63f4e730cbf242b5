#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** Paints a component on its behalf. */
class PaintDelegate
{
public:
    virtual ~PaintDelegate() = default;
    virtual void paint(juce::Component& component, juce::Graphics& g) = 0;
};

/** Holds a paint delegate, not owned; its owner keeps it alive while it is set. */
class PaintableWithDelegate
{
public:
    virtual ~PaintableWithDelegate() = default;

    void setPaintDelegate(PaintDelegate* delegate) noexcept { delegate_ = delegate; }
    PaintDelegate* getPaintDelegate() const noexcept { return delegate_; }
    /** Lets the delegate paint; false when none is set. */
    bool paintWithDelegate(juce::Component& component, juce::Graphics& g);

private:
    PaintDelegate* delegate_ = nullptr;
};

/** A component whose painting is done by its delegate; it draws nothing without one. */
class PaintableComponent : public juce::Component, public PaintableWithDelegate
{
public:
    explicit PaintableComponent(const juce::String& componentName);
    void paint(juce::Graphics& g) override;
};

} // namespace vj
