/*
 * Turns a drag over the preset list into a row or gap number and, on the drop, into an import or a
 * move. Move events pass the pointer through getDropRowAt to setDropIndicatorRow, and
 * paintOverChildren draws what is stored there. The drop handlers compute the row again from the
 * drop position, map it to a preset index through owner, act, and reset the indicator to -1, which
 * means no mark.
 */
#include "vj/presets/browser/PresetListBox.h"

#include "vj/presets/browser/PluginPresetManagerComponent.h"

namespace vj
{

// The list dereferences o at once, so it must not be null. fixedSizeBanks reads presets, which is
// initialised first because it is declared first.
PresetListBox::PresetListBox(const juce::String& componentName, PluginPresetManagerComponent* o)
    : juce::ListBox(componentName, nullptr), owner(o), presets(o->getUserPresets()),
      fixedSizeBanks(presets != nullptr && presets->hasFixedBankSize())
{
}

bool PresetListBox::isInterestedInFileDrag(const juce::StringArray& files)
{
    // One file with another extension refuses the whole drag.
    if (files.isEmpty() || (fixedSizeBanks && files.size() != 1))
        return false;
    for (const auto& file : files)
        if (!file.endsWithIgnoreCase(".vrp"))
            return false;
    return true;
}

bool PresetListBox::isInternalDragActive() const
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(owner);
    return container != nullptr && container->isDragAndDropActive();
}

// In row mode the result is a row under the pointer or -1. In gap mode it runs from 0 to the row
// count, where n means before row n.
int PresetListBox::getDropRowAt(int x, int y)
{
    const int rows = getModel() != nullptr ? getModel()->getNumRows() : 0;
    if (!dropsBetweenRows())
    {
        const int row = getRowContainingPosition(x, y);
        return row >= 0 && row < rows ? row : -1;
    }
    if (y < 0 || rows <= 0)
        return 0;
    if (y >= getRowPosition(rows - 1, true).getBottom())
        return rows;
    const int row = juce::jlimit(0, rows - 1, getRowContainingPosition(x, y));
    const auto bounds = getRowPosition(row, true);
    // The upper half of a row picks the gap above it, the lower half the gap below. With row 1
    // spanning 20 to 40, y = 25 gives 1 and y = 35 gives 2.
    return bounds.getY() + bounds.getHeight() / 2 < y ? row + 1 : row;
}

void PresetListBox::setDropIndicatorRow(int row)
{
    if (row == dropIndicatorRow)
        return;
    dropIndicatorRow = row;
    repaint();
}

void PresetListBox::fileDragMove(const juce::StringArray&, int x, int y)
{
    setDropIndicatorRow(getDropRowAt(x, y));
}

void PresetListBox::fileDragExit(const juce::StringArray&)
{
    setDropIndicatorRow(-1);
}

void PresetListBox::filesDropped(const juce::StringArray& files, int x, int y)
{
    // The target is read from dropIndicatorRow below, so it must first be brought to the drop
    // position.
    setDropIndicatorRow(getDropRowAt(x, y));
    const int bank = owner->getShownBank();
    if (bank >= 0 && presets != nullptr && !(fixedSizeBanks && files.size() != 1))
    {
        const int target = owner->presetIndexOfRow(dropIndicatorRow, presets->getNumPresets(bank));
        if (target >= 0 && owner->isPresetEnabled(bank, target))
        {
            juce::Array<juce::File> chosen;
            for (const auto& path : files)
                chosen.add(juce::File(path));
            owner->importPresetFilesAt(chosen, target);
        }
    }
    setDropIndicatorRow(-1);
}

bool PresetListBox::isInterestedInDragSource(const SourceDetails& details)
{
    return details.sourceComponent.get() == this;
}

void PresetListBox::itemDragMove(const SourceDetails& details)
{
    setDropIndicatorRow(getDropRowAt(details.localPosition.x, details.localPosition.y));
}

void PresetListBox::itemDragExit(const SourceDetails&)
{
    setDropIndicatorRow(-1);
}

void PresetListBox::itemDropped(const SourceDetails& details)
{
    const int from = owner->presetIndexOfRow(details.description.isInt() ? (int)details.description : -1, -1);
    const int bank = owner->getShownBank();
    setDropIndicatorRow(getDropRowAt(details.localPosition.x, details.localPosition.y));
    const int rows = getModel() != nullptr ? getModel()->getNumRows() : 0;
    // One past the preset of the last row, or the bank's count when the list has no rows.
    const int end = rows > 0 ? owner->presetIndexOfRow(rows - 1, -1) + 1
                             : (presets != nullptr ? presets->getNumPresets(bank) : 0);
    const int to = owner->presetIndexOfRow(dropIndicatorRow, end);
    if (from >= 0 && to >= 0 && presets != nullptr)
        presets->movePreset(bank, from, from < to ? to - 1 : to);
    setDropIndicatorRow(-1);
}

void PresetListBox::paintOverChildren(juce::Graphics& g)
{
    juce::ListBox::paintOverChildren(g);
    if (dropIndicatorRow < 0)
        return;
    g.setColour(findColour(PluginPresetManagerComponent::dropIndicatorColourId, true));
    const int rows = getModel() != nullptr ? getModel()->getNumRows() : 0;
    if (dropsBetweenRows())
    {
        // The gap after the last row has no row of its own, so its line sits at the last row's
        // bottom edge, or at the top of an empty list.
        const int y = dropIndicatorRow < rows ? getRowPosition(dropIndicatorRow, true).getY()
                                              : (rows > 0 ? getRowPosition(rows - 1, true).getBottom() : 0);
        g.fillRect(0, y - 1, getWidth(), 3);
    }
    else
    {
        g.drawRect(getRowPosition(dropIndicatorRow, true), 1);
    }
}

} // namespace vj
