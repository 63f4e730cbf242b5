#pragma once

#include "vj/gui/LayoutToken.h"

namespace vj
{

/** A word, a run of white space or a line break in one font and colour; it sits on the bottom of
    its line unless vertically centred in it. */
class TextLayoutToken : public LayoutToken
{
public:
    TextLayoutToken(const juce::String& text, const juce::Font& font, juce::Colour colour, bool isWhitespace,
                    bool verticallyCentred);

    void draw(juce::Graphics& g, int originX, int originY) const override;

    const juce::String text;
    const juce::Font font;
    const juce::Colour colour;
    const bool verticallyCentred;
};

} // namespace vj
