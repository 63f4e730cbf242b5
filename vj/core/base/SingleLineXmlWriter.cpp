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
        if (textSeen || hasElementAfterText(*child))
            return true;
    }
    return false;
}
} // namespace

void SingleLineXmlWriter::write(const juce::XmlElement& element, juce::OutputStream& out)
{
    auto format = juce::XmlElement::TextFormat().singleLine();
    if (hasElementAfterText(element))
    {
        format.newLineChars = "";
        format.lineWrapLength = std::numeric_limits<int>::max();
    }
    element.writeTo(out, format);
}

} // namespace vj
