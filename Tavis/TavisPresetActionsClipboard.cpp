// The preset actions: the whole state through the clipboard.

#include "Tavis/TavisPresetActions.h"

#include "vj/core/PluginCatalog.h"
#include "vj/core/PluginResources.h"
#include "vj/core/StateBlob.h"
#include "vj/core/base/GuardedXmlReader.h"
#include "vj/gui/WhileAlive.h"

// Moves the whole state through the clipboard as XML text. Copying turns the processor's blob back
// into XML, while pasting takes an element that is already parsed, packs it into a blob and hands
// it to the core as host state. The parser decides which text can be pasted: it answers null for
// text that is empty, unreadable or names an effect the catalog does not list. Pasting does not
// repeat that check, so an element must have passed it first.
std::unique_ptr<juce::XmlElement> TavisPresetActions::parseStateForThisProduct(const juce::String& text)
{
    if (text.isEmpty())
        return nullptr;
    auto parsed = vj::GuardedXmlReader::parse(text);
    if (!parsed)
        return nullptr;

    auto* resources = vj::PluginResources::getInstance();
    auto* catalog =
        resources != nullptr ? dynamic_cast<vj::PluginCatalog*>(resources->getExtraResource()) : nullptr;
    const auto* effect = parsed.element->getChildByName("effect");
    if (catalog == nullptr || effect == nullptr ||
        !catalog->hasEffectClassId(effect->getStringAttribute("id")))
        return nullptr;
    return std::move(parsed.element);
}

void TavisPresetActions::copyCurrentState()
{
    juce::MemoryBlock blob;
    core.getEffectiveProcessor()->getStateInformation(blob);
    const auto state = vj::StateBlob::read(blob.getData(), blob.getSize(), false);
    // Only a blob that reads back as XML reaches the clipboard; on failure the clipboard keeps
    // what it held.
    if (state.content != vj::StateBlob::Content::xml)
    {
        showMessage_("Copy error", "The current state could not be written");
        return;
    }
    juce::SystemClipboard::copyTextToClipboard(state.element->toString());
}

void TavisPresetActions::pasteState(const juce::XmlElement& state)
{
    // The element belongs to the caller and the answer comes later, so the callback shares
    // ownership of its own copy. The shared pointer also keeps the lambda copyable, as
    // std::function requires.
    auto copy = std::make_shared<juce::XmlElement>(state);
    confirmLosingChanges_("Pasting a new state will discard unsaved changes. Continue?",
                          vj::whileAlive(this,
                                         [copy](TavisPresetActions& self)
                                         {
                                             juce::MemoryBlock blob;
                                             vj::StateBlob::write(*copy, blob);
                                             // Read here rather than queued, so a state the core refuses is
                                             // reported; the core then keeps its current state.
                                             const auto error = self.core.readState(
                                                 blob.getData(), blob.getSize(), vj::PluginCore::kHostState);
                                             if (error.isNotEmpty())
                                                 self.showMessage_("Paste error", error);
                                         }));
}
