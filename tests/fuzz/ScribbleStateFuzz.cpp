// libFuzzer target: every input is the "scribbles" part of a state, put into the product's own
// state and loaded in the three modes; whatever loads meets the notes' bounds and is written
// back as it was read.

#include "FuzzSupport.h"

#include "Tavis/TavisSetup.h"
#include "vj/core/base/GuardedXmlReader.h"

#include <cmath>

namespace
{
// Aborts unless the notes now held by the setup keep their limits on count, id, text length,
// height and position, and each map key equals the id of its note.
void requireBoundedScribbles(vj::PluginCore& core)
{
    auto* setup = dynamic_cast<TavisSetup*>(core.getSetup());
    vj::fuzz::requireThat(setup != nullptr);
    const auto& scribbles = setup->getScribbles();
    vj::fuzz::requireThat((int)scribbles.size() <= Scribble::kMaxCount);
    for (const auto& [id, scribble] : scribbles)
    {
        vj::fuzz::requireThat(id >= 0 && id <= Scribble::kMaxId && id == scribble->id);
        vj::fuzz::requireThat(scribble->text.length() <= Scribble::kMaxTextLength);
        vj::fuzz::requireThat(std::isfinite(scribble->height) && scribble->height >= 0.0f &&
                              scribble->height <= Scribble::kMaxHeight);
        // A NaN coordinate fails these comparisons too, so no separate finiteness check is needed.
        vj::fuzz::requireThat(std::abs(scribble->position.x) <= Scribble::kMaxCoordinate &&
                              std::abs(scribble->position.y) <= Scribble::kMaxCoordinate);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& product = vj::fuzz::productCore();
    auto& core = product.get();

    auto parsed = vj::GuardedXmlReader::parseUtf8(reinterpret_cast<const char*>(data), size);
    if (parsed.element == nullptr ||
        !(parsed.element->hasTagName("scribbles") || parsed.element->hasTagName("scribble")))
        return 0;
    // A lone note is wrapped in a list, so both input forms take the same path from here on.
    if (parsed.element->hasTagName("scribble"))
    {
        auto list = std::make_unique<juce::XmlElement>("scribbles");
        list->addChildElement(parsed.element.release());
        parsed.element = std::move(list);
    }

    auto state = core.createStateXml(0);
    vj::fuzz::requireThat(state != nullptr);
    // The setup element may be the root of the state or a child of it.
    auto* setup = state->hasTagName("setup") ? state.get() : state->getChildByName("setup");
    vj::fuzz::requireThat(setup != nullptr);
    // The core's own list is removed first, so that the input supplies the only one.
    if (auto* old = setup->getChildByName("scribbles"))
        setup->removeChildElement(old, true);
    // The state now owns the list and parsed.element is null.
    setup->addChildElement(parsed.element.release());

    for (int mode : {0, 1, 2})
    {
        // A refusal is a valid outcome; the bounds and the round trip apply only to a state that
        // loaded.
        if (core.loadStateXml(*state, mode).isNotEmpty())
            continue;
        requireBoundedScribbles(core);

        juce::MemoryBlock written, rewritten;
        core.writeState(written, 0);
        // The comparison is between two writes and not with the input, since loading may normalise
        // what it was given. The read back uses mode 0 whichever mode loaded the state.
        vj::fuzz::requireThat(core.readState(written.getData(), written.getSize(), 0).isEmpty());
        core.writeState(rewritten, 0);
        vj::fuzz::requireThat(written == rewritten);
    }
    return 0;
}
