/*
 * Writes an XML element as one line, after searching its whole tree for an element that follows
 * text, which decides the line-break settings. Both entry points share that choice.
 */
#include "vj/core/base/SingleLineXmlWriter.h"

namespace vj
{

namespace
{
bool hasElementAfterText(const juce::XmlElement& element)
{
    bool textSeen = false;
    for (auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            textSeen = true;
            continue;
        }
        // textSeen covers one level of siblings: "a<b/>" matches and "<b/>a" does not. Each child
        // is searched with a flag of its own.
        if (textSeen || hasElementAfterText(*child))
            return true;
    }
    return false;
}

juce::XmlElement::TextFormat singleLineFormat(const juce::XmlElement& element)
{
    auto format = juce::XmlElement::TextFormat().singleLine();
    if (hasElementAfterText(element))
    {
        format.newLineChars = "";
        // Keeps a long attribute list from being wrapped and padded with spaces.
        format.lineWrapLength = std::numeric_limits<int>::max();
    }
    return format;
}
} // namespace

void SingleLineXmlWriter::write(const juce::XmlElement& element, juce::OutputStream& out)
{
    element.writeTo(out, singleLineFormat(element));
}

juce::String SingleLineXmlWriter::toText(const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    element.writeTo(out, singleLineFormat(element).withoutHeader());
    return out.toUTF8();
}

} // namespace vj
