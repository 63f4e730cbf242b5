#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace jaxo
{

/** A component W whose painting is a function object set by its owner. With save-state mode 1 or 2
    the function runs inside a saved and restored graphics state. */
template <class W> class WithLambdaPaint : public W
{
public:
    using W::W;

    std::function<void(juce::Graphics&)> paintFunction;
    int saveStateMode = 0;

    void paint(juce::Graphics& g) override
    {
        if (!paintFunction)
            return;
        if (saveStateMode == 0)
        {
            paintFunction(g);
            return;
        }
        const juce::Graphics::ScopedSaveState saved(g);
        paintFunction(g);
    }
};

} // namespace jaxo
