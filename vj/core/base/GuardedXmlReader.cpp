/*
 * Parses XML text with juce::XmlDocument only after checking that the parser can take it.
 * parseUtf8 and parseFile turn bytes into a string and pass it to parse, which builds the document
 * only when findHazard answers with an empty text. findHazard checks the encoding first, because
 * its later steps decode the text, and looks for DTD declarations before HazardScan runs, because
 * the scan assumes there are none. The scan moves one cursor through the text, counts open
 * elements in an integer and ends on a hazard, at the end of the data or when the document element
 * ends.
 */
#include "vj/core/base/GuardedXmlReader.h"

#include "vj/core/base/RegularFileReader.h"

#include <climits>
#include <cstring>
#include <limits>

namespace vj
{

namespace
{

/** Walks text the way juce::XmlDocument reads it (after its header and
    without a DTD), keeping the element depth in a counter where the parser
    would recurse. Each step below mirrors one step of the parser; where the
    parser would report a fatal error the text is refused, since the parser's
    answer would be no element anyway. */
class HazardScan
{
public:
    // The cursor points into the caller's string without copying it, so that string must outlive
    // the scan.
    HazardScan(const juce::String& text, int limit) : input(text.getCharPointer()), maxDepth(limit) {}

    // An empty answer also covers a text that merely runs out of data: outOfData ends the scan
    // without being a hazard.
    juce::String run()
    {
        skipWhiteSpace_();
        if (hazard.isEmpty() && !outOfData)
            scanDocumentElement_();
        return hazard;
    }

private:
    using Pointer = juce::String::CharPointerType;

    enum class Element
    {
        none,   ///< no element: the parent's child list ends here
        closed, ///< an element without children
        opened, ///< its children follow
    };

    // What one pass over an element's children tells the depth loop: go on at this level, leave
    // it, enter a child, or end the scan.
    enum class Step
    {
        next,
        close,
        descend,
        stop,
    };

    static bool isIdentifierChar_(juce::juce_wchar c) noexcept
    {
        // The parser's own table: ASCII letters, digits and "_-:."; nothing in 128..159;
        // above that, any letter or digit.
        if (c < 128)
            return juce::CharacterFunctions::isLetterOrDigit(c) || c == '_' || c == '-' || c == ':' ||
                   c == '.';
        if (c < 160)
            return false;
        return juce::CharacterFunctions::isLetterOrDigit(c);
    }

    // Returns its argument when no name starts there, which is how readElement_ detects a missing
    // name. The terminating zero is not a name character, so the loop cannot pass the end.
    static Pointer endOfToken_(Pointer p) noexcept
    {
        while (isIdentifierChar_(*p))
            ++p;
        return p;
    }

    void refuse_(const juce::String& why)
    {
        if (hazard.isEmpty())
            hazard = why;
    }

    juce::juce_wchar readNextChar_() noexcept
    {
        const auto c = input.getAndAdvance();
        if (c == 0)
        {
            outOfData = true;
            // Stepping back keeps the cursor on the terminator, so a later read meets the end
            // again.
            --input;
        }
        return c;
    }

    // The sixth character tells the declaration from other instructions: "<?xml version" passes,
    // while "<?xml-stylesheet" has '-' there and does not.
    bool atXmlDeclaration_() const
    {
        if (input.compareUpTo(juce::CharPointer_ASCII("<?xml"), 5) != 0)
            return false;
        const auto after = input[5];
        return after == '?' || juce::CharacterFunctions::isWhitespace(after);
    }

    // Skips blanks, comments and one leading XML declaration, and leaves the cursor on the first
    // other character. Reaching the end, also inside an unclosed comment, sets outOfData. A
    // declaration that follows a comment, an element or text is refused.
    void skipWhiteSpace_()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();
            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }
            if (*input != '<')
                break;

