/*
 * Runs a two-list preset browser in which the chosen bank decides which presets the second list
 * shows. One delegate serves both lists and tells them apart by comparing the address of the proxy
 * that calls it. Two row tables translate visible rows into bank and preset indices, and another
 * vector remembers the chosen preset index for each bank. Choosing a bank row stores the shown
 * bank and rebuilds the preset rows, so the bank has to be selected before a preset is looked up.
 * Manager notifications first correct the remembered indices, then refresh the lists. The
 * selection is kept in the core's transient properties between instances.
 */
#include "vj/presets/browser/PluginPresetManagerComponent.h"

#include "vj/core/PluginResources.h"
#include "vj/presets/browser/BankListBox.h"
#include "vj/presets/browser/PresetListBox.h"

#include <algorithm>

namespace vj
{

namespace
{
// Key for the index of the last selected bank. It holds a bank index, not a row, so hidden banks
// do not shift its meaning.
const juce::Identifier kLastSelectedBank{"lastSelectedBank"};
// Key for an array of preset ids, one for each bank with a remembered preset.
const juce::Identifier kPresetsSelectedInBanks{"presetsSelectedInBanks"};

// Inverse of the row tables: finds the row that shows a given bank or preset index. With rows {0,
// 2, 5}, index 5 gives row 2, while index 3 is hidden and gives -1.
int rowOf(const std::vector<int>& rows, int index)
{
    const auto found = std::find(rows.begin(), rows.end(), index);
    return found != rows.end() ? (int)(found - rows.begin()) : -1;
}
} // namespace

PluginPresetManagerComponent::PluginPresetManagerComponent(const juce::String& componentName, PluginCore& c)
    : ComponentContainer(componentName), core(c)
{
    // Both manager pointers are set only when the resources instance exists, so the code below
    // tests userPresets before it registers or queries.
    if (auto* resources = PluginResources::getInstance())
    {
        userPresets = resources->getPresetManager();
        factoryPresets = resources->getFactoryPresetManager();
    }

    // Painting reaches the selected variant by adding 0x20 to the plain row id, and the lit flag
    // by adding 1 to the "off" id. The id constants have to keep that spacing for these defaults
    // to be found.
    const std::pair<int, juce::uint32> colours[] = {{rowBackgroundColourId, 0x00000000},
                                                    {rowTextColourId, 0xff000000},
                                                    {rowNumberColourId, 0xff000000},
                                                    {selectedRowBackgroundColourId, 0xff0000ff},
                                                    {selectedRowTextColourId, 0xffffffff},
                                                    {selectedRowNumberColourId, 0xffffffff},
                                                    {presetFlagOffColourId, 0x66808080},
                                                    {presetFlagOnColourId, 0xffffa500},
                                                    {PresetDirtyIndicator::indicatorColourId, 0xff000000},
                                                    {dropIndicatorColourId, 0xffffff00}};
    // The colours are set on this component, not on the lists. The row painters ask a list box
    // with parent lookup turned on, which is how they arrive at these values.
    for (const auto& [id, argb] : colours)
        setColour(id, juce::Colour(argb));

    bankModel.setDelegate(this);
    presetModel.setDelegate(this);

    loadedPresetLabel = new juce::Label("loadedPresetLabel", "Last Loaded Preset");
    loadedPresetLabel->setTooltip("This is the name of the latest loaded preset");
    loadedPresetLabel->setJustificationType(juce::Justification::centred);
    loadedPresetLabel->setInterceptsMouseClicks(true, false);
    addComponent(loadedPresetLabel, true);

    presetDirtyIndicator = new PresetDirtyIndicator("presetDirtyIndicator");
    presetDirtyIndicator->setTooltip(
        "Indicates whether the current preset has been changed since its latest save");
    // The starting visibility comes from the core's dirty state; later changes go through
    // setDirtyIndicatorVisible.
    addComponent(presetDirtyIndicator, core.isStateDirty());

    bankListBox = new BankListBox("bankListBox", this);
    bankListBox->setModel(&bankModel);
    addComponent(bankListBox, true);

    bankAddButton = new juce::TextButton("bankAddButton");
    bankAddButton->setButtonText("+");
    bankAddButton->setTooltip("Create a new empty bank");
    addComponent(bankAddButton, true);

    bankRemoveButton =
        new juce::DrawableButton("bankRemoveButton", juce::DrawableButton::ImageOnButtonBackground);
    bankRemoveButton->setTooltip("Delete the highlighted bank");
    addComponent(bankRemoveButton, true);

    presetListBox = new PresetListBox("presetListBox", this);
    presetListBox->setModel(&presetModel);
    addComponent(presetListBox, true);

    auto textButton = [this](const char* name, const char* text, const char* tooltip)
    {
        auto* button = new juce::TextButton(name);
        button->setButtonText(text);
        button->setTooltip(tooltip);
        addComponent(button, true);
        return button;
    };
    presetLoadButton = textButton("presetLoadButton", "LOAD", "Load the highlighted preset");
    presetSaveButton =
        textButton("presetSaveButton", "SAVE", "Save the current state in the highlighted slot");
    // A manager with a fixed bank size gets no ADD button. The pointer then stays null, which is
    // why the listener loop and layoutChildren both test it.
    if (userPresets != nullptr && !userPresets->hasFixedBankSize())
        presetAddButton =
            textButton("presetAddButton", "ADD", "Store the current state in a new preset at the end");
    presetClearButton =
        new juce::DrawableButton("presetClearButton", juce::DrawableButton::ImageOnButtonBackground);
    presetClearButton->setTooltip("Clear the content of the highlighted preset");
    addComponent(presetClearButton, true);

    for (auto* button :
         std::initializer_list<juce::Button*>{bankAddButton, bankRemoveButton, presetLoadButton,
                                              presetSaveButton, presetAddButton, presetClearButton})
        if (button != nullptr)
            button->addListener(this);

    // Registration waits until all child components exist, because the notification handlers use
    // both list boxes without a null test.
    if (userPresets != nullptr)
        userPresets->addListener(this);
    bankModel.setEnabled(true);
    presetModel.setEnabled(true);
    // restoreSelection looks banks up in bankRows, so the table has to be filled first.
    refreshBankList();
    restoreSelection();
}

PluginPresetManagerComponent::~PluginPresetManagerComponent()
{
    // Must come first: it reads the selected row from the bank list and the remembered presets,
    // which the steps below start to take apart.
    saveSelection();
    bankModel.setEnabled(false);
    presetModel.setEnabled(false);
    if (userPresets != nullptr)
        userPresets->removeListener(this);
    // A ListBox keeps a raw pointer to its model, and both models are members of this object.
    // Detaching them here keeps a list box from calling a model that has already been destroyed.
    bankListBox->setModel(nullptr);
    presetListBox->setModel(nullptr);
}

//==============================================================================
// Rows and selection

int PluginPresetManagerComponent::bankIndexOfRow(int row, int fallback) const
{
    // A negative row means "nothing selected" and gives -1 whatever the fallback; the fallback
    // applies only past the last row. With bankRows {0, 2, 5}, row 1 gives bank 2 and row 3 gives
    // the fallback.
    if (row < 0)
        return -1;
    return row < (int)bankRows.size() ? bankRows[(size_t)row] : fallback;
}

int PluginPresetManagerComponent::presetIndexOfRow(int row, int fallback) const
{
    if (row < 0)
        return -1;
    return row < (int)presetRows.size() ? presetRows[(size_t)row] : fallback;
}

void PluginPresetManagerComponent::refreshBankList()
{
    // Rebuilds the visible rows, then selects the shown bank again by index, since its row may
    // have changed.
    bankRows.clear();
    const int banks = userPresets != nullptr ? userPresets->getNumBanks() : 0;
    for (int b = 0; b < banks; ++b)
        if (isBankVisible(b))
            bankRows.push_back(b);

    // Read before deselecting, because clearing a selection makes the list box report row -1, and
    // selectedRowsChanged would turn that into shown bank -1.
    const int shown = getShownBank();
    // selectRow does nothing for a row that is already selected. Clearing the selection first
    // ensures that the later selectRow reports a change.
    bankListBox->deselectAllRows();
    bankListBox->updateContent();
    if (const int row = rowOf(bankRows, shown); row >= 0)
        bankListBox->selectRow(row);
    else
        bankListBox->deselectAllRows();
    // Called even when no selection change was reported, so that the preset rows still match the
    // shown bank.
    refreshPresetList();
}

// Rebuilds the preset rows for the shown bank and brings back the preset remembered for it. With
// no bank shown, slots is 0 and the list ends up empty.
void PluginPresetManagerComponent::refreshPresetList()
{
    const int bank = getShownBank();
    presetRows.clear();
    const int slots = bank >= 0 && userPresets != nullptr ? userPresets->getNumPresets(bank) : 0;
    for (int p = 0; p < slots; ++p)
        if (isPresetVisible(bank, p))
            presetRows.push_back(p);

    // The list box checks selectRow against the row count it last fetched, so it has to take in
    // the new count before a row is selected.
    presetListBox->updateContent();
    // The memory may be shorter than the number of banks, as it grows on demand; a bank without an
    // entry counts as having nothing remembered.
    const int remembered =
        bank >= 0 && bank < (int)selectedPresetInBank.size() ? selectedPresetInBank[(size_t)bank] : -1;
    if (const int row = remembered >= 0 ? rowOf(presetRows, remembered) : -1; row >= 0)
    {
        presetListBox->selectRow(row);
    }
    else
    {
        // Also reached when the remembered preset is hidden. The memory keeps its index, because
        // selectedRowsChanged ignores row -1 for presets, so the preset is selected again once it
        // becomes visible.
        presetListBox->deselectAllRows();
        // Before the first layout the list has no height, and there is nothing to scroll.
        if (presetListBox->getHeight() > 0)
            presetListBox->scrollToEnsureRowIsOnscreen(0);
    }
    presetListBox->repaint();
}

// Finds the preset by its numeric id, given as text, and selects its bank and then its slot. An
// empty or unknown id leaves the selection as it was.
void PluginPresetManagerComponent::selectPresetById(const juce::String& presetId)
{
    int bank = -1, preset = -1;
    if (presetId.isEmpty() || userPresets == nullptr ||
        !userPresets->findPresetById(presetId.getLargeIntValue(), bank, preset))
        return;
    const int bankRow = rowOf(bankRows, bank);
    if (bankRow < 0)
    {
        bankListBox->deselectAllRows();
        return;
    }
    // Selecting the bank row runs selectedRowsChanged, which refills presetRows for that bank. The
    // preset row can only be looked up after this.
    bankListBox->selectRow(bankRow);
    bankListBox->scrollToEnsureRowIsOnscreen(bankRow);
    if (const int presetRow = rowOf(presetRows, preset); presetRow >= 0)
    {
        presetListBox->selectRow(presetRow);
        presetListBox->scrollToEnsureRowIsOnscreen(presetRow);
    }
    else
    {
        presetListBox->deselectAllRows();
        // A hidden preset has no row to select, so its index goes straight into the memory, where
        // refreshPresetList finds it once the preset is visible.
        if (bank >= (int)selectedPresetInBank.size())
            selectedPresetInBank.resize((size_t)bank + 1, -1);
        selectedPresetInBank[(size_t)bank] = preset;
    }
}

void PluginPresetManagerComponent::selectSourcePreset()
{
    if (userPresets == nullptr)
        return;
    if (const auto source = core.findSourcePreset(*userPresets))
        selectPresetById(juce::String(userPresets->getPresetId(source->first, source->second)));
}

void PluginPresetManagerComponent::selectBankAndPreset_(int bank, int preset)
{
    // The bank goes first, because selecting it rebuilds presetRows, which the preset lookup below
    // depends on.
    if (const int bankRow = rowOf(bankRows, bank); bankRow >= 0)
        bankListBox->selectRow(bankRow);
    if (const int presetRow = rowOf(presetRows, preset); presetRow >= 0)
        presetListBox->selectRow(presetRow);
}

void PluginPresetManagerComponent::setLoadedPresetName(const juce::String& name)
{
    loadedPresetLabel->setText(name, juce::dontSendNotification);
}

void PluginPresetManagerComponent::setDirtyIndicatorVisible(bool visible)
{
    presetDirtyIndicator->setVisible(visible);
}

void PluginPresetManagerComponent::setShowPresetFlags()
{
    showPresetFlags = false;
    refreshBankList();
}

void PluginPresetManagerComponent::setLoadsEmptyPresets(bool loads)
{
    loadsEmptyPresets = loads;
    refreshBankList();
}

void PluginPresetManagerComponent::saveSelection()
{
    if (userPresets == nullptr)
        return;
    // Presets are stored by id rather than by index, so they can be found again after banks or
    // slots have moved. With {3, -1, 0} the array holds the id of bank 2 slot 0, then that of bank
    // 0 slot 3; bank 1 is left out.
    juce::Array<juce::var> ids;
    for (int b = (int)selectedPresetInBank.size(); --b >= 0;)
        if (selectedPresetInBank[(size_t)b] >= 0)
            ids.add(userPresets->getPresetId(b, selectedPresetInBank[(size_t)b]));

    auto& properties = core.getTransientProperties();
    properties.set(kPresetsSelectedInBanks, ids);
    if (const int row = bankListBox->getSelectedRow(); row >= 0)
        properties.set(kLastSelectedBank, bankIndexOfRow(row, -1));
    else
        properties.remove(kLastSelectedBank);
}

// Fills the per-bank memory before it selects a bank, since that selection triggers
// refreshPresetList, which reads the memory. The bank comes from the stored index if there is one,
// else from the preset the current state came from, else from the first row.
void PluginPresetManagerComponent::restoreSelection()
{
    const int banks = userPresets != nullptr ? userPresets->getNumBanks() : 0;
    selectedPresetInBank.assign((size_t)banks, -1);

    auto& properties = core.getTransientProperties();
    if (const auto* ids = properties.getVarPointer(kPresetsSelectedInBanks); ids != nullptr && ids->isArray())
    {
        for (int i = ids->size(); --i >= 0;)
        {
            int bank = -1, preset = -1;
            // The id lookup supplies both bank and slot, so the order of the stored ids does not
            // matter. An id that is no longer found is skipped.
            if (userPresets->findPresetById((juce::int64)(*ids)[i], bank, preset) && bank >= 0)
            {
                if (bank >= (int)selectedPresetInBank.size())
                    selectedPresetInBank.resize((size_t)bank + 1, -1);
                selectedPresetInBank[(size_t)bank] = preset;
            }
        }
    }

    if (const auto* last = properties.getVarPointer(kLastSelectedBank))
    {
        // Copied out before any row is selected, because selectRow leads to selectedRowsChanged,
        // which writes this same property.
        const int bank = (int)*last;
        if (bank < banks)
        {
            if (const int row = rowOf(bankRows, bank); row >= 0)
                bankListBox->selectRow(row);
        }
    }
    else if (userPresets != nullptr && core.findSourcePreset(*userPresets))
    {
        selectSourcePreset();
    }
    else
    {
        bankListBox->selectRow(0);
    }
    if (const auto* setup = core.getSetup())
        setLoadedPresetName(setup->getSourcePresetName());
}

//==============================================================================
// Layout and buttons

void PluginPresetManagerComponent::resized()
{
    if (!getLocalBounds().isEmpty())
        layoutChildren();
}

// Splits the height into a bank half and a preset half, with one 20 pixel button strip under each
// list. At 200 by 400, the bank list covers y 20 to 180, its buttons 180 to 200, the preset list
// 203 to 380 and the lower strip 380 to 400.
void PluginPresetManagerComponent::layoutChildren()
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = h / 2;
    loadedPresetLabel->setBounds(0, 0, w - 10, 20);
    presetDirtyIndicator->setBounds(w - 10, 5, 10, 10);
    bankListBox->setBounds(0, 20, w, c - 40);
    bankAddButton->setBounds(0, c - 20, w / 2, 20);
    bankRemoveButton->setBounds(w / 2, c - 20, w / 2, 20);
    presetListBox->setBounds(0, c + 3, w, h - c - 23);

