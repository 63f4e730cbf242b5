#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** A local settings file ("preferences.xml", "versioncheck.xml", the inspector's settings) in
    juce::PropertiesFile's XML form: a root "PROPERTIES" holding one "VALUE" element per key, with
    the key in "name" and the text in "val", or, for a value that is itself XML, as the element's
    first child.

    juce::PropertiesFile reads the file with JUCE's unguarded parser, turns an XML value back into
    text with JUCE's single-line writer (which crashes on an element after text) and parses every
    value again when it saves. This class reads the file through GuardedXmlReader, turns an XML
    value into text with SingleLineXmlWriter, and writes every value as a "val" attribute, which
    both classes read back as the same text. A file it refuses (not a regular file, larger than
    kMaxFileBytes, refused by the reader, or with another root) is renamed to the first free name of
    "<name>.refused", "<name>.2.refused", "<name>.3.refused" and so on, never over an older copy, so
    that its text stays on disk while the settings start from their defaults; when it cannot be
    moved, this object never writes over it. A named pipe or a device is refused before it is
    opened, so reading one never blocks.

    The values are a juce::PropertySet and share its lock. */
class SettingsFile : public juce::PropertySet
{
public:
    static constexpr juce::int64 kMaxFileBytes = 1 << 20;
    /** Refused copies kept of one file; with all of them taken, a refused file stays in place. */
    static constexpr int kMaxRefusedCopies = 1000;

    enum class Saving
    {
        onRequest,     ///< by save, saveIfNeeded and the destructor
        onEveryChange, ///< also after every change of a value
    };

    SettingsFile(const juce::File& file, Saving saving);
    /** Saves pending changes. */
    ~SettingsFile() override;

    const juce::File& getFile() const noexcept { return file; }

    /** Why the file was refused when it was opened, or an empty text. */
    const juce::String& getRefusal() const noexcept { return refusal; }

    /** Writes every value; false when the file could not be written. */
    bool save();
    /** Saves when a value changed since the last save; true when nothing needed writing. */
    bool saveIfNeeded();
    bool needsToBeSaved() const;

    /** The key's leading decimal integer (vj::readLeadingInteger), limited to minimum .. maximum;
        the default for a missing key. */
    juce::int64 getInteger(juce::StringRef key, juce::int64 defaultValue, juce::int64 minimum,
                           juce::int64 maximum) const;

    /** Where the refused file's copy number 1, 2, 3 ... goes. */
    static juce::File getRefusedCopy(const juce::File& file, int number);

    /** Reads a settings file's text into values, or answers why it is refused (nothing is read then). */
    static juce::String parse(const juce::String& text, juce::StringPairArray& values);

protected:
    void propertyChanged() override;

private:
    /** Reads the file; answers why it is refused. */
    juce::String load_();
    /** Renames the refused file to its first free copy name; false when it stays. */
    bool moveAside_() const;

    const juce::File file;
    const Saving saving;
    juce::String refusal;
    bool needsWriting = false;
    bool mayWrite = true;

    JUCE_DECLARE_NON_COPYABLE(SettingsFile)
};

} // namespace vj