            if (input[1] == '!' && input[2] == '-' && input[3] == '-')
            {
                declarationAllowed = false;
                input += 4;
                const auto close = input.indexOf(juce::CharPointer_ASCII("-->"));
                if (close < 0)
                {
                    outOfData = true;
                    return;
                }
                // The index counts from behind the opening mark: for "<!--a-->" the cursor is on
                // 'a', close is 1, and moving by 4 lands behind the '>'.
                input += close + 3;
                continue;
            }
            if (input[1] == '?')
            {
                if (!declarationAllowed || !atXmlDeclaration_())
                {
                    refuse_("it holds a processing instruction");
                    return;
                }
                declarationAllowed = false;
                input += 2;
                const auto close = input.indexOf(juce::CharPointer_ASCII("?>"));
                if (close < 0)
                {
                    outOfData = true;
                    return;
                }
                input += close + 2;
                continue;
            }
            break;
        }
        declarationAllowed = false;
    }

    /** Skips an entity reference; true when the parser would read its text back as markup. */
    bool skipEntity_()
    {
        ++input;
        for (const char* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        {
            const int length = (int)std::strlen(name);
            if (input.compareIgnoreCaseUpTo(juce::CharPointer_ASCII(name), length) == 0)
            {
                input += length;
                return false;
            }
        }

        if (*input == '#')
        {
            ++input;
            if (*input == 'x' || *input == 'X')
            {
                ++input;
                int digits = 0;
                while (input[0] != ';')
                {
                    // Eight hex digits are accepted; a ninth ends the reference just as a
                    // character that is no hex digit does.
                    if (juce::CharacterFunctions::getHexDigitValue(input[0]) < 0 || ++digits > 8)
                    {
                        // The parser steps over the offending character, even the terminator.
                        if (input[0] == 0)
                        {
                            refuse_("a character reference runs past the end of the text");
                            return false;
                        }
                        break;
                    }
                    ++input;
                }
                ++input;
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                // Any character counts here, digit or not: the reference ends at a ';' or at the
                // thirteenth character, which is stepped over too. At the end of the text the
                // cursor stays on the terminator for the caller to find.
                for (int digits = 0;; ++input)
                {
                    const auto c = input[0];
                    if (c == 0)
                        return false;
                    if (c == ';' || ++digits > 12)
                        break;
                }
                ++input;
            }
            return false;
        }

        // An undefined entity: the parser takes everything up to the next ';' as its name
        // and, without a DTD, that name as its text.
        const bool startsAsMarkup = *input == '<';
        const int semicolon = input.indexOf((juce::juce_wchar)';');
        if (semicolon < 0)
        {
            outOfData = true;
            return false;
        }
        input += semicolon + 1;
        // In "&<b;" the semicolon is at index 2 and the name "<b" counts as markup; in "&<;" it is
        // at index 1 and the lone '<' does not.
        return startsAsMarkup && semicolon > 1;
    }

    // Starts on the opening quote and ends behind the matching one; the other quote kind is
    // ordinary content.
    void skipQuotedString_()
    {
        const auto quote = readNextChar_();
        while (!outOfData)
        {
            const auto c = readNextChar_();
            if (c == quote)
                break;
            // Puts the character back, so that skipEntity_ starts on the '&' and the run below
            // sees its first character.
            --input;

            if (c == '&')
            {
                skipEntity_();
                if (hazard.isNotEmpty())
                    return;
                continue;
            }
            for (;;)
            {
                const auto character = *input;
                if (character == quote)
                {
                    ++input;
                    return;
                }
                if (character == '&')
                    break;
                if (character == 0)
                {
                    refuse_("an attribute value is not closed");
                    outOfData = true;
                    return;
                }
                ++input;
            }
        }
    }

    // Reads one start tag with its attributes, but not its children: the opened answer makes the
    // caller raise its depth counter instead.
    Element readElement_()
    {
        skipWhiteSpace_();
        if (hazard.isNotEmpty() || outOfData || *input != '<')
            return Element::none;

        ++input;
        auto end = endOfToken_(input);
        if (end == input)
        {
            // Blanks may stand between '<' and the name, so "< a>" still opens an element; only a
            // second miss is refused.
            skipWhiteSpace_();
            if (hazard.isNotEmpty())
                return Element::none;
            end = endOfToken_(input);
            if (end == input)
            {
                refuse_("a tag has no name");
                return Element::none;
            }
        }
        input = end;

        for (;;)
        {
            skipWhiteSpace_();
            if (hazard.isNotEmpty())
                return Element::none;
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return Element::closed;
            }
            if (c == '>')
            {
                ++input;
                return Element::opened;
            }
            if (!isIdentifierChar_(c))
            {
                if (!outOfData)
                    refuse_("a tag holds an unexpected character");
                return Element::closed;
            }

            input = endOfToken_(input);
            skipWhiteSpace_();
            if (hazard.isNotEmpty())
                return Element::none;
            if (readNextChar_() != '=')
            {
                refuse_("an attribute has no value");
                return Element::none;
            }
            skipWhiteSpace_();
            if (hazard.isNotEmpty())
                return Element::none;
            if (*input != '"' && *input != '\'')
                return Element::closed; // the parser ends the tag here and reads on as text
            skipQuotedString_();
            if (hazard.isNotEmpty())
                return Element::none;
        }
    }

    // Nothing inside the section is interpreted, so tags in it do not change the depth. The
    // opening mark, already matched by childStep_, is nine characters long.
    Step skipCharacterData_()
    {
        input += 9;
        for (;; ++input)
        {
            const auto c = *input;
            if (c == 0)
            {
                refuse_("a CDATA section is not closed");
                return Step::stop;
            }
            if (c == ']' && input[1] == ']' && input[2] == '>')
            {
                input += 3;
                return Step::next;
            }
        }
    }

    // Consumes text, entities and comments up to the next tag. The '<' stays unread, so that
    // childStep_ decides whether it closes the element, opens a child or starts a CDATA section.
    Step skipText_()
    {
        for (;;)
        {
            const auto c = *input;
            if (c == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;
                    const auto close = input.indexOf(juce::CharPointer_ASCII("-->"));
                    if (close < 0)
                    {
                        refuse_("a comment is not closed");
                        return Step::stop;
                    }
                    input += close + 3;
                    continue;
                }
                return Step::next;
            }
            if (c == 0)
            {
                refuse_("an element is not closed");
                return Step::stop;
            }
            if (c == '&')
            {
                if (skipEntity_())
                    refuse_("an undefined entity would be read as markup");
                if (hazard.isNotEmpty())
                    return Step::stop;
                continue;
            }
            for (;; ++input)
            {
                const auto next = *input;
                if (next == '<' || next == '&')
                    break;
                if (next == 0)
                {
                    refuse_("an element is not closed");
                    return Step::stop;
                }
            }
        }
    }

    /** One pass of the parser's child-element loop. */
    Step childStep_()
    {
        // Blanks before text belong to that text: if no tag follows, the cursor returns here and
        // skipText_ goes over the same characters again, comments included.
        const auto beforeWhiteSpace = input;
        skipWhiteSpace_();
        if (hazard.isNotEmpty() || outOfData)
            return Step::stop;

        if (*input == '<')
        {
            const auto c1 = input[1];
            if (c1 == '/')
            {
                // The name in the closing tag is not compared with the opening one. Without a '>'
                // the cursor stays put and each further pass closes one more level, so the depth
                // loop still ends.
                const auto close = input.indexOf((juce::juce_wchar)'>');
                if (close >= 0)
                    input += close + 1;
                return Step::close;
            }
            // Must come before readElement_, which would refuse "<!" as a tag without a name.
            if (c1 == '!' &&
                juce::CharacterFunctions::compareUpTo(input + 2, juce::CharPointer_ASCII("[CDATA["), 7) == 0)
                return skipCharacterData_();

            switch (readElement_())
            {
            case Element::none:
                return hazard.isEmpty() ? Step::close : Step::stop;
            case Element::closed:
                return Step::next;
            case Element::opened:
                return Step::descend;
            }
        }

        input = beforeWhiteSpace;
        return skipText_();
    }

    // The depth counts open elements, the document element being 1. For "<a><b/><c></c></a>" it
    // goes 1, 1, 2, 1, 0, since b closes in its own tag. Text behind the document element is not
    // walked.
    void scanDocumentElement_()
    {
        if (readElement_() != Element::opened)
            return;
        // With a limit below 1 even an opened document element is refused, while a self-closing
        // one has already returned above.
        if (maxDepth < 1)
            refuse_(depthHazard_());

        for (int depth = 1; depth > 0 && hazard.isEmpty();)
        {
            const auto before = input;
            switch (childStep_())
            {
            case Step::stop:
                return;
            case Step::close:
                --depth;
                break;
            case Step::descend:
                // With a limit of 256, the 256th open element passes and the 257th is refused.
                if (++depth > maxDepth)
                    refuse_(depthHazard_());
                break;
            case Step::next:
                // A pass that changes neither the depth nor the cursor would repeat forever.
                if (input == before)
                    refuse_("it does not parse");
                break;
            }
        }
    }

    juce::String depthHazard_() const
    {
        return "it nests elements deeper than " + juce::String(maxDepth) + " levels";
    }

    Pointer input;
    const int maxDepth;
    // Never cleared once set, so the next childStep_ stops the scan wherever the cursor stands.
    bool outOfData = false;
    bool declarationAllowed = true;
    juce::String hazard;
};

} // namespace