    auto strip = juce::Rectangle<int>(presetListBox->getX(), presetListBox->getBottom(),
                                      presetListBox->getWidth(), 20);
    // The strip is consumed from the right, so the order of these calls sets the order on screen:
    // LOAD, SAVE, ADD, clear. At width 200, clear takes 20 and the other three get 60 each, or 90
    // each for two without ADD. LOAD takes whatever is left, including any rounding remainder.
    presetClearButton->setBounds(strip.removeFromRight(juce::jmin(20, strip.getWidth())));
    const int rest = strip.getWidth();
    const int share = presetAddButton != nullptr ? rest / 3 : rest / 2;
    if (presetAddButton != nullptr)
        presetAddButton->setBounds(strip.removeFromRight(juce::jmin(share, strip.getWidth())));
    presetSaveButton->setBounds(strip.removeFromRight(juce::jmin(share, strip.getWidth())));
    presetLoadButton->setBounds(strip);
}

void PluginPresetManagerComponent::buttonClicked(juce::Button* button)
{
    const int bank = getShownBank();
    const int preset = presetIndexOfRow(presetListBox->getSelectedRow(), -1);
    // Load, save and clear need an enabled slot in a shown bank; ADD needs only the bank.
    const bool slotChosen = bank >= 0 && preset >= 0 && isPresetEnabled(bank, preset);

    if (button == bankAddButton)
        createEmptyBank(-1);
    else if (button == bankRemoveButton)
    {
        if (const int selected = bankIndexOfRow(bankListBox->getSelectedRow(), -1); selected >= 0)
            deleteBankWithConfirmation(selected);
    }
    else if (button == presetLoadButton && slotChosen)
        loadPresetWithConfirmation(bank, preset);
    else if (button == presetSaveButton && slotChosen)
        saveCurrentStateInto(bank, preset);
    else if (button == presetClearButton && slotChosen)
        removePreset(bank, preset);
    else if (button == presetAddButton && bank >= 0)
        addPresetFromCurrentState(bank, userPresets->getNumPresets(bank));
}

