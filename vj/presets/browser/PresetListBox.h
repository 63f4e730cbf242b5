#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

class PluginPresetManagerComponent;
class PresetManager;

/** The preset list of the preset manager component. It takes dropped preset files (".vrp") into the
    shown bank, replacing the slot under the pointer in a bank of fixed size (one file at a time) or
    inserting them at the gap under the pointer otherwise, and moves a preset dragged within it. */
class PresetListBox : public juce::ListBox, public juce::FileDragAndDropTarget, public juce::DragAndDropTarget
{
public:
    PresetListBox(const juce::String& componentName, PluginPresetManagerComponent* owner);

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    void paintOverChildren(juce::Graphics& g) override;

    void setDropIndicatorRow(int row);
    int getDropIndicatorRow() const noexcept { return dropIndicatorRow; }
    int getDropRowAt(int x, int y);
    bool isInternalDragActive() const;
    /** True when the indicator marks a gap between rows rather than a row. */
    bool dropsBetweenRows() const { return isInternalDragActive() || !fixedSizeBanks; }

private:
    PluginPresetManagerComponent* const owner;
    PresetManager* const presets;
    const bool fixedSizeBanks;
    int dropIndicatorRow = -1;
};

} // namespace vj
