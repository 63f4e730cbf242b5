/*
 * Keeps one inside flag for a group of components and reports when it flips. Mouse moves and
 * releases lead to update with delays allowed; an elapsed timer calls it without, so the pointer's
 * position is tested afresh before anything is reported.
 */
#include "vj/gui/MouseRegion.h"

namespace vj
{

MouseRegion::MouseRegion(const juce::String& regionName) : name(regionName)
{
    juce::Desktop::getInstance().addGlobalMouseListener(this);
}

MouseRegion::~MouseRegion()
{
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

void MouseRegion::addComponent(juce::Component* component, const WatchOptions& options)
{
    watched.push_back({component, options});
}

void MouseRegion::mouseMove(const juce::MouseEvent&)
{
    update(true);
}

void MouseRegion::mouseUp(const juce::MouseEvent&)
{
    update(true);
}

void MouseRegion::timerCallback(int)
{
    update(false);
}

bool MouseRegion::containsPointer_(juce::Point<int> p) const
{
    for (const auto& entry : watched)
    {
        auto* component = entry.component.getComponent();
        if (component == nullptr || (entry.options.onlyWhenShowing && !component->isShowing()) ||
            (entry.options.onlyWhenEnabled && !component->isEnabled()))
            continue;
        // reallyContains also rejects a point where another component covers this one.
        if (component->reallyContains(component->getLocalPoint(nullptr, p), entry.options.includeChildren))
            return true;
    }
    return false;
}

void MouseRegion::update(bool useDelay)
{
    const auto p = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().toInt();
    const bool nowInside = containsPointer_(p);

    // Cancels the opposite pending change. With an exit delay of 300 ms, a pointer that returns
    // after 100 ms stops the exit timer and, as inside is still true, nothing is reported.
    stopTimer(nowInside ? pendingExit : pendingEnter);
    if (nowInside == inside)
        return;

    const int delay = nowInside ? enterDelayMs : exitDelayMs;
    const int timerId = nowInside ? pendingEnter : pendingExit;
    if (useDelay && delay > 0)
    {
        // Restarting on every move would postpone the report for as long as the pointer kept
        // moving.
        if (!isTimerRunning(timerId))
            startTimer(timerId, delay);
        return;
    }

    // Set before the callbacks, so isInside already gives the new state in them.
    inside = nowInside;
    if (inside)
    {
        if (onEnter)
            onEnter();
        listeners.call([this](Listener& l) { l.mouseRegionEntered(*this); });
    }
    else
    {
        if (onExit)
            onExit();
        listeners.call([this](Listener& l) { l.mouseRegionExited(*this); });
    }
}

} // namespace vj
