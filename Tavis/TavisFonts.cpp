/*
 * Looks typefaces up by name in the shared repository and builds fonts from them at a requested
 * height.
 */
#include "Tavis/TavisFonts.h"

#include "vj/core/PluginResources.h"
#include "vj/gui/box/StuffRepository.h"

namespace TavisFonts
{

juce::Typeface::Ptr getTypeface(const juce::String& name)
{
    if (auto* resources = vj::PluginResources::getInstance())
        if (auto* repository = resources->getStuffRepository())
            if (auto typeface = repository->getTypeface(name))
                return typeface;
    // Reached when the resources, the repository or the typeface is missing. The 12.0f only serves
    // to obtain a typeface; getFont sets the real height.
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain).getTypefacePtr();
}

juce::Font getFont(const juce::String& name, float height)
{
    return juce::Font(getTypeface(name)).withHeight(height);
}

} // namespace TavisFonts
