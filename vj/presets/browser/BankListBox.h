#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

class PluginPresetManagerComponent;
class PresetManager;

/** The bank list of the preset manager component. It takes dropped bank files (".vrb", imported
    at the drop position in their order) and preset files (".vrp", gathered into a new bank), and
    moves a bank dragged within it; a bar marks where a drop lands. */
class BankListBox : public juce::ListBox, public juce::FileDragAndDropTarget, public juce::DragAndDropTarget
{
public:
    BankListBox(const juce::String& componentName, PluginPresetManagerComponent* owner);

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
    /** The gap before row r (r = row count: after the last row) that a drop at (x, y) lands in. */
    int getDropRowAt(int x, int y);

private:
    void updateDropIndicator_(int x, int y) { setDropIndicatorRow(getDropRowAt(x, y)); }

    PluginPresetManagerComponent* const owner;
    PresetManager* const presets;
    int dropIndicatorRow = -1;
};

} // namespace vj
