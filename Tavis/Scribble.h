#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

/** One note the editor shows over the panel; kept in the setup and saved with its state.

    A note read from a state (a host state, a preset, "initial.bin", the clipboard) meets the bounds
    of one made in the editor: its text is cut to kMaxTextLength characters, the length the text
    dialog allows; a height that is not finite reads as missing (0) and one outside 0 ..
    kMaxHeight, the largest the editor sets, as the nearer limit; each coordinate is limited to
    -kMaxCoordinate .. kMaxCoordinate, far beyond any editor; an id outside 0 .. kMaxId is refused.
    TavisSetup holds at most kMaxCount notes. */
struct Scribble
{
    static constexpr int kMaxTextLength = 32;
    static constexpr float kMaxHeight = 42.0f;
    static constexpr int kMaxCoordinate = 1 << 16;
    static constexpr int kMaxId = 1 << 30;
    static constexpr int kMaxCount = 1000;

    explicit Scribble(int scribbleId) : id(scribbleId) {}

    /** Element "scribble" with "id", "text", "x", "y" and "height". */
    std::unique_ptr<juce::XmlElement> createXml() const;
    /** Reads an element tagged "scribble" with an "id" within the bounds, and limits the other
        values to theirs; answers false and changes nothing otherwise. Missing text, position and
        height read as empty and 0. */
    bool loadXml(const juce::XmlElement& element);

    int id;
    juce::String text;
    juce::Point<int> position;
    float height = 0.0f;
};
