// The preset actions: exporting and importing preset files.

#include "Tavis/TavisPresetActions.h"

#include "Tavis/TavisResources.h"
#include "vj/core/PluginResources.h"
#include "vj/core/PreferencesSet.h"
#include "vj/core/StateBlob.h"
#include "vj/gui/UserDialogs.h"
#include "vj/gui/WhileAlive.h"
#include "vj/presets/PresetFileReader.h"
#include "vj/presets/PresetNames.h"

namespace
{
// Exports and imports presets as files, one preset per file. Exporting the current state writes
// what the core holds, while exporting all presets walks the database bank by bank. Importing
// checks each file, then adds the preset to bank 0 or offers to replace the one with the same
// name. Both walks can meet a question that is answered later, so they stop there and the answer's
// callback calls the same method again with the next position and the failures gathered so far.
// The failures are therefore shown once, at the end of the last pass.
const juce::String kPresetExtension = ".vrp";

juce::File withPresetExtension(const juce::File& file)
{
    // A chosen name "Lead" becomes "Lead.vrp", while "Lead.xml" keeps its own extension. Text
    // after the last dot counts as an extension, so "Lead.2" is also left alone.
    return file.getFileExtension().isEmpty() ? file.withFileExtension(kPresetExtension) : file;
}

/** The preset element of a file, with content that is a readable state of this product; the text
    says why not. */
std::optional<vj::PresetManager::PresetData> readPresetFile(vj::PresetManager& presets,
                                                            const juce::File& file, juce::String& why)
{
    auto parsed = vj::PresetFileReader::read(file);
    if (!parsed)
    {
        why = parsed.error;
        return std::nullopt;
    }
    auto data = presets.parsePresetXml(std::move(parsed.element), file.getFileNameWithoutExtension());
    if (!data)
    {
        why = "it is not a preset of " + presets.getProductName();
        return std::nullopt;
    }
    // The name is adjusted here, before the caller looks it up in the index, so the lookup, the
    // question and the store all use the same name.
    data->name = TavisCore::admissiblePresetName(data->name);
    // The content is decoded only as a test. The decoded state is dropped and the preset goes back
    // with its original bytes.
    const auto state = vj::StateBlob::read(data->content.getData(), data->content.getSize(), false);
    if (state.content != vj::StateBlob::Content::xml)
    {
        why = "its content is not a state";
        return std::nullopt;
    }
    return data;
}
} // namespace

juce::File TavisPresetActions::getLastImportExportFolder() const
{
    auto* resources = vj::PluginResources::getInstance();
    auto* preferences = resources != nullptr ? resources->getPreferences() : nullptr;
    const juce::File folder =
        preferences != nullptr
            ? juce::File(preferences->getValue(TavisResources::kImportExportDirectory).toString())
            : juce::File();
    // A folder that was never stored, or was removed since, fails this test and the standard
    // locations are tried instead.
    if (folder != juce::File() && folder.isDirectory())
        return folder;
    // A fresh profile need not have a documents folder: the chooser starts in one that exists.
    for (const auto location : {juce::File::userDocumentsDirectory, juce::File::userHomeDirectory})
        if (const auto candidate = juce::File::getSpecialLocation(location); candidate.isDirectory())
            return candidate;
    return juce::File::getCurrentWorkingDirectory();
}

void TavisPresetActions::setLastImportExportFolder_(const juce::File& folder)
{
    // Without resources or preferences the folder is simply not remembered; the export or import
    // goes on.
    if (auto* resources = vj::PluginResources::getInstance())
        if (auto* preferences = resources->getPreferences())
            preferences->setValue(TavisResources::kImportExportDirectory, folder.getFullPathName(), true,
                                  true);
}

