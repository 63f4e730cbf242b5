/*
 * Splits a text at the separator into an ordered list and joins it again. Parsing and adding both
 * append, so a list can be built up from several texts; clear empties it first where that is
 * wanted.
 */
#include "vj/core/base/TokenList.h"

namespace vj
{

TokenList::TokenList() : separator(";") {}

TokenList::TokenList(const juce::String& text) : TokenList()
{
    parse(text);
}

void TokenList::parse(const juce::String& text)
{
    if (text.isEmpty())
        return;

    int start = 0;

    for (;;)
    {
        const int end = text.indexOf(start, separator);

        // The rest after the last separator is a token even when empty: "a;;b" gives "a", "" and
        // "b", and "a;" gives "a" and "".
        if (end < 0)
        {
            tokens.add(text.substring(start));
            return;
        }

        tokens.add(text.substring(start, end));
        start = end + separator.length();
    }
}

void TokenList::add(const juce::String& token)
{
    tokens.add(token);
}

void TokenList::add(int value)
{
    tokens.add(juce::String(value));
}

void TokenList::append(const TokenList& other)
{
    // Appending a list to itself goes through a copy, so the source does not grow while it is
    // read.
    if (&other == this)
    {
        const auto copy = tokens;
        tokens.addArray(copy);
        return;
    }

    tokens.addArray(other.tokens);
}

juce::String TokenList::get(int index) const
{
    return tokens[index];
}

TokenList TokenList::subList(int start) const
{
    TokenList result;
    result.tokens.addArray(tokens, juce::jmax(0, start));
    return result;
}

void TokenList::remove(int index)
{
    tokens.remove(index);
}

void TokenList::clear()
{
    tokens.clear();
}

juce::String TokenList::toString() const
{
    return tokens.joinIntoString(separator);
}

} // namespace vj