//==============================================================================
// Manager notifications

void PluginPresetManagerComponent::databaseOpened()
{
    refreshBankList();
    restoreSelection();
    bankListBox->repaint();
    presetListBox->repaint();
}

void PluginPresetManagerComponent::databaseClosed()
{
    // Saved before the memory is cleared, since saveSelection builds its id list from that memory.
    saveSelection();
    selectedPresetInBank.clear();
    refreshBankList();
    bankListBox->repaint();
    presetListBox->repaint();
}

void PluginPresetManagerComponent::bankInserted(int bank)
{
    // Opens an entry for the new bank so that later banks keep their own remembered preset: {4, 1}
    // with an insert at 1 becomes {4, -1, 1}. The index is limited to the vector's size, so a bank
    // beyond its end is appended. This must precede the refresh, which reads the vector.
    selectedPresetInBank.insert(
        selectedPresetInBank.begin() + juce::jlimit(0, (int)selectedPresetInBank.size(), bank), -1);
    refreshBankList();
    bankListBox->repaint();
    if (const int row = rowOf(bankRows, bank); row >= 0)
        bankListBox->selectRow(row);
    else
        bankListBox->deselectAllRows();
    // If the new bank took the index that was already shown, its row is already selected and
    // selectRow reports nothing, so the presets are refreshed here.
    if (bank == getShownBank())
        refreshPresetList();
}

