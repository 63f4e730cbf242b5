// libFuzzer target: every input is text pasted from the clipboard, read by the guarded reader
// and loaded as a state of the product's setup.

#include "FuzzSupport.h"

#include "vj/core/base/GuardedXmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& product = vj::fuzz::productCore();
    const auto parsed = vj::GuardedXmlReader::parseUtf8(reinterpret_cast<const char*>(data), size);
    vj::fuzz::requireThat((parsed.element == nullptr) != parsed.error.isEmpty());
    if (parsed.element != nullptr)
        product.loadInEveryMode(*parsed.element);

    // Whatever the reader lets through nests no deeper than a small limit allows.
    const auto text =
        juce::String::fromUTF8(reinterpret_cast<const char*>(data), (int)std::min(size, (size_t)1 << 20));
    if (vj::GuardedXmlReader::findHazard(text, 4).isEmpty())
        if (const auto element = juce::parseXML(text))
        {
            std::function<int(const juce::XmlElement&)> depth = [&](const juce::XmlElement& e)
            {
                int deepest = 0;
                for (auto* child : e.getChildIterator())
                    deepest = std::max(deepest, depth(*child));
                return deepest + 1;
            };
            vj::fuzz::requireThat(depth(*element) <= 5);
        }
    return 0;
}
