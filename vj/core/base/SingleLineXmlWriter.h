#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** Writes an element as XML text on one line, the form state blobs hold.

    JUCE's single-line format streams a null line break (and crashes) where an
    element follows a text node, so an element with such mixed content, which
    only outside input brings, is written with empty line breaks instead: still
    one line, with indenting spaces that read back as nothing. */
struct SingleLineXmlWriter
{
    static void write(const juce::XmlElement& element, juce::OutputStream& out);

    /** The element as one line of text without the XML declaration: the form in which a
        properties file's XML value is read back. */
    static juce::String toText(const juce::XmlElement& element);
};

} // namespace vj
