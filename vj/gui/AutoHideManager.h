#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace vj
{

/** Shows or hides a set of controls when a trigger happens: a press or a release (anywhere it
    hears, on a component or inside areas of it), or the pointer inside or outside a component or
    areas of it. The show trigger acts while the controls are hidden, the hide trigger while they
    are shown. The manager acts on the mouse events of the components it is added to as a mouse
    listener. Hiding fades each control out over its fade time; showing is immediate. */
class AutoHideManager : public juce::MouseListener
{
public:
    enum TriggerKind
    {
        noTrigger = 0,
        mousePress = 1,
        mouseRelease = 2,
        pointerInside = 3,
        pointerOutside = 4,
    };

    AutoHideManager(bool initiallyShown, int defaultFadeMs);

    void addControl(juce::Component* component);
    void addControl(juce::Component* component, int fadeMs);
    void removeControl(juce::Component* component);
    bool hasControl(juce::Component* component) const;

    /** The control's fade time; -1 for a component that is not a control. */
    int getFadeTime(juce::Component* component) const;
    void setFadeTime(juce::Component* component, int ms);
    void setFadeTimeForAll(int ms);
    int getDefaultFadeTime() const { return defaultFadeMs; }
    /** Applies to controls added later. */
    void setDefaultFadeTime(int ms) { defaultFadeMs = ms; }

    void setTrigger(bool forShowing, int kind);
    void setTrigger(bool forShowing, int kind, juce::Component* component);
    void setTrigger(bool forShowing, int kind, juce::Component* component, juce::Rectangle<int> area);
    void setTrigger(bool forShowing, int kind, juce::Component* component,
                    const juce::RectangleList<int>& areas);

    bool isShown() const { return shown; }
    /** Setting one true clears the other and shows (or hides) the controls at once. */
    void setShowNow(bool showNow);
    void setHideNow(bool hideNow);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

private:
    struct Trigger
    {
        int kind = noTrigger;
        juce::Component* component = nullptr;
        std::unique_ptr<juce::RectangleList<int>> areas;
    };

    Trigger& activeTrigger_() { return shown ? hideTrigger : showTrigger; }
    /** Whether the event lies in the trigger's areas, or else in its component: within its bounds,
        or, with hitTest, where the component really takes the pointer. */
    bool triggerContains_(const Trigger& trigger, const juce::MouseEvent& e, bool hitTest) const;
    void clickRule_(const juce::MouseEvent& e, bool pressed);
    void pointerRule_(const juce::MouseEvent& e);
    void toggle_();
    void hideAll_();
    void showAll_();

    int defaultFadeMs;
    std::map<juce::Component*, int> controls;
    Trigger showTrigger, hideTrigger;
    bool showRequested = false;
    bool hideRequested = false;
    bool shown;
};

} // namespace vj