juce::String GuardedXmlReader::findHazard(const juce::String& text, int maxDepth)
{
    // A text made from unchecked bytes may hold bad UTF-8, which the decoder reads past.
    // (The byte count is taken raw: the text's own count decodes it.)
    const auto* bytes = text.toRawUTF8();
    // The length is capped because isValidString takes it as an int.
    if (!juce::CharPointer_UTF8::isValidString(bytes, (int)std::min(std::strlen(bytes), (size_t)INT_MAX)))
        return "it is not valid UTF-8";
    // The search covers the whole text, so a match inside a comment or a CDATA section is refused
    // too.
    if (text.containsIgnoreCase("<!DOCTYPE"))
        return "it holds a DOCTYPE";
    if (text.containsIgnoreCase("<!ENTITY"))
        return "it holds an ENTITY declaration";
    return HazardScan(text, maxDepth).run();
}

GuardedXmlReader::Result GuardedXmlReader::parse(const juce::String& text)
{
    Result result;
    if (text.isEmpty())
    {
        result.error = "it is empty";
        return result;
    }
    if (auto hazard = findHazard(text); hazard.isNotEmpty())
    {
        result.error = hazard;
        return result;
    }

    juce::XmlDocument document(text);
    // The result takes ownership of the tree. A null pointer means failure, and the parser's own
    // reason, if it gives one, is added in brackets.
    result.element = document.getDocumentElement();
    if (result.element == nullptr)
    {
        const auto reason = document.getLastParseError();
        result.error = "it is not XML" + (reason.isNotEmpty() ? " (" + reason + ")" : juce::String());
    }
    return result;
}

