#pragma once

#include "vj/gui/box/SettableHitArea.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace vj
{

/** The framework's knob or slider. The cursor hides while a drag runs (and can come back where the
    drag began); a modifier-click returns to the default value; another modifier makes dragging ten
    times finer; values can snap to targets inside given ranges unless a third modifier is held while
    dragging; the direction can be inverted; a right-button drag inside a drag-and-drop container
    starts a drag carrying a text; clicks are limited to the settable hit area. */
class ProSlider : public juce::Slider, public SettableHitArea
{
public:
    struct SnapRange
    {
        double target = 0.0;
        bool lowIncluded = true;
        double low = 0.0;
        bool highIncluded = true;
        double high = 0.0;

        bool contains(double x) const
        {
            return (low < x && x < high) || (lowIncluded && x == low) || (highIncluded && x == high);
        }
    };

    struct Options
    {
        double minimum = 0.0;
        double maximum = 1.0;
        double interval = 0.0;
        juce::Slider::SliderStyle style = juce::Slider::RotaryVerticalDrag;
        juce::Slider::IncDecButtonMode incDecButtonMode = juce::Slider::incDecButtonsNotDraggable;
        bool hideMouseWhileDragging = true;
        bool restoreMousePositionAfterDrag = false;
        bool snapsToMousePosition = false;
        bool inverted = false;
        int resetClickModifiers = juce::ModifierKeys::ctrlModifier;
        int noSnapModifiers = juce::ModifierKeys::altModifier;
        int fineDragModifiers = juce::ModifierKeys::shiftModifier;
        int dragSensitivity = 0;
        juce::Slider::TextEntryBoxPosition textBoxPosition = juce::Slider::NoTextBox;
        bool textBoxReadOnly = true;
        int textBoxWidth = 0;
        int textBoxHeight = 0;
        juce::LookAndFeel* lookAndFeel = nullptr;
        std::map<int, juce::Colour> colours;
        juce::NamedValueSet properties;
    };

    explicit ProSlider(const juce::String& name);
    ProSlider(const juce::String& name, const Options& options);

    void addSnapRange(double target, double low, double high);
    void addSnapRangeAround(double centre, double width);
    void clearSnapRanges() { snapRanges.clear(); }

    void setNoSnapModifiers(juce::ModifierKeys modifiers);
    void setResetClickModifiers(juce::ModifierKeys modifiers);
    void setFineDragModifiers(juce::ModifierKeys modifiers);

    void setDefaultValue(double value);
    void clearDefaultValue() { hasDefault = false; }
    bool hasDefaultValue() const noexcept { return hasDefault; }
    double getDefaultValue() const noexcept { return defaultValue; }
    void setResetOnDoubleClick(bool shouldReset) { resetOnDoubleClick = shouldReset; }

    void setBaseDragSensitivity(int pixelsForFullRange) { baseDragSensitivity = pixelsForFullRange; }
    int getBaseDragSensitivity() const noexcept { return baseDragSensitivity; }

    void setHideMouseWhileDragging(bool shouldHide) { hideMouseWhileDragging = shouldHide; }
    /** Hides the cursor while dragging (or not) and never moves it back afterwards. */
    void setHideMouseNoRestore(bool shouldHide);
    void setRestoreMousePositionAfterDrag(bool shouldRestore)
    {
        restoreMousePositionAfterDrag = shouldRestore;
    }

    void setInverted(bool shouldBeInverted);
    bool isInverted() const noexcept { return inverted; }

    /** An empty description carries the slider's component name. */
    void setDragSource(bool enabled, const juce::String& description, const juce::Image& image);

    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void startedDragging() override;
    void stoppedDragging() override;
    double proportionOfLengthToValue(double proportion) override;
    double valueToProportionOfLength(double value) override;
    double snapValue(double attemptedValue, DragMode dragMode) override;

private:
    static int withoutMouseButtons_(int flags)
    {
        return flags & ~juce::ModifierKeys::allMouseButtonModifiers;
    }
    static juce::MouseInputSource* mainMouseSource_();
    int sensitivityFor_(int modifierFlags) const;
    bool measuresTravelFromPress_() const;

    juce::Array<SnapRange> snapRanges;
    bool snapSuppressed = false;
    int noSnapModifiers = 0;
    double defaultValue = 0.0;
    bool hasDefault = false;
    bool resetOnDoubleClick = false;
    int resetClickModifiers = 0;
    int fineDragModifiers = 0;
    int baseDragSensitivity = 0;
    bool hideMouseWhileDragging = false;
    bool restoreMousePositionAfterDrag = false;
    juce::Point<float> dragStartPosition;
    juce::Point<float> dragOffset; // travel taken out of the drag when its speed changed
    juce::Point<float> lastDragTravel;
    bool inverted = false;
    bool dragSourceEnabled = false;
    juce::String dragDescription;
    juce::Image dragImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProSlider)
};

std::unique_ptr<ProSlider> makeProSlider(const juce::String& name, const ProSlider::Options& options);

/** A 0..1 slider with numberOfSteps steps (continuous below 2), ctrl-click reset and alt to stop
    snapping; the listener is added when given. */
std::unique_ptr<ProSlider> createProSlider(const juce::String& name, juce::Slider::Listener* listener,
                                           juce::Slider::SliderStyle style, bool hideMouse, int numberOfSteps,
                                           int sensitivity);

} // namespace vj