void PluginPresetManagerComponent::bankDeleted(int bank)
{
    // Closes the gap so that later banks keep their own entries: {4, -1, 1} without bank 1 becomes
    // {4, 1}.
    if (bank >= 0 && bank < (int)selectedPresetInBank.size())
        selectedPresetInBank.erase(selectedPresetInBank.begin() + bank);
    refreshBankList();
    bankListBox->repaint();
    if (bank == getShownBank())
        refreshPresetList();
}

void PluginPresetManagerComponent::bankChanged(int bank)
{
    if (const int row = rowOf(bankRows, bank); row >= 0)
        bankListBox->repaintRow(row);
    if (bank == getShownBank())
    {
        refreshBankList();
        presetListBox->repaint();
    }
}

void PluginPresetManagerComponent::bankMoved(int from, int to)
{
    // Taken before refreshBankList, which can change the shown bank; the last step needs to know
    // whether the moved bank was the one on show.
    const int shown = getShownBank();
    if (from != to && from >= 0 && from < (int)selectedPresetInBank.size())
    {
        const int remembered = selectedPresetInBank[(size_t)from];
        selectedPresetInBank.erase(selectedPresetInBank.begin() + from);
        // The target index counts positions after the removal. Moving bank 0 to 2 in {4, -1, 1}
        // first leaves {-1, 1}, then gives {-1, 1, 4}.
        const int target = juce::jlimit(0, (int)selectedPresetInBank.size(), to);
        selectedPresetInBank.insert(selectedPresetInBank.begin() + target, remembered);
    }
    refreshBankList();
    bankListBox->repaint();
    if (from == shown)
    {
        if (const int row = rowOf(bankRows, to); row >= 0)
            bankListBox->selectRow(row);
        else
            bankListBox->deselectAllRows();
    }
}

