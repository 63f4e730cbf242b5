/*
 * Loads named text values from an XML file at construction and writes the whole set back on
 * request, after changes or at destruction. The constructor runs load_, and a refusal leads to
 * moveAside_, whose result decides whether later saves may touch the path. Changes arrive through
 * propertyChanged, which raises needsWriting; save lowers it after a successful write. The
 * property set's lock is re-entrant, so these methods can call one another while holding it.
 */
#include "vj/core/base/SettingsFile.h"

#include "vj/core/base/GuardedXmlReader.h"
#include "vj/core/base/RegularFileReader.h"
#include "vj/core/base/SingleLineXmlWriter.h"
#include "vj/core/base/TextUtilities.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace vj
{

namespace
{
const char* const kRootTag = "PROPERTIES";
const char* const kValueTag = "VALUE";
const char* const kNameAttribute = "name";
const char* const kValueAttribute = "val";

/** Renames the source to the target unless the target exists, in one step where the file system
    can; false when the target exists or the rename failed. */
bool renameWithoutReplacing(const juce::File& source, const juce::File& target)
{
    const auto* from = source.getFullPathName().toRawUTF8();
    const auto* to = target.getFullPathName().toRawUTF8();
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    // These two errors mean that the kernel or file system does not support the no-replace flag.
    // Others, such as EEXIST for a taken name, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // Plain rename replaces an existing target, hence the check before it.
    return !target.exists() && ::rename(from, to) == 0;
}
} // namespace

SettingsFile::SettingsFile(const juce::File& fileToUse, Saving savingMode)
    : file(fileToUse), saving(savingMode)
{
    refusal = load_();
    // A refused folder also stops here, because existsAsFile is false for it; load_ has already
    // cleared mayWrite.
    if (refusal.isEmpty() || !file.existsAsFile())
        return;

    mayWrite = moveAside_();
}

juce::File SettingsFile::getRefusedCopy(const juce::File& file, int number)
{
    const auto count = number > 1 ? "." + juce::String(number) : juce::String();
    return file.getSiblingFile(file.getFileName() + count + ".refused");
}

bool SettingsFile::moveAside_() const
{
    for (int number = 1; number <= kMaxRefusedCopies; ++number)
    {
        if (renameWithoutReplacing(file, getRefusedCopy(file, number)))
            return true;
        // A failed rename to a name that is still free means that the file itself cannot be moved,
        // so higher numbers would not help. A taken name leads to the next number.
        if (!getRefusedCopy(file, number).exists())
            return false;
    }
    return false;
}

SettingsFile::~SettingsFile()
{
    // The base class is destroyed after this body, so its values are still there to write.
    saveIfNeeded();
}

juce::String SettingsFile::parse(const juce::String& text, juce::StringPairArray& values)
{
    const auto parsed = GuardedXmlReader::parse(text);
    if (!parsed)
        return parsed.error;
    if (!parsed.element->hasTagName(kRootTag))
        return "its root element is not " + juce::String(kRootTag);

    for (const auto* entry : parsed.element->getChildWithTagNameIterator(kValueTag))
    {
        const auto name = entry->getStringAttribute(kNameAttribute);
        if (name.isEmpty())
            continue;
        // A child element takes precedence over the "val" attribute. For a repeated name the last
        // entry wins, since set replaces the earlier value.
        const auto* xmlValue = entry->getFirstChildElement();
        values.set(name, xmlValue != nullptr ? SingleLineXmlWriter::toText(*xmlValue)
                                             : entry->getStringAttribute(kValueAttribute));
    }
    return {};
}

juce::String SettingsFile::load_()
{
    if (!file.exists())
        return {};
    if (file.isDirectory())
    {
        mayWrite = false;
        return "it is a folder";
    }

    const auto read = RegularFileReader::read(file, kMaxFileBytes);
    switch (read.outcome)
    {
    case RegularFileReader::Outcome::read:
        break;
    // The file vanished after the exists check; like a file that was absent from the start, this
    // is no refusal.
    case RegularFileReader::Outcome::missing:
        return {};
    case RegularFileReader::Outcome::notRegular:
        return "it is not a regular file";
    case RegularFileReader::Outcome::unreadable:
        return "it cannot be read";
    case RegularFileReader::Outcome::tooLarge:
        return "it is larger than " + juce::String(kMaxFileBytes) + " bytes";
    }
    const auto& bytes = read.bytes;

    // Values are collected apart, so a refused text leaves the property set as it was. The size
    // limit of 1048576 bytes also keeps the cast to int below in range.
    juce::StringPairArray values;
    const auto error =
        parse(juce::String::createStringFromData(bytes.getData(), (int)bytes.getSize()), values);
    if (error.isEmpty())
    {
        const juce::ScopedLock sl(getLock());
        // Adding to the array directly does not call propertyChanged, so loading neither marks the
        // settings as changed nor triggers a save.
        getAllProperties().addArray(values);
    }
    return error;
}

bool SettingsFile::save()
{
    const juce::ScopedLock sl(getLock());
    if (!mayWrite || file == juce::File() || file.isDirectory() ||
        !file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement root(kRootTag);
    const auto& values = getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = root.createNewChildElement(kValueTag);
        entry->setAttribute(kNameAttribute, values.getAllKeys()[i]);
        entry->setAttribute(kValueAttribute, values.getAllValues()[i]);
    }

    if (!root.writeTo(file, {}))
        return false;
    // Reached only after a successful write; a failed one leaves the flag raised, and saveIfNeeded
    // tries again.
    needsWriting = false;
    return true;
}

bool SettingsFile::saveIfNeeded()
{
    const juce::ScopedLock sl(getLock());
    return !needsWriting || save();
}

bool SettingsFile::needsToBeSaved() const
{
    const juce::ScopedLock sl(getLock());
    return needsWriting;
}

juce::int64 SettingsFile::getInteger(juce::StringRef key, juce::int64 defaultValue, juce::int64 minimum,
                                     juce::int64 maximum) const
{
    const juce::ScopedLock sl(getLock());
    // A key that is present but holds empty text does not get the default; its text goes to
    // readLeadingInteger. The lock keeps the key from being removed between the two calls.
    if (!containsKey(key))
        return defaultValue;
    return readLeadingInteger(getValue(key), minimum, maximum);
}

void SettingsFile::propertyChanged()
{
    const juce::ScopedLock sl(getLock());
    needsWriting = true;
    if (saving == Saving::onEveryChange)
        save();
}

} // namespace vj
