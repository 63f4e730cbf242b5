#pragma once

#include "vj/gui/ParameterSliderCarer.h"
#include "vj/gui/ParameterSyncSwitchCarer.h"

#include <vector>

namespace vj
{

/** Couples the sliders of several slider carers: dragging one moves the others by the link mode,
    while a link switch parameter is on or while chosen modifier keys are held (pressing or
    releasing them during a drag links or unlinks at the next value). The dragged slider's carer
    records the undo step; the linker opens and closes the other parameters' gestures. Destroy it
    before the carers it holds. */
class CaredSlidersLinker : private juce::Slider::Listener, private juce::Button::Listener
{
public:
    enum LinkMode
    {
        sameValue = 0,
        invertedValue = 1,
        sameOffset = 2,
        invertedOffset = 3
    };

    CaredSlidersLinker(PluginCore* core, const ParameterRef& linkSwitch);
    ~CaredSlidersLinker() override;

    void addSlider(ParameterSliderCarer* carer);
    void addSyncSwitch(ParameterSyncSwitchCarer* carer);

    void setLinkSwitch(PluginCore* core, const ParameterRef& linkSwitch);
    void setLinkModifiers(juce::ModifierKeys modifiers);
    void setLinkMode(int mode) { linkMode = mode; }
    void setSyncPropagation(bool shouldPropagate) { syncPropagation = shouldPropagate; }

    bool isLinkActive() const;
    bool isLinkedDragRunning() const noexcept { return dragIndex >= 0; }

private:
    struct Entry
    {
        ParameterSliderCarer* carer;
        float startValue;
    };

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;

    void startLinkedDrag_(juce::Slider* slider);
    void endLinkedDrag_();
    void setSyncedForAll_(bool synced);
    float linkedValue_(const Entry& entry, float value, float offset) const;
    static void setNormalised_(const Entry& entry, float value);

    PluginCore* switchCore = nullptr;
    ParameterRef linkSwitch;
    int linkModifiers = 0;
    std::vector<Entry> entries;
    int linkMode = sameValue;
    bool syncPropagation = false;
    std::vector<ParameterSyncSwitchCarer*> syncSwitches;
    int dragIndex = -1;
};

} // namespace vj