void PluginPresetManagerComponent::presetInserted(int bank, int preset)
{
    if (bank != getShownBank())
        return;
    if (bank >= (int)selectedPresetInBank.size())
        selectedPresetInBank.resize((size_t)bank + 1, -1);
    // Makes the new slot the remembered one, so the refresh selects it. The limit is the last
    // slot, or -1 in a bank without slots: with 8 slots, index 8 becomes 7.
    selectedPresetInBank[(size_t)bank] = juce::jlimit(-1, userPresets->getNumPresets(bank) - 1, preset);
    refreshPresetList();
}

void PluginPresetManagerComponent::presetDeleted(int bank, int)
{
    if (bank != getShownBank())
        return;
    // The remembered index stays put unless it now lies past the end. If slot 7 of 8 was
    // remembered and 7 slots remain, it becomes 6; an emptied bank gives -1.
    if (bank < (int)selectedPresetInBank.size())
        selectedPresetInBank[(size_t)bank] =
            juce::jlimit(-1, userPresets->getNumPresets(bank) - 1, selectedPresetInBank[(size_t)bank]);
    refreshPresetList();
}

void PluginPresetManagerComponent::presetChanged(int bank, int preset)
{
    if (bank == getShownBank())
        if (const int row = rowOf(presetRows, preset); row >= 0)
            presetListBox->repaintRow(row);
}

