#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

/** One note the editor shows over the panel; kept in the setup and saved with its state. */
struct Scribble
{
    explicit Scribble(int scribbleId) : id(scribbleId) {}

    /** Element "scribble" with "id", "text", "x", "y" and "height". */
    std::unique_ptr<juce::XmlElement> createXml() const;
    /** Reads an element tagged "scribble" that has an "id"; answers false and changes nothing otherwise.
        Missing text, position and height read as empty and 0. */
    bool loadXml(const juce::XmlElement& element);

    int id;
    juce::String text;
    juce::Point<int> position;
    float height = 0.0f;
};