void TavisPresetActions::exportCurrentState()
{
    const auto* setup = core.getSetup();
    if (setup == nullptr)
        return;

    // Builds only the proposed file name: a changed preset "Lead" is offered as "Lead (modified)",
    // and a state without a source name as "Untitled".
    auto name =
        setup->getSourcePresetName().isEmpty() ? juce::String("Untitled") : setup->getSourcePresetName();
    if (core.isStateDirty())
        name << " (modified)";

    vj::UserDialogs::FileRequest request;
    request.title = "Choose destination file";
    request.initialFileOrFolder =
        getLastImportExportFolder().getChildFile(vj::PresetNames::fileNameFor(name, kPresetExtension));
    request.patterns = "*" + kPresetExtension;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                    juce::FileBrowserComponent::warnAboutOverwriting;

    vj::UserDialogs::get().chooseFiles(
        request,
        vj::whileAlive(this,
                       [](TavisPresetActions& self, juce::Array<juce::File> files)
                       {
                           // A cancelled chooser can answer with an empty list or with an empty
                           // file; both end the export without a message.
                           if (files.isEmpty() || files[0] == juce::File())
                               return;
                           const auto file = withPresetExtension(files[0]);
                           self.setLastImportExportFolder_(file.getParentDirectory());

                           vj::PresetManager::PresetData data;
                           // The preset is named after the chosen file, not after its source
                           // preset: saving to "Brass.vrp" names it from "Brass", whatever the
                           // state was called before.
                           data.name = vj::PresetNames::cleanOr(file.getFileNameWithoutExtension(),
                                                                vj::PresetManager::kUntitledName);
                           // The state is taken when the choice arrives, so changes made while the
                           // chooser was open are part of the file.
                           self.core.writeState(data.content, vj::PluginCore::kPresetState);
                           data.productName = self.presets.getProductName();
                           if (!file.replaceWithText(data.toXml(false)->toString()))
                               self.showMessage_("Export error",
                                                 "Unable to write to " + quoted_(file.getFullPathName()));
                       }));
}

void TavisPresetActions::exportAllPresets()
{
    // The folder choice is kept as a callable because it starts from two places: at once when
    // nothing has to be saved, or after a successful save.
    auto choose = vj::whileAlive(
        this,
        [](TavisPresetActions& self)
        {
            vj::UserDialogs::FileRequest request;
            request.title = "Choose destination directory";
            request.initialFileOrFolder = self.getLastImportExportFolder();
            request.flags =
                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
            vj::UserDialogs::get().chooseFiles(
                request, vj::whileAlive(&self,
                                        [](TavisPresetActions& s, juce::Array<juce::File> files)
                                        {
                                            if (files.isEmpty() || !files[0].isDirectory())
                                                return;
                                            s.setLastImportExportFolder_(files[0]);
                                            s.exportPresetsFrom_(files[0], 0, 0, {});
                                        }));
        });

    const auto* setup = core.getSetup();
    // The export reads the database, so unsaved changes to a stored preset would not be in its
    // file. A changed state without a source id belongs to no preset, and the export then starts
    // without asking.
    if (setup != nullptr && setup->getSourcePresetId().isNotEmpty() && core.isStateDirty())
    {
        askConfirmation_("Export all presets", "Pending changes must be saved. Proceed?",
                         "Yes, save then export", "Cancel",
                         vj::whileAlive(this,
                                        [choose](TavisPresetActions& self)
                                        {
                                            // Saving may itself ask for a name and finish later,
                                            // so the folder is chosen from its completion. When
                                            // the save fails or is cancelled, nothing is exported.
                                            self.savePreset(vj::whileAlive(
                                                &self,
                                                [choose](TavisPresetActions& s, bool saved) mutable
                                                {
                                                    if (saved)
                                                        choose();
                                                    else
                                                        s.showMessage_("Export all presets",
                                                                       "The pending changes were not saved, "
                                                                       "so no preset was exported");
                                                }));
                                        }));
        return;
    }
    choose();
}

void TavisPresetActions::exportPresetsFrom_(juce::File folder, int bank, int slot, juce::StringArray failures)
{
    // Walks the slots in order; a question about an existing file continues the walk when answered.
    for (; bank < presets.getNumBanks(); ++bank, slot = 0)
    {
        // The slot passed in counts for the first bank only; the outer loop sets it to 0 for each
        // following bank. If the question was about slot 4 of a bank of 5, the walk resumes at
        // slot 5, this loop ends at once and the next bank starts at slot 0.
        for (; slot < presets.getNumPresets(bank); ++slot)
        {
            if (presets.isPresetEmpty(bank, slot))
                continue;
            // File names come from preset names, so two presets can lead to the same file. The
            // second then finds the file written for the first and asks before replacing it.
            const auto file = folder.getChildFile(
                vj::PresetNames::fileNameFor(presets.getPresetName(bank, slot), kPresetExtension));
            // Takes the object and the failure list as arguments because it runs either right away
            // with this pass's list, or from the answer with the callback's own copy.
            auto write = [bank, slot, file](TavisPresetActions& self, juce::StringArray& failed)
            {
                const auto element = self.presets.presetToXml(bank, slot, false);
                // A preset that gives no element counts as a failure just like a file that cannot
                // be written, and the walk goes on with the next slot.
                if (element == nullptr || !file.replaceWithText(element->toString()))
                    failed.add(file.getFullPathName());
            };
            if (file.exists())
            {
                vj::UserDialogs::confirm(
                    "Export preset", "File " + quoted_(file.getFileName()) + " exists.\nOverwrite?", "Yes",
                    "No", dialogParent.getComponent(), alertLookAndFeel,
                    vj::whileAlive(this,
                                   [folder, bank, slot, failures, write](TavisPresetActions& self,
                                                                         bool overwrite) mutable
                                   {
                                       if (overwrite)
                                           write(self, failures);
                                       // Continues after the answer in both cases: "No" skips this
                                       // file only, not the rest of the export.
                                       self.exportPresetsFrom_(folder, bank, slot + 1, failures);
                                   }));
                // This pass must end here. Going on would open further questions and export the
                // later slots twice, once now and once after the answer.
                return;
            }
            write(*this, failures);
        }
    }
    // Reached only when the last bank has been walked, so one message covers the failures of the
    // earlier passes too.
    if (!failures.isEmpty())
        showMessage_("Export error", "Unable to write these files:\n" + failures.joinIntoString("\n"));
}

