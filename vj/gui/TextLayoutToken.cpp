/*
 * Measures a piece of text when it is constructed and draws it at the place in the line that
 * layout has given it.
 */
#include "vj/gui/TextLayoutToken.h"

namespace vj
{

namespace
{
bool isOnlyLineBreaks(const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly("\r\n");
}
} // namespace

TextLayoutToken::TextLayoutToken(const juce::String& tokenText, const juce::Font& tokenFont,
                                 juce::Colour tokenColour, bool whitespace, bool centred)
    : LayoutToken(isOnlyLineBreaks(tokenText) ? 0 : tokenFont.getStringWidth(tokenText),
                  juce::roundToInt(tokenFont.getHeight()), whitespace, tokenText.containsAnyOf("\r\n")),
      text(tokenText), font(tokenFont), colour(tokenColour), verticallyCentred(centred)
{
}

void TextLayoutToken::draw(juce::Graphics& g, int originX, int originY) const
{
    if (isWhitespace)
        return;
    g.setFont(font);
    g.setColour(colour);
    const int lift = verticallyCentred ? (lineHeight - height) / 2 : lineHeight - height;
    g.drawSingleLineText(text, originX + x, originY + y + juce::roundToInt(font.getAscent()) + lift,
                         juce::Justification::left);
}

} // namespace vj
