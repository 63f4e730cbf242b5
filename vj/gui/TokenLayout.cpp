/*
 * Cuts text into tokens, places them with images on lines and paints them. addText and addImage
 * append to the owned token list, layout walks that list to give each token its position and line,
 * and the measuring and drawing methods read those positions back. The list, lineCount and
 * layoutWidth are shared state, so layout has to run after the last token is added and before
 * anything is measured or drawn.
 */
#include "vj/gui/TokenLayout.h"

#include "vj/gui/ImageLayoutToken.h"
#include "vj/gui/TextLayoutToken.h"

namespace vj
{

namespace
{
enum class CharacterClass
{
    lineBreak,
    whitespace,
    other,
};

CharacterClass classify(juce::juce_wchar c)
{
    // Line breaks are tested first because isWhitespace is also true for '\r' and '\n'; in the
    // other order they would count as plain white space.
    if (c == '\r' || c == '\n')
        return CharacterClass::lineBreak;
    if (juce::CharacterFunctions::isWhitespace(c))
        return CharacterClass::whitespace;
    return CharacterClass::other;
}
} // namespace

void TokenLayout::clear()
{
    tokens.clear();
    lineCount = 0;
}

void TokenLayout::addText(const juce::String& text, const juce::Font& font, juce::Colour colour,
                          bool verticallyCentred)
{
    juce::String current;
    CharacterClass currentClass = CharacterClass::other;

    const auto emit = [&]
    {
        if (current.isEmpty())
            return;
        tokens.add(new TextLayoutToken(current, font, colour, currentClass != CharacterClass::other,
                                       verticallyCentred));
        current.clear();
    };

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        const auto characterClass = classify(c);
        // A "\r\n" pair stays one token, while any other line break starts its own: "a\r\n\nb"
        // gives "a", "\r\n", "\n" and "b".
        const bool joinsCarriageReturn = c == '\n' && current == "\r";
        if (!joinsCarriageReturn &&
            (characterClass == CharacterClass::lineBreak || characterClass != currentClass))
            emit();
        current += c;
        currentClass = characterClass;
    }
    emit();
}

void TokenLayout::setText(const juce::String& text, const juce::Font& font, juce::Colour colour,
                          bool verticallyCentred)
{
    clear();
    addText(text, font, colour, verticallyCentred);
}

void TokenLayout::addImage(const ScaledImage& image)
{
    tokens.add(new ImageLayoutToken(image));
}

void TokenLayout::layout(int maxWidth, juce::Justification justification)
{
    int x = 0, y = 0, line = 0, lineHeight = 0, lineStart = 0;
    // Gives the tokens of a finished line their common height, which is known only once its last
    // token has been seen.
    const auto closeLine = [&](int end)
    {
        for (int i = lineStart; i < end; ++i)
            tokens.getUnchecked(i)->lineHeight = lineHeight;
        lineStart = end;
    };

    for (int i = 0; i < tokens.size(); ++i)
    {
        auto& token = *tokens.getUnchecked(i);
        token.x = x;
        token.y = y;
        token.line = line;
        lineHeight = juce::jmax(lineHeight, token.height);

        if (i == tokens.size() - 1)
            break;

        bool wrap = token.breaksLine;
        if (!wrap)
        {
            x += token.width;
            const auto& next = *tokens.getUnchecked(i + 1);
            // White space does not wrap by width. With maxWidth 100 and x at 80, a word 20 wide
            // still fits, and one 21 wide moves to the next line.
            wrap = !next.isWhitespace && maxWidth < x + next.width;
        }
        if (wrap)
        {
            // closeLine and y both need the finished line's height, so lineHeight is reset only
            // after them.
            closeLine(i + 1);
            ++line;
            y += lineHeight;
            lineHeight = 0;
            x = 0;
        }
    }
    closeLine(tokens.size());
    // An empty layout still counts as one line, and a line break in last place opens no further
    // line.
    lineCount = line + 1;

    const int flags = justification.getFlags();
    if ((flags & juce::Justification::left) == 0)
    {
        for (int l = lineCount; --l >= 0;)
        {
            // Measured before the tokens of this line move, because getLineWidth reads their x.
            // White space at the line's end is left out of the width.
            const int used = getLineWidth(l);
            const int shift = (flags & juce::Justification::horizontallyCentred) != 0 ? (maxWidth - used) / 2
                              : (flags & juce::Justification::right) != 0             ? maxWidth - used
                                                                                      : 0;
            for (auto* token : tokens)
            {
                if (token->line != l)
                    continue;
                // An image is centred between its own x and the right edge, for right
                // justification too: x 20, width 40 and maxWidth 100 add 20.
                if (dynamic_cast<ImageLayoutToken*>(token) != nullptr)
                    token->x += (maxWidth - token->width - token->x) / 2;
                else
                    token->x += shift;
            }
        }
    }
    layoutWidth = maxWidth;
}

template <typename Predicate> int TokenLayout::extent_(Predicate include, bool horizontal) const
{
    int extent = 0;
    for (const auto* token : tokens)
        if (!token->isWhitespace && include(*token))
            extent = juce::jmax(extent, horizontal ? token->x + token->width : token->y + token->height);
    return extent;
}

int TokenLayout::getHeight() const
{
    return extent_([](const LayoutToken&) { return true; }, false);
}

int TokenLayout::getUsedWidth() const
{
    return extent_([](const LayoutToken&) { return true; }, true);
}

int TokenLayout::getLineWidth(int line) const
{
    return extent_([line](const LayoutToken& t) { return t.line == line; }, true);
}

void TokenLayout::draw(juce::Graphics& g, int x, int y) const
{
    for (int i = tokens.size(); --i >= 0;)
        tokens.getUnchecked(i)->draw(g, x, y);
}

void TokenLayout::drawWithin(juce::Graphics& g, int x, int y, int width, int height,
                             juce::Justification justification) const
{
    const int flags = justification.getFlags();
    // The lines are already justified within layoutWidth, so the block moves as a whole: width 200
    // and layoutWidth 120 add 40 to x.
    if ((flags & juce::Justification::horizontallyCentred) != 0)
        x += (width - layoutWidth) / 2;
    else if ((flags & juce::Justification::right) != 0)
        x += width - layoutWidth;

    if ((flags & juce::Justification::verticallyCentred) != 0)
        y += (height - getHeight()) / 2;
    else if ((flags & juce::Justification::bottom) != 0)
        y += height - getHeight();
    draw(g, x, y);
}

} // namespace vj
