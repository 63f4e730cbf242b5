/*
 * Turns file drags and row drags over the bank list into imports and bank moves. While a drag
 * moves, the pointer position becomes a gap between rows, kept in `dropIndicatorRow` and painted
 * as a bar; -1 hides it. A drop computes the gap again at its own position, acts on it and then
 * hides the bar.
 */
#include "vj/presets/browser/BankListBox.h"

#include "vj/presets/browser/PluginPresetManagerComponent.h"

namespace vj
{

namespace
{
juce::Array<juce::File> asFiles(const juce::StringArray& paths)
{
    juce::Array<juce::File> files;
    for (const auto& path : paths)
        files.add(juce::File(path));
    return files;
}
} // namespace

BankListBox::BankListBox(const juce::String& componentName, PluginPresetManagerComponent* o)
    : juce::ListBox(componentName, nullptr), owner(o), presets(o->getUserPresets())
{
}

bool BankListBox::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (files.isEmpty())
        return false;
    // The first file's extension stands for all: two ".vrb" files are taken, a ".vrb" with a
    // ".vrp" is refused. `filesDropped` relies on this and looks at the first file only.
    const auto extension = juce::File(files[0]).getFileExtension().toLowerCase();
    if (extension != ".vrb" && extension != ".vrp")
        return false;
    for (const auto& file : files)
        if (!file.endsWithIgnoreCase(extension))
            return false;
    return true;
}

int BankListBox::getDropRowAt(int x, int y)
{
    const int rows = getModel() != nullptr ? getModel()->getNumRows() : 0;
    if (y < 0 || rows < 1)
        return 0;
    if (y >= getRowPosition(rows - 1, true).getBottom())
        return rows;
    const int row = getRowContainingPosition(x, y);
    if (row < 0)
        return -1;
    const auto bounds = getRowPosition(row, true);
    // A row's upper half, its middle included, means the gap before it: for row 2 from y 40 to 60,
    // y 50 gives 2 and y 51 gives 3.
    return bounds.getY() + bounds.getHeight() / 2 < y ? row + 1 : row;
}

void BankListBox::setDropIndicatorRow(int row)
{
    // Drag moves arrive often, so an unchanged gap is not repainted.
    if (row == dropIndicatorRow)
        return;
    dropIndicatorRow = row;
    repaint();
}

void BankListBox::fileDragMove(const juce::StringArray&, int x, int y)
{
    updateDropIndicator_(x, y);
}

void BankListBox::fileDragExit(const juce::StringArray&)
{
    setDropIndicatorRow(-1);
}

void BankListBox::filesDropped(const juce::StringArray& files, int x, int y)
{
    updateDropIndicator_(x, y);
    const int at = owner->bankIndexOfRow(dropIndicatorRow, presets != nullptr ? presets->getNumBanks() : 0);
    if (at >= 0 && !files.isEmpty())
    {
        if (juce::File(files[0]).getFileExtension().toLowerCase() == ".vrb")
            owner->importBankFilesAt(asFiles(files), at);
        else
            owner->importPresetFilesIntoNewBank(asFiles(files), at, "New bank");
    }
    setDropIndicatorRow(-1);
}

bool BankListBox::isInterestedInDragSource(const SourceDetails& details)
{
    // The drop reads the drag's description as a row number of this list, so drags from elsewhere
    // are refused.
    return details.sourceComponent.get() == this;
}

void BankListBox::itemDragMove(const SourceDetails& details)
{
    updateDropIndicator_(details.localPosition.x, details.localPosition.y);
}

void BankListBox::itemDragExit(const SourceDetails&)
{
    setDropIndicatorRow(-1);
}

void BankListBox::itemDropped(const SourceDetails& details)
{
    updateDropIndicator_(details.localPosition.x, details.localPosition.y);
    const int from = owner->bankIndexOfRow(details.description.isInt() ? (int)details.description : -1, -1);
    int to = owner->bankIndexOfRow(dropIndicatorRow, presets != nullptr ? presets->getNumBanks() : 0);
    if (from >= 0 && presets != nullptr)
    {
        // Taking the bank out shifts the later ones up by one: from 1 and to 4 give index 3, while
        // from 3 and to 1 stay at 1.
        if (from < to)
            --to;
        if (to >= 0)
            presets->moveBank(from, to);
    }
    setDropIndicatorRow(-1);
}

void BankListBox::paintOverChildren(juce::Graphics& g)
{
    juce::ListBox::paintOverChildren(g);
    if (dropIndicatorRow < 0)
        return;
    const int rows = getModel() != nullptr ? getModel()->getNumRows() : 0;
    // The gap after the last row has no row of its own, so the bar goes to that row's bottom edge;
    // an empty list shows it at the top.
    const int y = dropIndicatorRow < rows ? getRowPosition(dropIndicatorRow, true).getY()
                                          : (rows > 0 ? getRowPosition(rows - 1, true).getBottom() : 0);
    g.setColour(findColour(PluginPresetManagerComponent::dropIndicatorColourId, true));
    g.fillRect(0, y - 1, getWidth(), 3);
}

} // namespace vj