GuardedXmlReader::Result GuardedXmlReader::parseUtf8(const char* data, size_t size)
{
    // The first zero byte ends the text: of the five bytes 'a', 'b', 0, 'c', 'd' only two are
    // read, and a buffer that starts with zero counts as empty.
    if (data != nullptr)
        if (const void* zero = std::memchr(data, 0, size))
            size = (size_t)(static_cast<const char*>(zero) - data);

    if (data == nullptr || size == 0)
        return {nullptr, "it is empty"};
    // Leaves room for the four padding bytes and keeps the size within the int that the calls
    // below take.
    if (size > (size_t)std::numeric_limits<int>::max() - 4)
        return {nullptr, "it is too large"};

    // A terminated copy: the UTF-8 decoder may look ahead of the last byte.
    juce::HeapBlock<char> copy(size + 4, true);
    std::memcpy(copy.get(), data, size);
    if (!juce::CharPointer_UTF8::isValidString(copy.get(), (int)size))
        return {nullptr, "it is not valid UTF-8"};

    return parse(juce::String::fromUTF8(copy.get(), (int)size));
}

GuardedXmlReader::Result GuardedXmlReader::parseFile(const juce::File& file)
{
    // The limit is the largest int because the byte count is passed on as one below; a file above
    // it shares the message of an unreadable one.
    const auto read = RegularFileReader::read(file, std::numeric_limits<int>::max());
    switch (read.outcome)
    {
    case RegularFileReader::Outcome::read:
        break;
    case RegularFileReader::Outcome::missing:
        return {nullptr, "it does not exist"};
    case RegularFileReader::Outcome::notRegular:
        return {nullptr, "it is not a regular file"};
    case RegularFileReader::Outcome::unreadable:
    case RegularFileReader::Outcome::tooLarge:
        return {nullptr, "it cannot be read"};
    }
    // Unlike parseUtf8, this also takes UTF-16 text that starts with a byte-order mark, which JUCE
    // converts.
    return parse(juce::String::createStringFromData(read.bytes.getData(), (int)read.bytes.getSize()));
}

} // namespace vj
