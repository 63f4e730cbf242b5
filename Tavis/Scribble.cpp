/*
 * Writes one note to an XML element and reads it back. Loading settles whether the id is
 * acceptable before it assigns any member, so a refused element leaves the note as it was.
 */
#include "Tavis/Scribble.h"

#include "vj/core/base/TextUtilities.h"

#include <cmath>
#include <limits>

namespace
{
juce::int64 readInteger(const juce::XmlElement& element, const char* name, juce::int64 limit)
{
    return vj::readLeadingInteger(element.getStringAttribute(name), -limit, limit);
}
} // namespace

std::unique_ptr<juce::XmlElement> Scribble::createXml() const
{
    auto element = std::make_unique<juce::XmlElement>("scribble");
    element->setAttribute("id", id);
    element->setAttribute("text", text);
    element->setAttribute("x", position.x);
    element->setAttribute("y", position.y);
    element->setAttribute("height", (double)height);
    return element;
}

bool Scribble::loadXml(const juce::XmlElement& element)
{
    if (!element.hasTagName("scribble") || !element.hasAttribute("id"))
        return false;
    // The id is read with the widest limit, not kMaxId: a too large id has to stay too large to be
    // refused below, not be limited to a valid one.
    const auto loadedId = readInteger(element, "id", std::numeric_limits<juce::int64>::max());
    if (loadedId < 0 || loadedId > kMaxId)
        return false;

    id = (int)loadedId;
    text = element.getStringAttribute("text").substring(0, kMaxTextLength);
    position = {(int)readInteger(element, "x", kMaxCoordinate),
                (int)readInteger(element, "y", kMaxCoordinate)};
    // Infinity and NaN become 0 before jlimit sees them; a height of 50 becomes 42 and -3 becomes
    // 0.
    const auto loadedHeight = element.getDoubleAttribute("height");
    height = std::isfinite(loadedHeight) ? (float)juce::jlimit(0.0, (double)kMaxHeight, loadedHeight) : 0.0f;
    return true;
}