void PluginPresetManagerComponent::presetMoved(int bank, int from, int to)
{
    // The memory holds slot indices, so the remembered preset is followed to its new index before
    // the refresh selects it.
    if (bank == getShownBank() && bank < (int)selectedPresetInBank.size() &&
        selectedPresetInBank[(size_t)bank] == from)
    {
        selectedPresetInBank[(size_t)bank] = to;
        refreshPresetList();
    }
}

//==============================================================================
// Lists

int PluginPresetManagerComponent::getNumRows(ListBoxModelProxy& proxy)
{
    // Counts come from the row tables, so hidden entries are not included. The tables must
    // therefore be rebuilt before updateContent asks for the count.
    if (&proxy == &bankModel)
        return (int)bankRows.size();
    if (&proxy == &presetModel)
        return (int)presetRows.size();
    return 0;
}

void PluginPresetManagerComponent::paintListBoxItem(ListBoxModelProxy& proxy, int row, juce::Graphics& g,
                                                    int width, int height, bool selected)
{
    if (&proxy == &bankModel)
    {
        const int bank = bankIndexOfRow(row, -1);
        paintBankRow(g, bank, width, height, selected, isBankEnabled(bank), row);
    }
    else if (&proxy == &presetModel && getShownBank() >= 0)
    {
        const int preset = presetIndexOfRow(row, -1);
        paintPresetRow(g, getShownBank(), preset, width, height, selected,
                       isPresetEnabled(getShownBank(), preset));
    }
}

void PluginPresetManagerComponent::paintBankRow(juce::Graphics& g, int bank, int width, int height,
                                                bool selected, bool, int)
{
    const int s = selected ? 0x20 : 0;
    g.setColour(bankListBox->findColour(rowBackgroundColourId + s, true));
    g.fillRect(0, 0, width, height);
    g.setColour(bankListBox->findColour(rowNumberColourId + s, true));
    // The number is the bank index plus one, not the row, so hidden banks leave gaps: rows {0, 2}
    // are labelled "1." and "3.".
    g.drawText(juce::String(bank + 1) + ".", 0, 0, 30, height, juce::Justification::centredRight, false);
    g.setColour(bankListBox->findColour(rowTextColourId + s, true));
    g.drawText(userPresets->getBankName(bank), 35, 0, width - 35, height, juce::Justification::centredLeft,
               false);
}

