#pragma once

#include "vj/core/PluginCore.h"
#include "vj/gui/ComponentContainer.h"
#include "vj/gui/PresetDirtyIndicator.h"
#include "vj/gui/PresetManagerView.h"
#include "vj/presets/PresetManager.h"
#include "vj/presets/browser/PresetListBoxModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vj
{

class BankListBox;
class PresetListBox;

/** The browser and editor of the user preset database: a bank list above a preset list, the name
    of the preset the core last loaded or stored, an unsaved-changes dot and a row of buttons under
    each list. It edits only the user manager, reads the factory one for its banks, follows every
    change of the user manager, and loads and stores presets through the core.

    Every question, name prompt, message and file choice goes through UserDialogs and completes
    later; a completion that finds the component deleted does nothing. Menus are shown
    asynchronously the same way. Clipboard text and files are read through the guarded XML reader;
    what is not a preset or bank of this product is refused with a message and changes nothing.

    The selected bank and the preset last selected in every bank survive closing and reopening in
    the core's transient properties. Message thread only. */
class PluginPresetManagerComponent : public ComponentContainer,
                                     public PresetManagerView,
                                     public PresetManager::Listener,
                                     public juce::Button::Listener,
                                     public ListBoxModelProxy::Delegate
{
public:
    enum ColourIds
    {
        rowBackgroundColourId = 0x20002310,
        rowTextColourId = 0x20002320,
        rowNumberColourId = 0x20002328,
        selectedRowBackgroundColourId = 0x20002330,
        selectedRowTextColourId = 0x20002340,
        selectedRowNumberColourId = 0x20002348,
        presetFlagOffColourId = 0x20002389,
        presetFlagOnColourId = 0x2000238A,
        dropIndicatorColourId = 0x20002400,
    };

    PluginPresetManagerComponent(const juce::String& componentName, PluginCore& core);
    ~PluginPresetManagerComponent() override;

    std::function<void(int bank, int preset)> onPresetLoaded;
    std::function<void(int bank, int preset)> onPresetStored;
    /** The component alerts and prompts are attached to; their look-and-feel comes from it. */
    juce::Component* dialogParent = nullptr;
    juce::LookAndFeel* popupMenuLookAndFeel = nullptr;
    int popupMenuItemHeight = -1;

    void selectPresetById(const juce::String& presetId);
    void selectSourcePreset() override;
    void setLoadedPresetName(const juce::String& name) override;
    void setDirtyIndicatorVisible(bool visible) override;
    void setShowPresetFlags();
    void setLoadsEmptyPresets(bool loads);

    int getShownBank() const noexcept { return presetModel.getShownBank(); }
    int bankIndexOfRow(int row, int fallback) const;
    int presetIndexOfRow(int row, int fallback) const;
    PresetManager* getUserPresets() const noexcept { return userPresets; }
    PluginCore& getCore() const noexcept { return core; }
    BankListBox& getBankListBox() noexcept { return *bankListBox; }
    PresetListBox& getPresetListBox() noexcept { return *presetListBox; }

    //==============================================================================
    // Hooks of subclasses
    virtual bool isBankVisible(int) { return true; }
    virtual bool isBankEnabled(int) { return true; }
    virtual bool isPresetVisible(int, int) { return true; }
    virtual bool isPresetEnabled(int, int) { return true; }
    virtual void layoutChildren();
    virtual void paintBankRow(juce::Graphics& g, int bank, int width, int height, bool selected, bool enabled,
                              int row);
    virtual void paintPresetRow(juce::Graphics& g, int bank, int preset, int width, int height, bool selected,
                                bool enabled);
    virtual bool hitsFlagMarker(juce::Point<int> position, int rowWidth, int rowHeight);
    virtual void bankDisabledClicked(int) {}
    virtual void presetDisabledClicked(int, int) {}
    /** The name under which a preset called name may be stored: the name itself unless the product
        reserves it. The name prompt refuses a preset name that is not its own admissible name;
        presets that come from the clipboard, files or the factory are stored under it. */
    virtual juce::String admissiblePresetName(const juce::String& name) const { return name; }

    //==============================================================================
    // Menus; each item carries its action
    juce::PopupMenu createBankItemMenu(int bank, bool altHeld);
    juce::PopupMenu createBankBackgroundMenu();
    juce::PopupMenu createPresetItemMenu(int bank, int preset, bool altHeld);
    juce::PopupMenu createPresetBackgroundMenu();

    //==============================================================================
    // Editing actions
    /** verb 0 renames, 1 names a new item; kind 0 is a bank, 1 a preset. done gets the name under
        the name rule (`PresetNames::clean`); a name that is blank under it is asked for again. */
    void askForName(const juce::String& name, int verb, int kind,
                    std::function<void(const juce::String&)> done);
    void renameBankInteractively(int bank);
    void renamePresetInteractively(int bank, int preset);
    void createEmptyBank(int position);
    void createBankFromFactoryBank(int position, int factoryBank);
    void restoreBankFromFactory(int bank, int factoryBank);
    void deleteBankWithConfirmation(int bank);
    void removePreset(int bank, int preset);
    void clearPresetWithConfirmation(int bank, int preset);
    void deletePresetWithConfirmation(int bank, int preset);
    void loadPresetWithConfirmation(int bank, int preset);
    void saveCurrentStateInto(int bank, int preset);
    void addPresetFromCurrentState(int bank, int index);

    //==============================================================================
    // Exchange
    void copyPreset(bool cut, int bank, int preset);
    void pastePreset(int bank, int index);
    void copyBank(bool cut, int bank);
    void pasteBank(int position);
    void exportPresetToFile(int bank, int preset, bool inlineContent);
    void importPresetFileInto(int bank, int index);
    void exportBankToFile(int bank, bool inlineContent);
    void importBankFiles(int position);
    void importPresetFilesAsNewBank(int position);

    /** Imports the preset files into a new bank "New bank" at the position (-1 appends), in order,
        asking whether to go on after a file that is no preset; what is not imported is reported. */
    void importPresetFilesIntoNewBank(juce::Array<juce::File> files, int position, const juce::String& name);
    /** Imports the bank files from the position on (-1 appends), keeping their order. */
    void importBankFilesAt(juce::Array<juce::File> files, int position);
    /** Imports preset files into the shown bank: into the slot (fixed size) or inserted there. */
    void importPresetFilesAt(juce::Array<juce::File> files, int target);

    juce::File getLastDialogDirectory() const;
    void setLastDialogDirectory(const juce::String& path);

    //==============================================================================
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    void refreshBankList();
    void refreshPresetList();
    void saveSelection();
    void restoreSelection();

protected:
    // PresetManager::Listener
    void databaseOpened() override;
    void databaseClosed() override;
    void bankInserted(int bank) override;
    void bankDeleted(int bank) override;
    void bankChanged(int bank) override;
    void bankMoved(int from, int to) override;
    void presetInserted(int bank, int preset) override;
    void presetDeleted(int bank, int preset) override;
    void presetChanged(int bank, int preset) override;
    void presetMoved(int bank, int from, int to) override;

    // ListBoxModelProxy::Delegate
    int getNumRows(ListBoxModelProxy& proxy) override;
    void paintListBoxItem(ListBoxModelProxy& proxy, int row, juce::Graphics& g, int width, int height,
                          bool selected) override;
    void selectedRowsChanged(ListBoxModelProxy& proxy, int lastRow) override;
    void backgroundClicked(ListBoxModelProxy& proxy, const juce::MouseEvent& e) override;
    void listBoxItemClicked(ListBoxModelProxy& proxy, int row, const juce::MouseEvent& e) override;
    void listBoxItemSlowClicked(ListBoxModelProxy& proxy, int row) override;
    void listBoxItemDoubleClicked(ListBoxModelProxy& proxy, int row, const juce::MouseEvent& e) override;
    void deleteKeyPressed(ListBoxModelProxy& proxy, int lastRow) override;
    void returnKeyPressed(ListBoxModelProxy& proxy, int lastRow) override;
    juce::var getDragSourceDescription(ListBoxModelProxy& proxy, const juce::SparseSet<int>& rows) override;

    juce::Label* loadedPresetLabel = nullptr;
    PresetDirtyIndicator* presetDirtyIndicator = nullptr;
    BankListBox* bankListBox = nullptr;
    juce::TextButton* bankAddButton = nullptr;
    juce::DrawableButton* bankRemoveButton = nullptr;
    PresetListBox* presetListBox = nullptr;
    juce::TextButton* presetLoadButton = nullptr;
    juce::TextButton* presetSaveButton = nullptr;
    juce::TextButton* presetAddButton = nullptr;
    juce::DrawableButton* presetClearButton = nullptr;

private:
    void showMenu_(juce::PopupMenu menu);
    void confirm_(const juce::String& title, const juce::String& message, std::function<void()> confirmed);
    void tell_(const juce::String& title, const juce::String& message, std::function<void()> done = {});
    void chooseFiles_(const juce::String& title, const juce::File& start, const juce::String& patterns,
                      int flags, std::function<void(juce::Array<juce::File>)> chosen);
    juce::String patternFor_(bool banks) const;
    void selectBankAndPreset_(int bank, int preset);
    void followSourcePreset_(std::pair<int, int> source);
    /** Stores the current state into the slot, or as a new slot inserted there. */
    void storeCurrentState_(int bank, int preset, const juce::String& name, bool insert = false);
    bool isSlotUsed_(int bank, int preset) const;
    /** The manager's imports, with every preset stored under its admissible name. */
    bool importPresetXml_(bool insert, int bank, int index, std::unique_ptr<juce::XmlElement> element,
                          const juce::String& nameHint);
    bool importBankXml_(int position, std::unique_ptr<juce::XmlElement> element,
                        const juce::String& nameHint);

    PluginCore& core;
    PresetManager* userPresets = nullptr;
    PresetManager* factoryPresets = nullptr;
    ListBoxModelProxy bankModel;
    PresetListBoxModel presetModel;
    bool showPresetFlags = true;
    bool loadsEmptyPresets = false;
    std::vector<int> selectedPresetInBank;
    std::vector<int> bankRows;
    std::vector<int> presetRows;

    JUCE_DECLARE_NON_COPYABLE(PluginPresetManagerComponent)
};

} // namespace vj
