#include "Tavis/Scribble.h"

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

    id = element.getIntAttribute("id");
    text = element.getStringAttribute("text");
    position = {element.getIntAttribute("x"), element.getIntAttribute("y")};
    height = (float)element.getDoubleAttribute("height");
    return true;
}