void PluginPresetManagerComponent::paintPresetRow(juce::Graphics& g, int bank, int preset, int width,
                                                  int height, bool selected, bool)
{
    const int s = selected ? 0x20 : 0;
    const bool empty = userPresets->isPresetEmpty(bank, preset);
    // withAlpha replaces the colour's own alpha, so number and text are drawn at half opacity for
    // an empty slot and fully opaque otherwise.
    const float alpha = empty ? 0.5f : 1.0f;
    g.setColour(presetListBox->findColour(rowBackgroundColourId + s, true));
    g.fillRect(0, 0, width, height);
    g.setColour(presetListBox->findColour(rowNumberColourId + s, true).withAlpha(alpha));
    g.drawText(juce::String(preset + 1) + ".", 0, 0, 30, height, juce::Justification::centredRight, false);
    // Keeps 20 pixels free at the right edge so that a long name does not run under the star.
    const int marker = showPresetFlags ? 20 : 0;
    g.setColour(presetListBox->findColour(rowTextColourId + s, true).withAlpha(alpha));
    g.drawText(empty ? juce::String("<empty>") : userPresets->getPresetName(bank, preset), 35, 0,
               width - marker - 35, height, juce::Justification::centredLeft, false);
    if (showPresetFlags && !empty)
    {
        juce::Path star;
        star.addStar({(float)(width - 10), (float)(height / 2)}, 5, 3.0f, 6.0f);
        // Only the lowest bit of the flag picks the colour: 0 gives the "off" id, 1 the id after
        // it.
        g.setColour(findColour(presetFlagOffColourId + (userPresets->getPresetFlag(bank, preset) & 1)));
        g.fillPath(star);
    }
}

// Uses the same centre as the star drawn in paintPresetRow, so the two must change together. The
// radius is a little larger than the star's 6 pixels. In a 200 by 20 row the centre is (190, 10):
// a click at (195, 15) is about 7.07 away, cut to 7, and hits; (196, 16) gives 8 and misses.
bool PluginPresetManagerComponent::hitsFlagMarker(juce::Point<int> position, int rowWidth, int rowHeight)
{
    return (int)position.getDistanceFrom({rowWidth - 10, rowHeight / 2}) <= 7;
}

void PluginPresetManagerComponent::selectedRowsChanged(ListBoxModelProxy& proxy, int lastRow)
{
    if (&proxy == &bankModel)
    {
        const int bank = bankIndexOfRow(lastRow, -1);
        core.getTransientProperties().set(kLastSelectedBank, bank);
        // refreshPresetList asks for the shown bank, so the new one has to be set first.
        presetModel.setShownBank(bank);
        refreshPresetList();
    }
    else if (&proxy == &presetModel && lastRow >= 0)
    {
        const int bank = getShownBank();
        if (bank < 0)
            return;
        if (bank >= (int)selectedPresetInBank.size())
            selectedPresetInBank.resize((size_t)bank + 1, -1);
        selectedPresetInBank[(size_t)bank] = presetIndexOfRow(lastRow, -1);
    }
}

void PluginPresetManagerComponent::backgroundClicked(ListBoxModelProxy& proxy, const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        return;
    if (&proxy == &bankModel)
        showMenu_(createBankBackgroundMenu());
    else if (&proxy == &presetModel)
        showMenu_(createPresetBackgroundMenu());
}

void PluginPresetManagerComponent::listBoxItemClicked(ListBoxModelProxy& proxy, int row,
                                                      const juce::MouseEvent& e)
{
    if (&proxy == &bankModel)
    {
        if (e.mods.isPopupMenu())
            showMenu_(createBankItemMenu(bankIndexOfRow(row, -1), e.mods.isAltDown()));
        return;
    }
    if (&proxy != &presetModel)
        return;

    const int bank = getShownBank();
    const int preset = presetIndexOfRow(row, -1);
    // The star is tested before the menu, and a hit ends the handling, so one click cannot both
    // change the flag and open a menu.
    if (showPresetFlags && !userPresets->isPresetEmpty(bank, preset) && e.mods.isLeftButtonDown())
    {
        const auto rowBounds = presetListBox->getRowPosition(row, true);
        // The event position is relative to the component that was clicked. It is converted to
        // list coordinates and then to the row's own, which hitsFlagMarker expects.
        const auto position =
            presetListBox->getLocalPoint(e.eventComponent, e.getPosition()) - rowBounds.getPosition();
        if (hitsFlagMarker(position, presetListBox->getVisibleRowWidth(), presetListBox->getRowHeight()))
        {
            if (isPresetEnabled(bank, preset))
                userPresets->setPresetFlag(bank, preset, userPresets->getPresetFlag(bank, preset) ^ 1);
            else
                presetDisabledClicked(bank, preset);
            return;
        }
    }
    if (e.mods.isPopupMenu())
    {
        if (isPresetEnabled(bank, preset))
            showMenu_(createPresetItemMenu(bank, preset, e.mods.isAltDown()));
        else
            presetDisabledClicked(bank, preset);
    }
}

