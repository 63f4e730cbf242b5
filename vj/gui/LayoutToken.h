#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vj
{

/** One piece of a TokenLayout (a word, a run of white space, a line break or an image), placed
    by the layout pass. White-space tokens are never drawn, never force a wrap and do not count
    in the layout's used width and height. */
class LayoutToken
{
public:
    LayoutToken(int width, int height, bool isWhitespace, bool breaksLine)
        : width(width), height(height), isWhitespace(isWhitespace), breaksLine(breaksLine)
    {
    }
    virtual ~LayoutToken() = default;

    virtual void draw(juce::Graphics& g, int originX, int originY) const = 0;

    int x = 0, y = 0;
    int width, height;
    int line = 0;
    int lineHeight = 0;
    bool isWhitespace;
    /** The line ends after this token. */
    bool breaksLine;
};

} // namespace vj
