// "preset" and "bank" elements: writing, checking, upgrading, reading and importing them, and the
// factory merge built on them. Elements come from files and the clipboard, so nothing in them is
// trusted: every attribute is checked and slot indices are bounded before any row is written.

#include "vj/presets/PresetDatabaseConnection.h"
#include "vj/presets/PresetManager.h"
#include "vj/presets/PresetNames.h"
#include "vj/presets/PresetStateBlob.h"

#include "vj/core/base/Base64.h"
#include "vj/core/base/Identifiers.h"

namespace vj
{

namespace
{
// A juce::Identifier is a pooled string, so building each one once here spares a pool lookup
// whenever an attribute is read or written.
const juce::Identifier kFormatVersion(PresetXml::managerFormatVersion);
const juce::Identifier kName(PresetXml::name);
const juce::Identifier kFlag(PresetXml::flag);
const juce::Identifier kProductName(PresetXml::productName);
const juce::Identifier kContent(PresetXml::content);
const juce::Identifier kIndex(PresetXml::index);
const juce::Identifier kCreatedWith(PresetXml::createdWith);
const juce::Identifier kAllowCondition(PresetXml::allowCondition);

// Stamped on every preset and bank element written here. upgradeXml_ refuses any element with a
// greater number, so raising this value makes new files unreadable to builds that still have the
// old one.
constexpr int kFormatVersionWritten = 1;

juce::String encodeContent(const juce::MemoryBlock& content)
{
    return Base64::encode(content);
}

/** The bytes of a "content" attribute; none when the text is not Base64, so a damaged file is
    refused instead of storing whatever its characters happen to decode to. */
std::optional<juce::MemoryBlock> decodeContent(const juce::String& text)
{
    juce::MemoryBlock block;
    if (Base64::decode(text, block).failed())
        return std::nullopt;
    return block;
}

/** A decimal integer and nothing else; none for text such as "", "3x" or an overflowing number. */
std::optional<juce::int64> parseStrictInteger(const juce::String& text)
{
    const auto trimmed = text.trim();
    // Only one leading minus is taken off, so "-5" leaves "5" and passes, while "--5" leaves "-5"
    // and fails the digit test below.
    const auto digits = trimmed.startsWithChar('-') ? trimmed.substring(1) : trimmed;
    // Eighteen digits fit in an int64 whatever they are, while nineteen may not, since the largest
    // value is 9223372036854775807. The length test therefore rules out overflow before the
    // conversion.
    if (digits.isEmpty() || digits.length() > 18 || !digits.containsOnly("0123456789"))
        return std::nullopt;
    return trimmed.getLargeIntValue();
}

// Text nodes, such as the whitespace between indented tags, are stepped over. The result still
// belongs to the element and is null when it has no real child.
const juce::XmlElement* firstElementChild(const juce::XmlElement& element)
{
    for (const auto* child : element.getChildIterator())
        if (!child->isTextElement())
            return child;
    return nullptr;
}

// The case of the tag is ignored, unlike the product name, which upgradeXml_ compares exactly.
bool isTag(const juce::XmlElement& element, const juce::String& tag)
{
    return element.getTagName().equalsIgnoreCase(tag);
}
} // namespace

//==============================================================================
// Writing

std::unique_ptr<juce::XmlElement> PresetManager::PresetData::toXml(bool inlineContent) const
{
    auto element = std::make_unique<juce::XmlElement>(PresetXml::preset);
    element->setAttribute(kFormatVersion, kFormatVersionWritten);
    element->setAttribute(kName, name);
    element->setAttribute(kFlag, flag);
    element->setAttribute(kProductName, productName);

    // Inline output puts the state in as a child element and writes no content attribute. A blob
    // that PresetStateBlob cannot turn into XML falls through to the Base64 form, so asking for
    // inline content does not guarantee it. parsePresetXml reads both forms.
    if (inlineContent)
    {
        if (auto state = PresetStateBlob::toXml(content))
        {
            // addChildElement takes ownership of the raw pointer, hence the release.
            element->addChildElement(state.release());
            return element;
        }
    }

    element->setAttribute(kContent, encodeContent(content));
    return element;
}

std::unique_ptr<juce::XmlElement> PresetManager::presetToXml(int bank, int preset, bool inlineContent) const
{
    const juce::ScopedReadLock sl(lock);
    const auto slot = slotAt_(bank, preset);
    // A contentId of 0 marks an empty slot. Null is returned for an empty slot, for a position
    // that does not exist and for a blob that cannot be read, so a caller cannot tell these apart.
    if (!slot || slot->record->contentId == 0)
        return nullptr;

    PresetData data;
    data.name = slot->record->name;
    data.flag = slot->record->flag;
    data.productName = productName;
    if (!readContent_(*slot, data.content))
        return nullptr;

    return data.toXml(inlineContent);
}

// The read lock is held across both the lookup and the export, so the position found cannot shift
// in between. presetToXml locks again, which works because juce::ReadWriteLock lets a thread that
// is already reading enter once more.
std::unique_ptr<juce::XmlElement> PresetManager::presetToXmlById(juce::int64 presetId,
                                                                 bool inlineContent) const
{
    const juce::ScopedReadLock sl(lock);
    const auto position = findPresetById_(presetId);
    return position ? presetToXml(position->first, position->second, inlineContent) : nullptr;
}

std::unique_ptr<juce::XmlElement> PresetManager::bankToXml(int bank, bool inlineContent) const
{
    const juce::ScopedReadLock sl(lock);
    juce::int64 bankId = 0;
    return bankAt_(bank, &bankId) != nullptr ? bankToXml_(bankId, inlineContent) : nullptr;
}

std::unique_ptr<juce::XmlElement> PresetManager::bankToXmlById(juce::int64 bankId, bool inlineContent) const
{
    const juce::ScopedReadLock sl(lock);
    return bankToXml_(bankId, inlineContent);
}

// Takes no lock of its own although it walks the cached records, so the caller must hold one, as
// bankToXml and bankToXmlById do. The result is null when the database is closed or the id is
// unknown.
std::unique_ptr<juce::XmlElement> PresetManager::bankToXml_(juce::int64 bankId, bool inlineContent) const
{
    const auto found = cache.bankRecords.find(bankId);
    if (connection == nullptr || found == cache.bankRecords.end())
        return nullptr;

    const auto& record = found->second;
    auto element = std::make_unique<juce::XmlElement>(PresetXml::bank);
    element->setAttribute(kFormatVersion, kFormatVersionWritten);
    element->setAttribute(kName, record.name);
    element->setAttribute(kProductName, productName);
    element->setAttribute(kCreatedWith, record.createdWithVersionCode);
    element->setAttribute(kAllowCondition, record.allowCondition);

    for (size_t index = 0; index < record.presetIds.size(); ++index)
    {
        const auto preset = cache.presetRecords.find(record.presetIds[index]);
        // Empty slots leave no child behind. A bank with only slots 0 and 3 filled is written as
        // two children, and their index attributes 0 and 3 keep the gap between them.
        if (preset == cache.presetRecords.end() || preset->second.contentId == 0)
            continue;

        PresetData data;
        data.name = preset->second.name;
        data.flag = preset->second.flag;
        data.productName = productName;

        // A slot whose blob cannot be read fails the whole export instead of silently going missing.
        if (!readContent_({bankId, preset->first, (int)index, &preset->second}, data.content))
            return nullptr;

        auto child = data.toXml(inlineContent);
        // Only presets inside a bank carry an index. parseBankXml skips a child without one, so
        // leaving this out would lose the preset on import.
        child->setAttribute(kIndex, (int)index);
        element->addChildElement(child.release());
    }
    return element;
}

//==============================================================================
// Reading

bool PresetManager::convertForeignPreset_(juce::XmlElement& preset, PresetContentConverter& converter)
{
    const auto content = decodeContent(preset.getStringAttribute(kContent));
    const auto converted = content ? converter.convertContent(*content) : std::nullopt;
    if (!converted)
        return false;

    // The element is changed only once the conversion has succeeded. The new product name must go
    // in along with the new bytes, because it is what stops a later upgrade from converting them a
    // second time.
    preset.setAttribute(kProductName, productName);
    preset.setAttribute(kContent, encodeContent(*converted));
    return true;
}

// The steps build on each other: a legacy element is first turned into the current format, then
// its version, tag and required attributes are checked, and only then is content from another
// product converted. Null at any step means the element is refused, and since ownership was passed
// in, it is then gone.
std::unique_ptr<juce::XmlElement> PresetManager::upgradeXml_(std::unique_ptr<juce::XmlElement> element,
                                                             const juce::String& nameHint, bool isBank)
{
    if (element == nullptr)
        return nullptr;

    // Only an element without a format version counts as legacy, and only if the converter handles
    // this kind. Otherwise it goes on unchanged and must pass the same checks as a current one.
    if (legacyFormatConverter != nullptr && !element->hasAttribute(kFormatVersion) &&
        (isBank ? legacyFormatConverter->handlesBanks() : legacyFormatConverter->handlesPresets()))
    {
        element = isBank ? legacyFormatConverter->convertBank(*element, nameHint)
                         : legacyFormatConverter->convertPreset(*element, nameHint, 0);
        if (element == nullptr)
            return nullptr;
    }

    // A missing version reads as 0 and passes. With version 1 written here, "1" is accepted and
    // "2" is refused.
    if (element->getStringAttribute(kFormatVersion).getLargeIntValue() > kFormatVersionWritten)
        return nullptr;

    // Checked after the legacy conversion, so an old format may use a different tag as long as its
    // converter returns the current one.
    if (!isTag(*element, isBank ? PresetXml::bank : PresetXml::preset))
        return nullptr;

    if (!element->hasAttribute(kName) || !element->hasAttribute(kProductName) ||
        (!isBank && !element->hasAttribute(kFlag)))
        return nullptr;

    const auto elementProduct = element->getStringAttribute(kProductName);
    // For a bank this returns without looking at its children. Each of them goes through its own
    // upgrade when parseBankXml hands it to parsePresetXml.
    if (elementProduct == productName)
        return element;

    const auto converter = contentConverters.find(elementProduct);
    if (converter == contentConverters.end() || converter->second == nullptr)
        return nullptr;

    // The condition is evaluated before the chosen branch, so the element is still owned here
    // while it is being converted and is moved out only on success.
    if (!isBank)
        return convertForeignPreset_(*element, *converter->second) ? std::move(element) : nullptr;

    // One preset that cannot be converted refuses the whole bank. This is stricter than
    // parseBankXml, which merely leaves out a child it cannot parse.
    for (auto* child : element->getChildIterator())
        if (isTag(*child, PresetXml::preset) && !convertForeignPreset_(*child, *converter->second))
            return nullptr;

    element->setAttribute(kProductName, productName);
    return element;
}

std::unique_ptr<juce::XmlElement> PresetManager::upgradePresetXml(std::unique_ptr<juce::XmlElement> element,
                                                                  const juce::String& nameHint)
{
    return upgradeXml_(std::move(element), nameHint, false);
}

std::unique_ptr<juce::XmlElement> PresetManager::upgradeBankXml(std::unique_ptr<juce::XmlElement> element,
                                                                const juce::String& nameHint)
{
    return upgradeXml_(std::move(element), nameHint, true);
}

std::optional<PresetManager::PresetData>
PresetManager::parsePresetXml(std::unique_ptr<juce::XmlElement> element, const juce::String& nameHint)
{
    element = upgradePresetXml(std::move(element), nameHint);
    if (element == nullptr)
        return std::nullopt;

    PresetData data;
    // The name falls back in steps: the cleaned attribute, then the cleaned hint, then the
    // untitled name. A name made only of zero-width spaces with the hint "Intro" becomes "Intro".
    data.name = PresetNames::cleanOr(element->getStringAttribute(kName),
                                     PresetNames::cleanOr(nameHint, kUntitledName));
    data.flag = element->getIntAttribute(kFlag);
    data.productName = element->getStringAttribute(kProductName);
    if (data.productName != productName)
        return std::nullopt;

    // The attribute takes precedence: when it is present, child elements are not looked at, and
    // text that is not Base64 refuses the preset instead of falling back to them.
    if (element->hasAttribute(kContent))
    {
        auto content = decodeContent(element->getStringAttribute(kContent));
        if (!content)
            return std::nullopt;
        data.content = std::move(*content);
    }
    else if (const auto* state = firstElementChild(*element))
        data.content = PresetStateBlob::fromXml(*state);

    return data;
}

std::optional<PresetManager::BankData> PresetManager::parseBankXml(std::unique_ptr<juce::XmlElement> element,
                                                                   const juce::String& nameHint)
{
    element = upgradeBankXml(std::move(element), nameHint);
    if (element == nullptr)
        return std::nullopt;

    BankData data;
    data.name = PresetNames::cleanOr(element->getStringAttribute(kName),
                                     PresetNames::cleanOr(nameHint, kUntitledName));
    // A bank that does not say which version created it is treated as made by the running one.
    data.createdWithVersionCode = element->getIntAttribute(kCreatedWith, kVersionCode);
    data.allowCondition = element->getStringAttribute(kAllowCondition);
    data.productName = element->getStringAttribute(kProductName);
    if (data.productName != productName)
        return std::nullopt;

    // A file must not make the import write billions of rows: indices are bounded by the bank size,
    // or in variable size by a fixed limit. A bank holds no more presets than it has slots, so the
    // preset children after that many are not read at all.
    const int limit = presetsPerBank > 0 ? presetsPerBank : kMaxSlotsPerVariableBank;

    // Each preset child taken uses up one turn, including those skipped below. With four slots per
    // bank, a child without an index followed by four good ones yields three presets, and the last
    // child is not read.
    for (int taken = 0; taken < limit; ++taken)
    {
        auto child = takeNextPresetChild(*element);
        if (child == nullptr)
            break;
        if (!child->hasAttribute(kIndex))
            continue;

        const auto index = parseStrictInteger(child->getStringAttribute(kIndex));
        // The range is tested before the casts, so the narrowing to int cannot change the value.
        // With a limit of 4, "0" to "3" are accepted and "4" and "-1" are skipped. When two
        // children share an index, the one stored first is kept.
        if (!index || *index < 0 || *index >= limit || data.presets.count((int)*index) != 0)
            continue;

        // Children of a converted bank already carry this product's name, so the upgrade inside
        // parsePresetXml does not convert their content again. A preset that fails to parse leaves
        // its slot empty and the rest of the bank is still read.
        if (auto preset = parsePresetXml(std::move(child), {}))
            data.presets.emplace((int)*index, std::move(*preset));
    }
    return data;
}

std::unique_ptr<juce::XmlElement> PresetManager::takeNextPresetChild(juce::XmlElement& bankElement)
{
    // Children are taken off the front and other ones deleted, so a bank is read in one pass.
    while (auto* first = bankElement.getFirstChildElement())
    {
        // Passing false detaches the child without deleting it, and the unique_ptr on the next
        // line becomes its owner. A child with another tag is destroyed at the end of its turn, so
        // the loop always shortens the list and ends.
        bankElement.removeChildElement(first, false);
        std::unique_ptr<juce::XmlElement> child(first);
        if (isTag(*child, PresetXml::preset))
            return child;
    }
    return nullptr;
}

bool PresetManager::importPresetXml(bool insert, int bank, int index,
                                    std::unique_ptr<juce::XmlElement> element, const juce::String& nameHint,
                                    const PresetNameRule& admissibleName)
{
    auto data = parsePresetXml(std::move(element), nameHint);
    if (!data)
        return false;
    // The rule runs on the name after cleaning and fallback, so it sees neither control characters
    // nor the raw attribute. An empty function leaves the name as it is.
    if (admissibleName)
        data->name = admissibleName(data->name);
    return storePresetData(insert, bank, index, *data);
}

bool PresetManager::importBankXml(int position, std::unique_ptr<juce::XmlElement> element,
                                  const juce::String& nameHint, const PresetNameRule& admissibleName)
{
    {
        // Refuses before the costly parsing when no change is possible. The inner block ends the
        // lock here, so a large bank is decoded without holding up writers.
        const juce::ScopedReadLock sl(lock);
        if (!canChange_())
            return false;
    }

    auto data = parseBankXml(std::move(element), nameHint);
    if (!data)
        return false;
    // Only the names of the presets go through the rule. The bank keeps the name that parseBankXml
    // gave it.
    if (admissibleName)
        for (auto& entry : data->presets)
            entry.second.name = admissibleName(entry.second.name);
    return insertBankData(position, *data);
}

//==============================================================================
// Comparing

bool PresetManager::PresetData::isSameAsStoredPreset(PresetManager& manager, int bank, int preset,
                                                     const CompareOptions& options) const
{
    if (name != manager.getPresetName(bank, preset) || productName != manager.getProductName())
        return false;

    if (options.compareFlag && flag != manager.getPresetFlag(bank, preset))
        return false;

    juce::MemoryBlock stored;
    manager.getPresetContent(bank, preset, stored);
    // The sizes are compared first, so memcmp never reads past the shorter block. Empty blocks
    // skip it because their data pointers may be null, which memcmp does not allow even for a
    // length of zero.
    return content.getSize() == stored.getSize() &&
           (content.isEmpty() || std::memcmp(content.getData(), stored.getData(), content.getSize()) == 0);
}

bool PresetManager::BankData::isSameAsStoredBank(PresetManager& manager, int bank,
                                                 const CompareOptions& options) const
{
    if (name != manager.getBankName(bank) || allowCondition != manager.getBankAllowCondition(bank) ||
        createdWithVersionCode != manager.getBankCreatedWithVersionCode(bank) ||
        productName != manager.getProductName())
        return false;

    for (int slot = 0; slot < manager.getNumPresets(bank); ++slot)
    {
        const auto entry = presets.find(slot);
        // Equality here means a mismatch: either there is an entry and the stored slot is empty,
        // or there is no entry and the slot is filled.
        if ((entry != presets.end()) == manager.isPresetEmpty(bank, slot))
            return false;
        if (entry != presets.end() && !entry->second.isSameAsStoredPreset(manager, bank, slot, options))
            return false;
    }
    return true;
}

//==============================================================================
// Factory merge

int PresetManager::mergeNewFactoryBanks(PresetManager& factory)
{
    // Returns -1 on failure, 0 when there is nothing to merge or another process was first, and
    // otherwise the number of new factory banks. The write lock is held to the end, so the
    // positions worked out below stay valid until the listeners have been told.
    const juce::ScopedWriteLock sl(lock);
    if (&factory == this || !canChange_() || !factory.isOpen())
        return -1;

    const int userVersion = getUserVersion();
    if (userVersion < 0)
        return -1;
    if (userVersion > 0x10000)
        return 0;

    int found = 0;
    std::vector<BankData> banks;
    for (int bank = 0; bank < factory.getNumBanks(); ++bank)
    {
        // A factory bank is new when its version is above the one stored in the user's database.
        // With a stored version of 5, banks created with 4 or 5 are passed over and one created
        // with 6 is taken.
        if (userVersion >= factory.getBankCreatedWithVersionCode(bank))
            continue;

        // Counted even when refused, so a bad factory bank is not offered again after the merge.
        ++found;
        // Going through XML puts factory banks under the same checks and content conversion as
        // imported files. A failed export gives null, which parseBankXml turns into no data, so
        // that bank is left out.
        if (auto data = parseBankXml(factory.bankToXml(bank, false), factory.getBankName(bank)))
            banks.push_back(std::move(*data));
    }

    // New banks go after the existing ones. With three banks present, two new ones land at
    // positions 3 and 4.
    const int firstPosition = (int)cache.bankIdByIndex.size();
    bool mergedElsewhere = false;
    const bool merged = change_("merge the factory banks",
                                [&]
                                {
                                    // Read under the write lock: another process may have merged
                                    // since this one read the version.
                                    const int current = readUserVersion();
                                    if (current < 0)
                                        return Writes::failed;
                                    // Any difference counts, not just a higher number, because the
                                    // banks were chosen by comparing with the version read
                                    // earlier. Nothing is written in that case.
                                    mergedElsewhere = current != userVersion;
                                    if (mergedElsewhere)
                                        return Writes::done;

                                    for (size_t i = 0; i < banks.size(); ++i)
                                        if (!writeBankData_(firstPosition + (int)i, banks[i]))
                                            return Writes::failed;
                                    // Written last, so a bank that fails leaves before the version
                                    // moves on. It is stored even when no bank was new.
                                    return writtenIf_(setUserVersion(kVersionCode));
                                });
    if (!merged)
        return -1;

    if (mergedElsewhere)
    {
        // The database holds a different number from the one read at the start, so the cached one
        // must not be used any longer.
        cachedUserVersion = -1;
        return 0;
    }

    cachedUserVersion = kVersionCode;
    // Runs over the banks written, not over the number found, because a refused bank has no
    // position. Ascending order means each position announced is right once the earlier ones have
    // been applied.
    for (int position = firstPosition; position < firstPosition + (int)banks.size(); ++position)
    {
        announce_(PresetActions::bankInserted, {position});
        listeners.call([position](Listener& l) { l.bankInserted(position); });
    }
    // Includes refused banks: three found with one refused gives 3, although only two insertions
    // were announced.
    return found;
}

} // namespace vj
