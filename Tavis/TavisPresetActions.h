#pragma once

#include "Tavis/TavisCore.h"
#include "vj/presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    What the family toolbar does with presets: load, save, save under a new name, rename and delete
    presets of the user database, step to the previous or next one, load, overwrite or reset the
    "Initial Preset" start state, export and import preset files, and copy or paste the whole state
    as XML text through the clipboard.

    In flat mode (the product's) the toolbar works on bank 0 and lists its presets by name; presets
    that share a name each keep their own entry. In both modes the current preset is the one its id
    names: SAVE overwrites only that preset and goes through SAVE AS when there is none (the Initial
    Preset, a deleted preset). "Initial Preset" is never the name of a regular preset: the name
    prompt refuses it and an imported preset of that name is renamed.

    Every question, message and file choice goes through vj::UserDialogs and completes later; a
    completion that arrives after these actions were destroyed does nothing. Failed loads, stores
    and file writes are reported to the user. Banks of a fixed size never grow: a new preset takes
    the bank's first empty slot, or the user is told that the bank is full.
*/
class TavisPresetActions : private vj::PresetManager::Listener
{
public:
    struct IndexEntry
    {
        juce::String name;
        int slot = -1;
    };

    TavisPresetActions(TavisCore& core, vj::PresetManager& presets, bool useBanks);
    ~TavisPresetActions() override;

    /** The component dialogs are centred on and the look-and-feel they are drawn with. */
    void setDialogParent(juce::Component* parent, juce::LookAndFeel* alertLookAndFeel);

    /** Bank 0's non-empty slots by name (JUCE's case-sensitive order), then by slot. */
    const std::vector<IndexEntry>& getPresetNameIndex() const noexcept { return presetNameIndex; }

    /** The index entry of the slot the core's current preset id names; -1 when it is not in bank 0.
        Never found by name: presets that share a name are told apart by their ids. */
    int findCurrentEntry() const;

    void loadPresetAt(int bank, int slot);
    void loadInitialPreset();
    void saveInitialPreset();
    void restoreInitialPreset();
    /** done hears whether the state was stored. */
    void savePreset(std::function<void(bool)> done = {});
    void savePresetAs(std::function<void(bool)> done = {});
    void renamePreset(int slot, std::function<void(const juce::String&)> done);
    void deletePreset(int slot, std::function<void(bool)> done);
    void loadAdjacentPreset(bool next);

    /** The flat preset menu; each item carries its action. */
    juce::PopupMenu createPresetMenu(bool altHeld);

    void exportCurrentState();
    void exportAllPresets();
    void importPresets();

    /** The state the text holds when it is XML whose "effect" child names an effect of this
        product; none otherwise. */
    static std::unique_ptr<juce::XmlElement> parseStateForThisProduct(const juce::String& text);
    void copyCurrentState();
    void pasteState(const juce::XmlElement& state);

    juce::File getLastImportExportFolder() const;

private:
    void presetInserted(int, int) override { rebuildPresetNameIndex_(); }
    void presetDeleted(int, int) override { rebuildPresetNameIndex_(); }
    void presetChanged(int, int) override { rebuildPresetNameIndex_(); }
    void bankInserted(int) override { rebuildPresetNameIndex_(); }
    void bankDeleted(int) override { rebuildPresetNameIndex_(); }
    void bankMoved(int, int) override { rebuildPresetNameIndex_(); }
    void presetMoved(int, int, int) override { rebuildPresetNameIndex_(); }
    void databaseOpened() override { rebuildPresetNameIndex_(); }
    void databaseClosed() override { rebuildPresetNameIndex_(); }
    void rebuildPresetNameIndex_();

    int findIndexEntryByName_(const juce::String& name) const;
    bool findCurrentPresetById_(int& bank, int& slot) const;
    void confirmLosingChanges_(const juce::String& message, std::function<void()> proceed);
    /** done gets the accepted name, or an empty text when the prompt was cancelled. */
    void askPresetName_(bool rename, const juce::String& initialName,
                        std::function<void(const juce::String&)> done);
    bool storeInto_(int bank, int slot, juce::String name);
    bool storeAsNewPreset_(int bank, const juce::String& name);
    /** The slot a new preset goes to: the end of a variable bank, the first empty slot of a fixed
        one; -1 when a fixed bank is full. */
    int slotForNewPreset_(int bank) const;

    void showMessage_(const juce::String& title, const juce::String& message,
                      std::function<void()> done = {});
    void askConfirmation_(const juce::String& title, const juce::String& message, const juce::String& yes,
                          const juce::String& no, std::function<void()> confirmed);
    void setLastImportExportFolder_(const juce::File& folder);
    static juce::String quoted_(const juce::String& text);
    juce::String reasonOfLastFailure_() const;

    void exportPresetsFrom_(juce::File folder, int bank, int slot, juce::StringArray failures);
    void importFilesFrom_(juce::Array<juce::File> files, int next, juce::StringArray refused,
                          juce::StringArray failures);

    TavisCore& core;
    vj::PresetManager& presets;
    const bool useBanks;
    juce::Component::SafePointer<juce::Component> dialogParent;
    juce::LookAndFeel* alertLookAndFeel = nullptr;
    std::vector<IndexEntry> presetNameIndex;

    JUCE_DECLARE_WEAK_REFERENCEABLE(TavisPresetActions)
    JUCE_DECLARE_NON_COPYABLE(TavisPresetActions)
};
