#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vj
{

/** Tells when the mouse pointer enters or leaves a group of components, optionally after a
    delay: an exit delay reports an exit only when the pointer is still outside when the delay
    has passed, so brief excursions go unnoticed.

    The region listens to every mouse move and release on the desktop; drags are not watched, so
    a region entered or left during a drag is noticed at the release. */
class MouseRegion : public juce::MouseListener, private juce::MultiTimer
{
public:
    struct WatchOptions
    {
        bool onlyWhenShowing = true;
        bool onlyWhenEnabled = true;
        bool includeChildren = true;
    };

    class Listener
    {
    public:
        virtual void mouseRegionEntered(MouseRegion&) {}
        virtual void mouseRegionExited(MouseRegion&) {}
        virtual ~Listener() = default;
    };

    explicit MouseRegion(const juce::String& name);
    ~MouseRegion() override;

    std::function<void()> onEnter, onExit;

    const juce::String& getName() const { return name; }
    void addComponent(juce::Component* component, const WatchOptions& options);
    void setEnterDelay(int ms) { enterDelayMs = ms; }
    void setExitDelay(int ms) { exitDelayMs = ms; }
    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    bool isInside() const { return inside; }
    /** Re-evaluates where the pointer is; without delay a change is reported at once. */
    void update(bool useDelay);

    void mouseMove(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

private:
    enum TimerIds
    {
        pendingEnter = 0,
        pendingExit = 1,
    };

    struct Entry
    {
        juce::Component::SafePointer<juce::Component> component;
        WatchOptions options;
    };

    void timerCallback(int timerId) override;
    bool containsPointer_(juce::Point<int> screenPosition) const;

    juce::String name;
    std::vector<Entry> watched;
    bool inside = false;
    juce::ListenerList<Listener> listeners;
    int enterDelayMs = 0;
    int exitDelayMs = 0;
};

} // namespace vj
