// The preset actions: saving into the current preset, under a new name and as the Initial Preset.

#include "Tavis/TavisPresetActions.h"

#include "vj/core/PluginResources.h"
#include "vj/core/PreferencesSet.h"
#include "vj/gui/UserDialogs.h"
#include "vj/gui/WhileAlive.h"

namespace
{
// Stores the current state in the preset database or in the Initial Preset's file. A save
// overwrites the preset the state's id leads to; without one it turns into a save under a new
// name, which adds a preset or, in flat mode, overwrites the one that already has the name. The
// helpers that write to a slot report their own failures, so the done callbacks only carry the
// outcome. The Initial Preset is a file and not a slot: it is written or restored after a
// question, without touching the database.
const juce::String kInitialPreset = TavisCore::kInitialPresetName;

bool preferenceIsOn(int id, bool whenMissing)
{
    auto* resources = vj::PluginResources::getInstance();
    auto* preferences = resources != nullptr ? resources->getPreferences() : nullptr;
    // Missing preferences and a value that was never set both give the caller's default, so a
    // question that is on by default is skipped only after the user switched it off.
    if (preferences == nullptr)
        return whenMissing;
    const auto& value = preferences->getValue(id);
    return value.isVoid() ? whenMissing : static_cast<bool>(value);
}
} // namespace

void TavisPresetActions::saveInitialPreset()
{
    askConfirmation_(
        "Overwriting " + kInitialPreset,
        "You are overwriting the " + kInitialPreset + ", its previous content will be lost. Continue?", "Yes",
        "No",
        vj::whileAlive(this,
                       [](TavisPresetActions& self)
                       {
                           // The state is written when the answer arrives, so it includes changes
                           // made while the question was open.
                           const auto result = self.core.writeStateFile(self.core.getInitialStateFile(), 0);
                           if (result.failed())
                               self.showMessage_("Save error", result.getErrorMessage());
                       }));
}

void TavisPresetActions::restoreInitialPreset()
{
    askConfirmation_(
        "Restore " + kInitialPreset,
        "You are restoring the " + kInitialPreset +
            " to its default state, its previous content will be lost. Continue?",
        "Yes", "No",
        vj::whileAlive(this,
                       [](TavisPresetActions& self)
                       {
                           const auto& from = self.core.getDefaultStateFile();
                           // Only the file is replaced. The state in use stays as it is until the
                           // Initial Preset is loaded.
                           if (!from.existsAsFile() || !from.copyFileTo(self.core.getInitialStateFile()))
                               self.showMessage_("Restore error",
                                                 "Unable to restore default content for initial preset");
                       }));
}

bool TavisPresetActions::storeInto_(int bank, int slot, juce::String name)
{
    // By value: the store rebuilds the index, where callers' names may live.
    if (core.storeStateInPreset(presets, bank, slot, name))
        return true;
    showMessage_("Save error", "Unable to save the preset " + quoted_(name) + ": " + reasonOfLastFailure_());
    return false;
}

int TavisPresetActions::slotForNewPreset_(int bank) const
{
    const int count = presets.getNumPresets(bank);
    // A variable bank with 3 presets gives 3, one past its last slot, where the new preset is
    // inserted. A fixed bank with slots 0 and 1 in use gives 2 if that slot is empty.
    if (!presets.hasFixedBankSize())
        return count;
    for (int slot = 0; slot < count; ++slot)
        if (presets.isPresetEmpty(bank, slot))
            return slot;
    return -1;
}

bool TavisPresetActions::storeAsNewPreset_(int bank, const juce::String& name)
{
    const int slot = slotForNewPreset_(bank);
    // Happens only with a fixed bank, since a variable one can take another preset at its end.
    if (slot < 0)
    {
        showMessage_("Save error", "The bank " + quoted_(presets.getBankName(bank)) +
                                       " is full: delete a preset or overwrite one to save " + quoted_(name));
        return false;
    }
    // One change: the new slot is never left behind empty, and a failure names its reason.
    const bool stored = presets.hasFixedBankSize() ? core.storeStateInPreset(presets, bank, slot, name)
                                                   : core.storeStateInNewPreset(presets, bank, slot, name);
    if (!stored)
        showMessage_("Save error",
                     "Unable to save the preset " + quoted_(name) + ": " + reasonOfLastFailure_());
    return stored;
}

void TavisPresetActions::savePreset(std::function<void(bool)> done)
{
    // Only the preset the state came from, found by its id, is overwritten: the Initial Preset, a
    // deleted preset and a state from elsewhere have none, and go through SAVE AS.
    int bank = -1, slot = -1;
    // In flat mode a preset found in another bank does not count, because the toolbar lists bank 0
    // only; the state is then saved under a new name.
    if (findCurrentPresetById_(bank, slot) && (useBanks || bank == 0))
    {
        const bool saved = storeInto_(bank, slot, presets.getPresetName(bank, slot));
        if (done)
            done(saved);
        return;
    }
    savePresetAs(std::move(done));
}

void TavisPresetActions::savePresetAs(std::function<void(bool)> done)
{
    const auto* setup = core.getSetup();
    if (setup == nullptr)
    {
        // Reported as not saved, so a caller waiting to go on, such as the export of all presets,
        // is not left without an answer.
        if (done)
            done(false);
        return;
    }

    auto proposed = setup->getSourcePresetName();
    // The reserved name cannot be accepted, so the date and time are proposed instead, with
    // seconds and a 12-hour clock. This makes repeated saves unlikely to propose the same name.
    if (proposed.isEmpty() || proposed == kInitialPreset)
        proposed = juce::Time::getCurrentTime().toString(true, true, true, false);

    askPresetName_(
        false, proposed,
        vj::whileAlive(
            this,
            [done = std::move(done)](TavisPresetActions& self, const juce::String& name)
            {
                // Wraps done so that it may be empty, and is copied into the overwrite question,
                // so each way out reports through it once.
                auto finish = [done](bool saved)
                {
                    if (done)
                        done(saved);
                };
                if (name.isEmpty())
                {
                    finish(false);
                    return;
                }
                // With banks, the new preset joins the bank of the current one, or bank 0 when
                // there is none. The name is not looked up here, so an existing name gives a
                // second preset and not an overwrite.
                int bank = 0, slot = -1;
                if (self.useBanks)
                {
                    if (!self.findCurrentPresetById_(bank, slot))
                        bank = 0;
                    finish(self.storeAsNewPreset_(bank, name));
                    return;
                }
                // In flat mode an existing name means overwriting that preset, even if it is not
                // the one the state came from.
                const int entry = self.findIndexEntryByName_(name);
                if (entry < 0)
                {
                    finish(self.storeAsNewPreset_(0, name));
                    return;
                }
                // Taken before the question, because an entry's position is valid only until the
                // index is rebuilt.
                const int target = self.presetNameIndex[(size_t)entry].slot;
                if (!preferenceIsOn(vj::PreferencesSet::kConfirmOverwritingPreset, true))
                {
                    finish(self.storeInto_(0, target, name));
                    return;
                }
                vj::UserDialogs::confirm(
                    "Overwriting preset",
                    "You are overwriting " + quoted_(name) + ", its previous content will be lost. Continue?",
                    "Yes", "No", self.dialogParent.getComponent(), self.alertLookAndFeel,
                    vj::whileAlive(&self, [target, name, finish](TavisPresetActions& s, bool overwrite)
                                   { finish(overwrite && s.storeInto_(0, target, name)); }));
            }));
}
