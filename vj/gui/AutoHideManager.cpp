/*
 * Turns mouse events into one shared shown/hidden state for a group of components. The callbacks
 * feed clickRule_ or pointerRule_, which test the trigger chosen by `shown` and end in toggle_;
 * hideAll_ and showAll_ then set `shown`, which decides the trigger that counts next. setShowNow
 * and setHideNow reach the same two methods without a trigger. Components are held as plain
 * pointers that are not owned, so each has to be removed before it is destroyed.
 */
#include "vj/gui/AutoHideManager.h"

namespace vj
{

AutoHideManager::AutoHideManager(bool initiallyShown, int fadeMs)
    : defaultFadeMs(fadeMs), shown(initiallyShown)
{
}

void AutoHideManager::addControl(juce::Component* component)
{
    addControl(component, defaultFadeMs);
}

void AutoHideManager::addControl(juce::Component* component, int fadeMs)
{
    controls[component] = fadeMs;
}

void AutoHideManager::removeControl(juce::Component* component)
{
    controls.erase(component);
}

bool AutoHideManager::hasControl(juce::Component* component) const
{
    return controls.count(component) != 0;
}

int AutoHideManager::getFadeTime(juce::Component* component) const
{
    const auto found = controls.find(component);
    return found == controls.end() ? -1 : found->second;
}

void AutoHideManager::setFadeTime(juce::Component* component, int ms)
{
    // Uses find, since operator[] would turn an unknown component into a control.
    const auto found = controls.find(component);
    if (found != controls.end())
        found->second = ms;
}

void AutoHideManager::setFadeTimeForAll(int ms)
{
    for (auto& control : controls)
        control.second = ms;
}

void AutoHideManager::setTrigger(bool forShowing, int kind)
{
    auto& trigger = forShowing ? showTrigger : hideTrigger;
    trigger.kind = kind;
    // Clearing both fields here is why the longer overloads call the shorter one first and fill in
    // their own field afterwards; the other order would wipe it.
    trigger.component = nullptr;
    trigger.areas.reset();
}

void AutoHideManager::setTrigger(bool forShowing, int kind, juce::Component* component)
{
    setTrigger(forShowing, kind);
    (forShowing ? showTrigger : hideTrigger).component = component;
}

void AutoHideManager::setTrigger(bool forShowing, int kind, juce::Component* component,
                                 juce::Rectangle<int> area)
{
    // An empty rectangle leaves a list that is set but contains no point, so the test does not
    // fall back to the whole component.
    juce::RectangleList<int> areas;
    if (!area.isEmpty())
        areas.add(area);
    setTrigger(forShowing, kind, component, areas);
}

void AutoHideManager::setTrigger(bool forShowing, int kind, juce::Component* component,
                                 const juce::RectangleList<int>& areas)
{
    setTrigger(forShowing, kind, component);
    (forShowing ? showTrigger : hideTrigger).areas = std::make_unique<juce::RectangleList<int>>(areas);
}

void AutoHideManager::setShowNow(bool showNow)
{
    // Acts on a change of the flag: a second true does nothing, even if a trigger has hidden the
    // controls since, until a false or setHideNow(true) clears it. Passing false clears the flag
    // and leaves the controls as they are.
    if (showNow == showRequested)
        return;
    showRequested = showNow;
    if (showNow)
    {
        hideRequested = false;
        showAll_();
    }
}

void AutoHideManager::setHideNow(bool hideNow)
{
    if (hideNow == hideRequested)
        return;
    hideRequested = hideNow;
    if (hideNow)
    {
        showRequested = false;
        hideAll_();
    }
}

bool AutoHideManager::triggerContains_(const Trigger& trigger, const juce::MouseEvent& e, bool hitTest) const
{
    // Areas and bounds are in the trigger component's coordinates, so the event is converted
    // first. The component must not be null here; both callers rule that out.
    const auto pos = e.getEventRelativeTo(trigger.component).getPosition();
    if (trigger.areas != nullptr)
        return trigger.areas->containsPoint(pos);
    if (hitTest)
        return trigger.component->contains(pos);
    return trigger.component->getLocalBounds().contains(pos);
}

void AutoHideManager::mouseDown(const juce::MouseEvent& e)
{
    clickRule_(e, true);
}

void AutoHideManager::mouseUp(const juce::MouseEvent& e)
{
    clickRule_(e, false);
}

void AutoHideManager::clickRule_(const juce::MouseEvent& e, bool pressed)
{
    const auto& trigger = activeTrigger_();
    if (trigger.kind != mousePress && trigger.kind != mouseRelease)
        return;
    if (trigger.component != nullptr && !triggerContains_(trigger, e, false))
        return;
    if (pressed != (trigger.kind == mousePress))
        return;
    toggle_();
}

void AutoHideManager::mouseMove(const juce::MouseEvent& e)
{
    pointerRule_(e);
}

void AutoHideManager::mouseEnter(const juce::MouseEvent& e)
{
    pointerRule_(e);
}

void AutoHideManager::mouseExit(const juce::MouseEvent& e)
{
    pointerRule_(e);
}

void AutoHideManager::pointerRule_(const juce::MouseEvent& e)
{
    const auto& trigger = activeTrigger_();
    if ((trigger.kind != pointerInside && trigger.kind != pointerOutside) || trigger.component == nullptr)
        return;
    // pointerInside goes on when the point is contained, pointerOutside when it is not.
    if (triggerContains_(trigger, e, true) != (trigger.kind == pointerInside))
        return;
    toggle_();
}

void AutoHideManager::toggle_()
{
    if (shown)
        hideAll_();
    else
        showAll_();
}

void AutoHideManager::hideAll_()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (const auto& [component, fadeMs] : controls)
    {
        if (fadeMs < 1)
            component->setVisible(false);
        else
            animator.fadeOut(component, fadeMs);
    }
    shown = false;
}

void AutoHideManager::showAll_()
{
    for (const auto& control : controls)
    {
        control.first->setVisible(true);
        // A fade-out takes the alpha down to 0, so visibility alone would not bring the control
        // back.
        control.first->setAlpha(1.0f);
    }
    shown = true;
}

} // namespace vj
