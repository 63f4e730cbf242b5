/*
 * Generates the documents in code from a few building blocks: a run of opening tags, a root
 * element and a doctype with one entity. hostileXmlShapes combines them around one oddity per
 * document and returns each text with a name describing it. The root is a parameter so that the
 * texts can carry the element name a particular reader expects.
 */
#pragma once

// XML texts that crash, hang or exhaust JUCE's own reader and writer, shared by the tests of every
// reader of outside XML, which read them with runOnSmallStack.

#include "SmallStack.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vj::test
{

struct HostileShape
{
    const char* name;
    juce::String text;
};

/** Whole documents, each refused by the guarded reader; "setup" stands for any root. */
inline std::vector<HostileShape> hostileXmlShapes(const juce::String& root = "setup")
{
    const auto repeated = [](const char* text, int count)
    { return juce::String::repeatedString(text, count); };
    // Opens n elements without closing them; only the plain deep nesting case below adds the
    // matching closing tags.
    const auto deep = [&](int n) { return repeated("<a>", n); };
    const auto open = "<" + root + ">";
    const auto close = "</" + root + ">";
    const auto entityOf = [](const juce::String& name, const juce::String& value)
    { return "<!DOCTYPE r [<!ENTITY " + name + " \"" + value + "\">]>"; };

    // Each entity from l1 to l19 refers ten times to the one before it, so l2 stands for 100
    // copies of l0 and l19 for 10 to the power of 19, although the text itself stays under 2 KB.
    juce::String laughs = "<!DOCTYPE r [<!ENTITY l0 \"<a>ha</a>\">";
    for (int i = 1; i < 20; ++i)
        laughs << "<!ENTITY l" << i << " \"" << repeated(("&l" + juce::String(i - 1) + ";").toRawUTF8(), 10)
               << "\">";
    laughs << "]>" << open << "&l19;" << close;

    // Several texts place an unpaired quote ahead of the deep nesting, so code that measures depth
    // while skipping quoted text could take the tags after it for part of a value and miss them.
    return {
        {"a stray quote inside a tag", open + "<a'>" + deep(300000)},
        {"a quote in a processing instruction", "<? \" ?>" + open + deep(20000)},
        {"a quote in the XML declaration", "<?xml version=\"1.0\" \" ?>" + open + deep(20000)},
        {"a quote in a closing tag", open + "<b></x \">" + deep(20000)},
        {"an unquoted attribute", open + "<x b=y\">" + deep(20000)},
        {"a comment inside a tag", "<" + root + " <!-- \" -->>" + deep(20000)},
        {"a quote in a doctype", "<!DOCTYPE \">" + open + deep(20000)},
        {"a DTD entity whose value is markup", entityOf("e", deep(5000)) + open + "&e;" + close},
        {"a self-referencing DTD entity", entityOf("e", "x&e;y") + open + "&e;" + close},
        {"entities that multiply", laughs},
        {"a processing instruction followed by text", "<" + root + " id=\"X\"><?p?>x" + close},
        {"an undefined entity read back as markup", open + "&" + deep(20000) + ";" + close},
        {"a character reference that swallows a quote", open + "<x v=\"&#x\"\">" + deep(20000)},
        {"a character reference at the end of the text", open + "&#x"},
        {"an attribute quote that swallows markup", open + "<x v='\"'>" + deep(20000)},
        {"plain deep nesting", open + deep(20000) + repeated("</a>", 20000) + close},
        {"a processing instruction inside a tag", "<" + root + " <?p?>>" + deep(20000)},
    };
}

} // namespace vj::test
