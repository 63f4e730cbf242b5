#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** Where a widget, or the look-and-feel that draws it, accepts mouse clicks: the whole widget,
    a rectangle or a circle. In the default mode the decision goes to the widget's current
    look-and-feel when that look-and-feel is itself a SettableHitArea. */
class SettableHitArea
{
public:
    enum Mode
    {
        wholeArea = 0,
        askLookAndFeel = 1,
        rectangle = 2,
        circle = 3
    };

    virtual ~SettableHitArea() = default;

    void setHitRectangle(juce::Rectangle<int> area);
    void setHitCircle(juce::Point<float> centre, float radius);
    void setHitMode(int mode) { mode_ = mode & 0xff; }
    int getHitMode() const noexcept { return mode_; }

    /** Point in the local coordinates of the component this hit area belongs to. */
    bool hitTest(int x, int y) const;
    juce::Point<float> getHitCentre() const;

private:
    const juce::Component* owner_() const { return dynamic_cast<const juce::Component*>(this); }
    const SettableHitArea* lookAndFeelArea_() const;
    bool hitsShape_(int x, int y) const;

    int mode_ = askLookAndFeel;
    juce::Rectangle<int> rectangle_;
    juce::Point<float> centre_;
    float radiusSquared_ = 0.0f;
};

} // namespace vj