void TavisPresetActions::importPresets()
{
    vj::UserDialogs::FileRequest request;
    request.title = "Choose preset files to import";
    request.initialFileOrFolder = getLastImportExportFolder();
    request.patterns = "*" + kPresetExtension;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                    juce::FileBrowserComponent::canSelectMultipleItems;

    vj::UserDialogs::get().chooseFiles(
        request, vj::whileAlive(this,
                                [](TavisPresetActions& self, juce::Array<juce::File> files)
                                {
                                    if (files.isEmpty())
                                        return;
                                    // The files come from one chooser, so the first one's folder
                                    // stands for all of them.
                                    self.setLastImportExportFolder_(files[0].getParentDirectory());
                                    self.importFilesFrom_(files, 0, {}, {});
                                }));
}

void TavisPresetActions::importFilesFrom_(juce::Array<juce::File> files, int next, juce::StringArray refused,
                                          juce::StringArray failures)
{
    for (; next < files.size(); ++next)
    {
        const auto& file = files.getReference(next);
        juce::String why;
        auto data = readPresetFile(presets, file, why);
        if (!data)
        {
            // An unreadable file is set aside with its reason and does not stop the others. These
            // files are kept apart from store failures because the final message lists them under
            // their own heading.
            refused.add(file.getFileName() + ": " + why);
            continue;
        }

        // Looked up anew for each file, so a preset stored earlier in the same import is found as
        // well, and a second file of that name leads to the replace question.
        const int entry = findIndexEntryByName_(data->name);
        if (entry < 0)
        {
            // New presets go to bank 0. A variable bank gets the preset inserted at its end, while
            // a fixed one has its first empty slot filled, which is why the first argument of the
            // store below follows the kind of bank.
            const int slot = slotForNewPreset_(0);
            if (slot < 0)
                failures.add(quoted_(data->name) + ": the bank " + quoted_(presets.getBankName(0)) +
                             " is full");
            else if (!presets.storePresetData(!presets.hasFixedBankSize(), 0, slot, *data))
                failures.add(quoted_(data->name) + ": " + reasonOfLastFailure_());
            continue;
        }

        // The slot is read now because the index may be rebuilt before the answer arrives, and the
        // entry's position would then mean another preset.
        const int target = presetNameIndex[(size_t)entry].slot;
        vj::UserDialogs::confirm(
            "Import preset", "Replace existing preset " + quoted_(data->name), "Yes", "No",
            dialogParent.getComponent(), alertLookAndFeel,
            vj::whileAlive(this,
                           [files, next, refused, failures, target, data = *data](TavisPresetActions& self,
                                                                                  bool replace) mutable
                           {
                               // Declining is not a failure: the file is skipped and appears in
                               // neither list.
                               if (replace && !self.presets.storePresetData(false, 0, target, data))
                                   failures.add(quoted_(data.name) + ": " + self.reasonOfLastFailure_());
                               self.importFilesFrom_(files, next + 1, refused, failures);
                           }));
        // The callback owns copies of the file list, the position and both failure lists, so this
        // pass can end and leave the remaining files to it.
        return;
    }

    // Runs after the last file. Each kind of problem gets its own paragraph, and an import without
    // problems ends silently.
    juce::StringArray lines;
    if (!refused.isEmpty())
        lines.add("These files do not hold a valid preset for " + presets.getProductName() +
                  " and were skipped:\n" + refused.joinIntoString("\n"));
    if (!failures.isEmpty())
        lines.add("These presets could not be stored:\n" + failures.joinIntoString("\n"));
    if (!lines.isEmpty())
        showMessage_("Import error", lines.joinIntoString("\n\n"));
}
