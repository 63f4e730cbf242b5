#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** An ordered list of texts carried as one text, the tokens joined with ";".

    Action messages, controller assignments and parameter references travel as such texts.
    Empty tokens are kept, so parse (toString()) gives the same tokens back whenever the list
    holds at least one token that is not empty or more than one token.
*/
class TokenList
{
public:
    TokenList();
    explicit TokenList(const juce::String& text);

    /** Appends the pieces of the text split at every separator; an empty text adds nothing. */
    void parse(const juce::String& text);

    void add(const juce::String& token);
    void add(int value);
    void append(const TokenList& other);

    /** The token at index, or an empty text when the index is out of range. */
    juce::String get(int index) const;
    int size() const noexcept { return tokens.size(); }

    /** The tokens from start to the last; the whole list for start <= 0. */
    TokenList subList(int start) const;

    /** Removes one token; an index outside the list changes nothing. */
    void remove(int index);
    void clear();

    juce::String toString() const;

private:
    juce::String separator;
    juce::StringArray tokens;
};

} // namespace vj
