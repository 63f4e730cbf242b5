// The preset actions: the name prompt, renaming and deleting.

#include "Tavis/TavisPresetActions.h"

#include "vj/gui/UserDialogs.h"
#include "vj/gui/WhileAlive.h"
#include "vj/presets/browser/PresetNamePrompt.h"

// Asks for preset names and uses the answers to rename presets, and asks before deleting them. The
// prompt is shared with saving under a new name, and passes a cancelled prompt on as an empty
// name, which its callers must test for. The slots given to renaming and deleting are slots of
// bank 0. The two report differently: a rename calls done only after it succeeded, while a delete
// calls it for every answer, with false when the preset was kept.
void TavisPresetActions::askPresetName_(bool rename, const juce::String& initialName,
                                        std::function<void(const juce::String&)> done)
{
    vj::UserDialogs::TextRequest request;
    request.title = rename ? "Rename preset" : "New preset";
    request.message = rename ? "Enter a new name for the preset" : "Enter the name for the new preset";
    request.maxLength = vj::PresetManager::kMaxPresetNameLength;
    // The proposal is cut to the limit the prompt enforces, so a longer existing name does not
    // start out over it.
    request.text = initialName.substring(0, request.maxLength);
    request.associatedComponent = dialogParent.getComponent();
    request.lookAndFeel = alertLookAndFeel;

    // The name is checked by the same function that adjusts imported names. The done callback is
    // called without a test, so it must hold a function.
    vj::askPresetName<TavisPresetActions>(
        this, request, TavisCore::admissiblePresetName,
        [done = std::move(done)](TavisPresetActions&, std::optional<juce::String> name)
        { done(name.value_or(juce::String())); });
}

void TavisPresetActions::renamePreset(int slot, std::function<void(const juce::String&)> done)
{
    askPresetName_(
        true, presets.getPresetName(0, slot),
        vj::whileAlive(this,
                       [slot, done = std::move(done)](TavisPresetActions& self, const juce::String& name)
                       {
                           if (name.isEmpty())
                               return;
                           // On failure the user gets the reason and done is not called, so the
                           // caller does not take over a name the database refused.
                           if (!self.presets.renamePreset(0, slot, name))
                           {
                               self.showMessage_("Rename error", "Unable to rename the preset: " +
                                                                     self.reasonOfLastFailure_());
                               return;
                           }
                           if (done)
                               done(name);
                       }));
}

void TavisPresetActions::deletePreset(int slot, std::function<void(bool)> done)
{
    // Copied before the question, because the error message still needs the name after the removal
    // was tried.
    const auto name = presets.getPresetName(0, slot);
    vj::UserDialogs::confirm(
        "Delete preset", "You are deleting " + quoted_(name) + ", its content will be lost. Continue?", "Yes",
        "No", dialogParent.getComponent(), alertLookAndFeel,
        vj::whileAlive(this,
                       [slot, name, done = std::move(done)](TavisPresetActions& self, bool confirmed)
                       {
                           // Declining is reported as false, the same result as a failed removal,
                           // but without an error message.
                           if (!confirmed)
                           {
                               if (done)
                                   done(false);
                               return;
                           }
                           // A bank of fixed size keeps its slots: the preset's slot is emptied instead.
                           const bool removed = self.presets.hasFixedBankSize()
                                                    ? self.presets.clearPreset(0, slot)
                                                    : self.presets.deletePreset(0, slot);
                           if (!removed)
                               self.showMessage_("Delete error", "Unable to delete the preset " +
                                                                     quoted_(name) + ": " +
                                                                     self.reasonOfLastFailure_());
                           // Told after any error message was requested, and with the real
                           // outcome, so the caller drops its link to the preset only when it is
                           // gone.
                           if (done)
                               done(removed);
                       }));
}