void PluginPresetManagerComponent::listBoxItemSlowClicked(ListBoxModelProxy& proxy, int row)
{
    if (&proxy == &bankModel)
    {
        if (const int bank = bankIndexOfRow(row, -1); isBankEnabled(bank))
            renameBankInteractively(bank);
    }
    else if (&proxy == &presetModel)
    {
        const int bank = getShownBank();
        const int preset = presetIndexOfRow(row, -1);
        // An empty slot shows only a placeholder, so renaming is offered just for slots with
        // content.
        if (isPresetEnabled(bank, preset) && !userPresets->isPresetEmpty(bank, preset))
            renamePresetInteractively(bank, preset);
    }
}

void PluginPresetManagerComponent::listBoxItemDoubleClicked(ListBoxModelProxy& proxy, int row,
                                                            const juce::MouseEvent& e)
{
    if (&proxy == &bankModel)
    {
        if (const int bank = bankIndexOfRow(row, -1); !isBankEnabled(bank))
            bankDisabledClicked(bank);
        return;
    }
    if (&proxy != &presetModel)
        return;
    const int bank = getShownBank();
    const int preset = presetIndexOfRow(row, -1);
    // Tested before the mouse button, so a double-click on a disabled slot is reported whichever
    // button was used.
    if (!isPresetEnabled(bank, preset))
    {
        presetDisabledClicked(bank, preset);
        return;
    }
    if (!e.mods.isLeftButtonDown())
        return;
    if (showPresetFlags && !userPresets->isPresetEmpty(bank, preset))
    {
        const auto rowBounds = presetListBox->getRowPosition(row, true);
        const auto position =
            presetListBox->getLocalPoint(e.eventComponent, e.getPosition()) - rowBounds.getPosition();
        // Clicks on the star are already handled by listBoxItemClicked. Without this return, two
        // quick flag clicks would also load the preset.
        if (hitsFlagMarker(position, presetListBox->getVisibleRowWidth(), presetListBox->getRowHeight()))
            return;
    }
    loadPresetWithConfirmation(bank, preset);
}

void PluginPresetManagerComponent::deleteKeyPressed(ListBoxModelProxy& proxy, int lastRow)
{
    if (&proxy == &bankModel)
    {
        if (const int bank = bankIndexOfRow(lastRow, -1); bank >= 0)
            deleteBankWithConfirmation(bank);
    }
    else if (&proxy == &presetModel)
    {
        const int bank = getShownBank();
        const int preset = presetIndexOfRow(lastRow, -1);
        if (bank < 0 || preset < 0)
            return;
        if (!isPresetEnabled(bank, preset))
            presetDisabledClicked(bank, preset);
        else
            removePreset(bank, preset);
    }
}

void PluginPresetManagerComponent::returnKeyPressed(ListBoxModelProxy& proxy, int lastRow)
{
    if (&proxy == &bankModel)
    {
        if (const int bank = bankIndexOfRow(lastRow, -1); bank >= 0 && !isBankEnabled(bank))
            bankDisabledClicked(bank);
    }
    else if (&proxy == &presetModel)
    {
        const int bank = getShownBank();
        const int preset = presetIndexOfRow(lastRow, -1);
        if (bank < 0 || preset < 0)
            return;
        // Return skips empty slots, whereas a double-click passes them on to
        // loadPresetWithConfirmation.
        if (!isPresetEnabled(bank, preset))
            presetDisabledClicked(bank, preset);
        else if (!userPresets->isPresetEmpty(bank, preset))
            loadPresetWithConfirmation(bank, preset);
    }
}

juce::var PluginPresetManagerComponent::getDragSourceDescription(ListBoxModelProxy& proxy,
                                                                 const juce::SparseSet<int>& rows)
{
    // Only the first dragged row is described, with row 0 standing in for an empty set. The value
    // is a row, not an index: with bankRows {0, 2}, dragging bank 2 yields 1, so a drop target has
    // to map it back through the row table.
    const int row = rows.isEmpty() ? 0 : rows[0];
    // A void description tells the ListBox not to start a drag, which keeps disabled entries in
    // place.
    if (&proxy == &bankModel)
        return isBankEnabled(bankIndexOfRow(row, -1)) ? juce::var(row) : juce::var();
    if (&proxy == &presetModel)
        return isPresetEnabled(getShownBank(), presetIndexOfRow(row, -1)) ? juce::var(row) : juce::var();
    return {};
}

} // namespace vj
