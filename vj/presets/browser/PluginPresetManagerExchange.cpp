// The preset manager component's clipboard and file exchange of presets and banks.

#include "vj/core/PluginResources.h"
#include "vj/core/PreferencesSet.h"
#include "vj/core/base/GuardedXmlReader.h"
#include "vj/gui/ClipboardText.h"
#include "vj/gui/UserDialogs.h"
#include "vj/gui/WhileAlive.h"
#include "vj/presets/PresetFileReader.h"
#include "vj/presets/browser/PluginPresetManagerComponent.h"

namespace vj
{

namespace
{
using Safe = juce::Component::SafePointer<PluginPresetManagerComponent>;

// Gives a chosen file the default extension only when it has none: "Lead" becomes "Lead.vrp",
// while "Lead.xml" stays as it is. Keeping an existing extension matters for imports, because the
// chooser may also offer files of a legacy format.
juce::File withExtension(const juce::File& file, const char* extension)
{
    return file.getFileExtension().isEmpty() ? file.withFileExtension(extension) : file;
}

/** Puts the text on the clipboard; true when the clipboard gives it back. */
bool copyToClipboard(const juce::String& text)
{
    // Reading the text back is how a failed copy shows up, since copyTextToClipboard returns
    // nothing. The cut actions depend on this result before they remove anything.
    juce::SystemClipboard::copyTextToClipboard(text);
    return juce::SystemClipboard::getTextFromClipboard() == text;
}

const juce::String kUnreadableClipboard = "The clipboard could not be read";

// Yields null when the text gives no XML element, so callers test the pointer before they hand it
// on.
std::unique_ptr<juce::XmlElement> parseText(const juce::String& text)
{
    return GuardedXmlReader::parse(text).element;
}

// Yields null when the file gives no element. Bank files go through the general guarded reader,
// while preset files have a reader of their own.
std::unique_ptr<juce::XmlElement> parseBankFile(const juce::File& file)
{
    return GuardedXmlReader::parseFile(file).element;
}

/** A preset file, read only up to the bound of preset files. */
std::unique_ptr<juce::XmlElement> parsePresetFile(const juce::File& file)
{
    return PresetFileReader::read(file).element;
}
} // namespace

//==============================================================================
// Remembered folder and choosers

juce::File PluginPresetManagerComponent::getLastDialogDirectory() const
{
    // The resources object or its preferences may be absent; the desktop is then the starting
    // folder.
    auto* resources = PluginResources::getInstance();
    auto* preferences = resources != nullptr ? resources->getPreferences() : nullptr;
    if (preferences == nullptr)
        return juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
    const auto path = preferences->getValue(PreferencesSet::kLastDialogDirectory).toString();
    // juce::File expects an absolute path, so a stored value that is not one, such as a preference
    // never written, leads to the desktop as well.
    return juce::File::isAbsolutePath(path)
               ? juce::File(path)
               : juce::File::getSpecialLocation(juce::File::userDesktopDirectory);
}

void PluginPresetManagerComponent::setLastDialogDirectory(const juce::String& path)
{
    // Without resources or preferences the folder is simply not remembered; callers need not check
    // first.
    if (auto* resources = PluginResources::getInstance())
        if (auto* preferences = resources->getPreferences())
            preferences->setValue(PreferencesSet::kLastDialogDirectory, path, true, true);
}

// Builds the wildcard list for the open dialogs. JUCE separates patterns with semicolons, so a
// converter that handles banks extends "*.vrb" to "*.vrb;" followed by its own pattern.
juce::String PluginPresetManagerComponent::patternFor_(bool banks) const
{
    juce::String pattern = banks ? "*.vrb" : "*.vrp";
    if (auto* converter = userPresets->getLegacyFormatConverter())
    {
        // A converter may handle only banks or only presets, so each kind is asked about
        // separately and a legacy pattern is offered only where it can be converted.
        if (banks && converter->handlesBanks())
            pattern << ";" << converter->getLegacyBankFilePattern();
        if (!banks && converter->handlesPresets())
            pattern << ";" << converter->getLegacyPresetFilePattern();
    }
    return pattern;
}

// Common path of all file dialogs here. It returns at once, and chosen runs later, only if this
// component still exists and a file was really picked.
void PluginPresetManagerComponent::chooseFiles_(const juce::String& title, const juce::File& start,
                                                const juce::String& patterns, int flags,
                                                std::function<void(juce::Array<juce::File>)> chosen)
{
    UserDialogs::FileRequest request;
    request.title = title;
    request.initialFileOrFolder = start;
    request.patterns = patterns;
    request.flags = flags;
    UserDialogs::get().chooseFiles(
        request,
        whileAlive(this,
                   [chosen = std::move(chosen)](PluginPresetManagerComponent&, juce::Array<juce::File> files)
                   {
                       // Cancelling can arrive as an empty array or as a default File, and both
                       // end here. Because of this test the callbacks may use files[0] without
                       // checking the array.
                       if (!files.isEmpty() && files[0] != juce::File())
                           chosen(files);
                   }));
}

// Tells whether storing at this position would overwrite something, which decides if a
// confirmation is needed. In banks without a fixed size an import inserts a new preset and
// replaces nothing, so the answer is false there, as it is for a negative index.
bool PluginPresetManagerComponent::isSlotUsed_(int bank, int preset) const
{
    return userPresets->hasFixedBankSize() && preset >= 0 && !userPresets->isPresetEmpty(bank, preset);
}

// A null element counts as a failed import, as does a refusal by the manager. The name rule is
// passed as a callback to the virtual admissiblePresetName, so a subclass's reserved names are
// respected.
bool PluginPresetManagerComponent::importPresetXml_(bool insert, int bank, int index,
                                                    std::unique_ptr<juce::XmlElement> element,
                                                    const juce::String& nameHint)
{
    return element != nullptr && userPresets->importPresetXml(
                                     insert, bank, index, std::move(element), nameHint,
                                     [this](const juce::String& name) { return admissiblePresetName(name); });
}

// Bank counterpart of importPresetXml_: the same null handling, with the name rule handed on for
// the presets in the bank.
bool PluginPresetManagerComponent::importBankXml_(int position, std::unique_ptr<juce::XmlElement> element,
                                                  const juce::String& nameHint)
{
    return element != nullptr && userPresets->importBankXml(position, std::move(element), nameHint,
                                                            [this](const juce::String& name)
                                                            { return admissiblePresetName(name); });
}

//==============================================================================
// Clipboard

void PluginPresetManagerComponent::copyPreset(bool cut, int bank, int preset)
{
    // A cut is a copy followed by a removal, and the removal is reached only after the clipboard
    // has returned the exact text. With no XML for the slot the method leaves before that step, so
    // nothing is removed.
    auto element = userPresets->presetToXml(bank, preset, false);
    if (element == nullptr)
    {
        copyToClipboard({});
        return;
    }
    if (!copyToClipboard(element->toString()))
    {
        tell_(cut ? "Cut error" : "Copy error",
              "The preset could not be put on the clipboard; nothing was changed");
        return;
    }
    if (cut)
    {
        // In a bank of fixed size the slot itself has to stay, so cutting clears its content.
        // Otherwise the preset is deleted from the bank.
        if (userPresets->hasFixedBankSize())
            userPresets->clearPreset(bank, preset);
        else
            userPresets->deletePreset(bank, preset);
    }
}

void PluginPresetManagerComponent::copyBank(bool cut, int bank)
{
    // The XML must exist and the clipboard must confirm it before a cut may delete the bank;
    // either failure ends in the same message with the bank untouched.
    auto element = userPresets->bankToXml(bank, false);
    if (element == nullptr || !copyToClipboard(element->toString()))
    {
        tell_(cut ? "Cut error" : "Copy error",
              "The bank could not be put on the clipboard; nothing was changed");
        return;
    }
    if (cut)
        userPresets->deleteBank(bank);
}

void PluginPresetManagerComponent::pastePreset(int bank, int index)
{
    // The work is wrapped so that it can run at once or after a confirmation, and does nothing if
    // the component is gone by then. The clipboard is read inside it, so what counts is the
    // content at the moment of confirming, not when the question appeared.
    auto paste = whileAlive(
        this,
        [bank, index](PluginPresetManagerComponent& self)
        {
            const auto text = ClipboardText::read();
            // An unreadable clipboard is told apart from readable text that is no preset, so the
            // user gets the message that fits.
            if (!text)
            {
                self.tell_("Invalid preset", kUnreadableClipboard);
                return;
            }
            auto element = parseText(*text);
            // The first argument of the import means insert. Banks of fixed size replace the slot
            // at index; other banks get a new preset there.
            const bool fixed = self.userPresets->hasFixedBankSize();
            if (element == nullptr || !self.importPresetXml_(!fixed, bank, index, std::move(element), {}))
                self.tell_("Invalid preset", "The clipboard content is not a valid preset for "
                                             "this product");
        });
    // Only an occupied slot in a fixed-size bank needs the question. An empty slot or an insertion
    // loses nothing and is pasted directly.
    if (isSlotUsed_(bank, index))
        confirm_("Replacing preset",
                 "You are replacing this preset, its previous content will be lost. Continue?", paste);
    else
        paste();
}

// Runs without a confirmation, unlike pastePreset, because a bank is added at the position and
// does not overwrite one.
void PluginPresetManagerComponent::pasteBank(int position)
{
    const auto text = ClipboardText::read();
    if (!text)
    {
        tell_("Invalid bank", kUnreadableClipboard);
        return;
    }
    auto element = parseText(*text);
    if (element == nullptr || !importBankXml_(position, std::move(element), {}))
        tell_("Invalid bank", "The clipboard content is not a valid bank for this product");
}

//==============================================================================
// Files

void PluginPresetManagerComponent::exportPresetToFile(int bank, int preset, bool inlineContent)
{
    // Preset names may hold characters that file names cannot. If nothing is left after removing
    // them, "Untitled" is proposed.
    auto name = juce::File::createLegalFileName(userPresets->getPresetName(bank, preset));
    if (name.isEmpty())
        name = "Untitled";
    chooseFiles_("Choose destination file", getLastDialogDirectory().getChildFile(name + ".vrp"), "*.vrp",
                 juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                 whileAlive(this,
                            [bank, preset, inlineContent](PluginPresetManagerComponent& self,
                                                          juce::Array<juce::File> files)
                            {
                                // The folder is remembered as soon as a file is chosen, so the
                                // next dialog opens there even when writing fails.
                                self.setLastDialogDirectory(files[0].getParentDirectory().getFullPathName());
                                const auto file = withExtension(files[0], ".vrp");
                                // The XML is made only after the dialog has closed, so the file
                                // holds the preset as it is in that slot at that time, including
                                // edits made while the dialog was open.
                                auto element = self.userPresets->presetToXml(bank, preset, inlineContent);
                                if (element != nullptr && !file.replaceWithText(element->toString()))
                                    self.tell_("Export error",
                                               "Unable to write to \"" + file.getFullPathName() + "\"");
                            }));
}

void PluginPresetManagerComponent::exportBankToFile(int bank, bool inlineContent)
{
    // The bank name is turned into a legal file name, with the same fallback as in the preset
    // export.
    auto name = juce::File::createLegalFileName(userPresets->getBankName(bank));
    if (name.isEmpty())
        name = "Untitled";
    chooseFiles_(
        "Choose destination file", getLastDialogDirectory().getChildFile(name + ".vrb"), "*.vrb",
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
        whileAlive(this,
                   [bank, inlineContent](PluginPresetManagerComponent& self, juce::Array<juce::File> files)
                   {
                       self.setLastDialogDirectory(files[0].getParentDirectory().getFullPathName());
                       const auto file = withExtension(files[0], ".vrb");
                       // As with presets, the bank is converted after the file is chosen. A bank
                       // that gives no XML is reported in the same way as a failed write, and the
                       // file is then not touched, because the null test comes first.
                       auto element = self.userPresets->bankToXml(bank, inlineContent);
                       if (element == nullptr || !file.replaceWithText(element->toString()))
                           self.tell_("Export error",
                                      "Unable to write to \"" + file.getFullPathName() + "\"");
                   }));
}

void PluginPresetManagerComponent::importPresetFileInto(int bank, int index)
{
    chooseFiles_(
        "Choose file", getLastDialogDirectory(), patternFor_(false),
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        whileAlive(
            this,
            [bank, index](PluginPresetManagerComponent& self, juce::Array<juce::File> files)
            {
                self.setLastDialogDirectory(files[0].getParentDirectory().getFullPathName());
                const auto file = withExtension(files[0], ".vrp");
                // A second guarded callback is needed because the confirmation completes later
                // than the file choice, and the component may be deleted between the two. The file
                // is parsed only once the user has agreed.
                auto import = whileAlive(
                    &self,
                    [bank, index, file](PluginPresetManagerComponent& s)
                    {
                        const bool fixed = s.userPresets->hasFixedBankSize();
                        auto element = parsePresetFile(file);
                        // The file name without its extension goes along as the name hint:
                        // "Lead.vrp" gives "Lead".
                        if (element == nullptr || !s.importPresetXml_(!fixed, bank, index, std::move(element),
                                                                      file.getFileNameWithoutExtension()))
                            s.tell_("Invalid preset", "The file does not contain a valid preset "
                                                      "for this product");
                        // A negative bank or index stands for the last one, and is resolved after
                        // the import so that the counts include a new item. With 5 presets in the
                        // bank afterwards, index -1 selects preset 4.
                        const int b = bank < 0 ? s.userPresets->getNumBanks() - 1 : bank;
                        s.selectBankAndPreset_(b, index < 0 ? s.userPresets->getNumPresets(b) - 1 : index);
                    });
                if (self.isSlotUsed_(bank, index))
                    self.confirm_("Replacing preset",
                                  "You are replacing this preset, its previous content will be lost. "
                                  "Continue?",
                                  import);
                else
                    import();
            }));
}

void PluginPresetManagerComponent::importBankFiles(int position)
{
    chooseFiles_(
        "Choose file", getLastDialogDirectory(), patternFor_(true),
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        whileAlive(this,
                   [position](PluginPresetManagerComponent& self, juce::Array<juce::File> files)
                   {
                       self.setLastDialogDirectory(files[0].getParentDirectory().getFullPathName());
                       // The dialog allows a single file, so only files[0] is read. Unlike preset
                       // imports, no file name is passed as a hint.
                       auto element = parseBankFile(withExtension(files[0], ".vrb"));
                       if (element == nullptr || !self.importBankXml_(position, std::move(element), {}))
                           self.tell_("Invalid bank",
                                      "The file does not contain a valid bank for this product");
                       // Resolved after the import: a negative position selects the last bank, so
                       // with 4 banks now present it is bank 3. No particular preset is requested.
                       const int bank = position < 0 ? self.userPresets->getNumBanks() - 1 : position;
                       self.selectBankAndPreset_(bank, -1);
                   }));
}

void PluginPresetManagerComponent::importPresetFilesAsNewBank(int position)
{
    chooseFiles_("Choose files", getLastDialogDirectory(), patternFor_(false),
                 juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                     juce::FileBrowserComponent::canSelectMultipleItems,
                 whileAlive(this,
                            [position](PluginPresetManagerComponent& self, juce::Array<juce::File> files)
                            {
                                // Two asynchronous steps follow each other here, first the files
                                // and then the name. The chosen files are copied into the second
                                // callback, as the first one has ended by the time the name
                                // arrives.
                                self.askForName(
                                    "New bank", 1, 0,
                                    whileAlive(&self, [position, files](PluginPresetManagerComponent& s,
                                                                        const juce::String& name)
                                               { s.importPresetFilesIntoNewBank(files, position, name); }));
                            }));
}

void PluginPresetManagerComponent::importPresetFilesIntoNewBank(juce::Array<juce::File> files, int position,
                                                                const juce::String& name)
{
    // A bank of fixed size cannot take more files than it has slots. With 128 slots and 130 files,
    // the range starts at 128 and JUCE clips the count to the array's end, which leaves the first
    // 128.
    if (userPresets->hasFixedBankSize() && files.size() > userPresets->getPresetsPerBank())
        files.removeRange(userPresets->getPresetsPerBank(), files.size());
    // The bank is created before any file is read, since the presets need a place to go. An empty
    // list or a refused insertion stops here, so no empty bank is made for an empty list.
    if (files.isEmpty() || !userPresets->insertBank(position, name, {}))
        return;
    // Must follow the insertion: if there were 4 banks and one was appended, the count is now 5
    // and the new bank is 4.
    const int bank = position < 0 ? userPresets->getNumBanks() - 1 : position;

    // One file after the other; a refused file asks whether to go on.
    auto step = std::make_shared<std::function<void(int, int)>>();
    *step = [safe = Safe(this), files, bank,
             weakStep = std::weak_ptr<std::function<void(int, int)>>(step)](int next, int slot)
    {
        // The function holds itself only weakly, because a strong pointer inside its own captures
        // would form a cycle and never be freed. Locking it here keeps it alive for this run and
        // provides the strong pointer that the alert's callback needs.
        auto* self = safe.getComponent();
        auto again = weakStep.lock();
        if (self == nullptr || again == nullptr)
            return;
        // next counts files and slot counts successful imports, so a refused file leaves no gap.
        // If the second of three files is refused, the alert holds next 1 and slot 1; going on
        // calls the function with 2 and 1, and the third file lands in slot 1.
        for (; next < files.size(); ++next)
        {
            const auto file = withExtension(files[next], ".vrp");
            self->setLastDialogDirectory(file.getParentDirectory().getFullPathName());
            auto element = parsePresetFile(file);
            const bool fixed = self->userPresets->hasFixedBankSize();
            if (element != nullptr && self->importPresetXml_(!fixed, bank, slot, std::move(element),
                                                             file.getFileNameWithoutExtension()))
            {
                ++slot;
                continue;
            }
            UserDialogs::Alert alert;
            alert.title = "Invalid preset";
            alert.message = "\"" + file.getFullPathName() +
                            "\"\ndoes not contain a valid preset for this product and "
                            "will be skipped";
            alert.buttons = {"Continue with next file", "Abort"};
            alert.associatedComponent = self->dialogParent;
            // Once the outer method has returned, the pointer captured by this callback is what
            // keeps the function alive until the user answers. Any button other than the first
            // ends the import, and the presets already stored remain.
            UserDialogs::get().showAlert(alert,
                                         [again, next, slot](int button)
                                         {
                                             if (button == 0)
                                                 (*again)(next + 1, slot);
                                         });
            // The alert does not block, so the loop has to stop here; its callback resumes with
            // the next file.
            return;
        }
        // Reached only when the list is exhausted, so the new bank is selected once, after the
        // last file.
        self->selectBankAndPreset_(bank, -1);
    };
    (*step)(0, 0);
}

void PluginPresetManagerComponent::importBankFilesAt(juce::Array<juce::File> files, int position)
{
    // Refused files do not stop the loop; they are collected and shown in one message at the end,
    // instead of one alert for each file.
    juce::StringArray refused;
    for (const auto& file : files)
    {
        auto element = parseBankFile(file);
        if (element != nullptr && importBankXml_(position, std::move(element), {}))
        {
            // Moving on after each success keeps the files in order: from position 2, two banks
            // land at 2 and 3. A refused file uses up no position, and -1 stays -1 so that every
            // bank is appended.
            if (position >= 0)
                ++position;
        }
        else
        {
            refused.add(file.getFileName() + " does not contain a valid bank for this product");
        }
    }
    if (!refused.isEmpty())
        tell_("Invalid bank", refused.joinIntoString("\n"));
}

void PluginPresetManagerComponent::importPresetFilesAt(juce::Array<juce::File> files, int target)
{
    // The bank is fixed at the time of the call, so a later confirmation still applies to the bank
    // that was shown then. Without a shown bank there is nowhere to import to.
    const int bank = getShownBank();
    if (bank < 0)
        return;
    if (userPresets->hasFixedBankSize())
    {
        // A single slot is the target in a bank of fixed size, so exactly one file is accepted;
        // any other number changes nothing.
        if (files.size() != 1)
            return;
        const auto file = files[0];
        // Shared by the direct and the confirmed path. The file is copied into the callback, since
        // files no longer exists when the user answers.
        auto import = whileAlive(
            this,
            [bank, target, file](PluginPresetManagerComponent& self)
            {
                auto element = parsePresetFile(file);
                if (element == nullptr || !self.importPresetXml_(false, bank, target, std::move(element),
                                                                 file.getFileNameWithoutExtension()))
                    self.tell_("Invalid preset",
                               file.getFileName() + " does not contain a valid preset for this product");
            });
        if (!userPresets->isPresetEmpty(bank, target))
            confirm_("Overwrite preset", "The preset will be overwritten. Continue?", import);
        else
            import();
        return;
    }

    // In banks of variable size each preset is inserted, so nothing is overwritten and no question
    // is asked. Refusals are gathered for one message, as with bank files.
    juce::StringArray refused;
    for (const auto& file : files)
    {
        auto element = parsePresetFile(file);
        if (element != nullptr &&
            importPresetXml_(true, bank, target, std::move(element), file.getFileNameWithoutExtension()))
            ++target;
        else
            refused.add(file.getFileName() + " does not contain a valid preset for this product");
    }
    if (!refused.isEmpty())
        tell_("Invalid preset", refused.joinIntoString("\n"));
}

} // namespace vj
