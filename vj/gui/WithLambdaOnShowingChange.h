#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vj
{

/** A component that calls onShowingChange whenever it becomes visible on screen or stops being
    so: when it or any ancestor is shown or hidden, and when it is put into or taken out of a
    hierarchy that shows it. */
template <typename ComponentType> class WithLambdaOnShowingChange : public ComponentType
{
public:
    explicit WithLambdaOnShowingChange(const juce::String& name) : ComponentType(name), listener(*this) {}

    ~WithLambdaOnShowingChange() override { unwatch_(); }

    std::function<void()> onShowingChange;

    void parentHierarchyChanged() override
    {
        ComponentType::parentHierarchyChanged();
        unwatch_();
        check_();
        for (juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        {
            c->addComponentListener(&listener);
            watched.add(c);
        }
    }

private:
    class CustomVisibilityListener : public juce::ComponentListener
    {
    public:
        explicit CustomVisibilityListener(WithLambdaOnShowingChange& o) : owner(o) {}
        void componentVisibilityChanged(juce::Component&) override { owner.check_(); }

    private:
        WithLambdaOnShowingChange& owner;
    };

    void check_()
    {
        const bool showing = this->isShowing();
        if (showing == lastShowing)
            return;
        lastShowing = showing;
        if (onShowingChange)
            onShowingChange();
    }

    void unwatch_()
    {
        for (auto& c : watched)
            if (auto* component = c.get())
                component->removeComponentListener(&listener);
        watched.clear();
    }

    bool lastShowing = false;
    juce::Array<juce::WeakReference<juce::Component>> watched;
    CustomVisibilityListener listener;
};

} // namespace vj
