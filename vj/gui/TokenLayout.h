#pragma once

#include "vj/gui/LayoutToken.h"
#include "vj/gui/box/ScaledImage.h"

namespace vj
{

/** A small rich-text engine: text cut into tokens (words, runs of white space, line breaks) in
    given fonts and colours, mixed with images, wrapped into lines of a given width and justified.

    A line breaks after a line-break token, after an image and before a word that would pass the
    width; white space at the end of a line stays on it, and a word wider than the width gets a
    line of its own. */
class TokenLayout
{
public:
    TokenLayout() = default;

    void clear();
    void addText(const juce::String& text, const juce::Font& font, juce::Colour colour,
                 bool verticallyCentred);
    void setText(const juce::String& text, const juce::Font& font, juce::Colour colour,
                 bool verticallyCentred);
    void addImage(const ScaledImage& image);

    void layout(int maxWidth, juce::Justification justification);

    /** Extents of the tokens that are not white space; 0 when there are none. */
    int getHeight() const;
    int getUsedWidth() const;
    int getLineWidth(int line) const;
    /** The width of the last layout pass, -1 before any. */
    int getLayoutWidth() const { return layoutWidth; }
    int getNumLines() const { return lineCount; }
    int getNumTokens() const { return tokens.size(); }
    const LayoutToken& getToken(int index) const { return *tokens.getUnchecked(index); }

    void draw(juce::Graphics& g, int x, int y) const;
    /** Draws the laid-out text placed in the area by the justification's flags. */
    void drawWithin(juce::Graphics& g, int x, int y, int width, int height,
                    juce::Justification justification) const;

private:
    template <typename Predicate> int extent_(Predicate include, bool horizontal) const;

    juce::OwnedArray<LayoutToken> tokens;
    int lineCount = 0;
    int layoutWidth = -1;
};

} // namespace vj
