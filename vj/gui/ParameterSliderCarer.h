#pragma once

#include "vj/gui/SingleParameterWidgetCarer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vj
{

/** Binds a slider to one parameter's normalised value. The slider's step follows the parameter's
    kind; a mouse drag is one gesture and, when it changed the value, one undo step. A burst of wheel
   movements is one gesture too: it stays open while the wheel moves and closes, with its undo step, 1500 ms
   after the last movement, or earlier when the mouse leaves or presses the slider. A change the slider makes
    outside any drag (a double-click reset, its text box) is an edit of its own. */
class ParameterSliderCarer : public SingleParameterWidgetCarer,
                             private juce::Slider::Listener,
                             private juce::MouseListener,
                             private juce::Timer
{
public:
    static constexpr int wheelEditTimeoutMs = 1500;

    using ToParameter = std::function<float(double)>;
    using ToSlider = std::function<double(float)>;

    ParameterSliderCarer(PluginCore& core, const ParameterRef& parameter, juce::Slider& slider);
    ~ParameterSliderCarer() override;

    void updateWidget() override;
    void parameterSyncChanged(PluginCore& core, const ParameterRef& changed, void* context) override;
    void parameterRefChanged() override;

    /** Sets the slider's interval from the parameter's kind and, on a ProSlider, its default. */
    void updateRange();

    /** Mappings between slider position and normalised value; either may be empty (identity). */
    void setValueMappings(ToParameter toParameter, ToSlider toSlider);

    void setInverted(bool shouldBeInverted);
    bool isInverted() const noexcept { return inverted; }

    juce::Slider& getSlider() const noexcept { return slider; }

    /** Closes a pending wheel edit: ends its gesture and records its undo step. */
    void finishWheelEdit();
    bool isWheelEditPending() const noexcept { return wheelEditPending; }

private:
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override;
    void sliderDragEnded(juce::Slider*) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback() override;

    double stepInterval_(double minimum, double maximum) const;

    juce::Slider& slider;
    bool inverted = false;
    bool wheelEditPending = false;
    bool mouseDragging = false;
    ToParameter toParameter;
    ToSlider toSlider;
};

} // namespace vj
