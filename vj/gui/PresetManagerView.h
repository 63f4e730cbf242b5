#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** What an editor content keeps in step with the core's current preset: the preset browser
    (PluginPresetManagerComponent, in the presets layer above this one) implements it, so the
    widgets layer can follow the browser without depending on that layer. Held through weak
    references: a deleted browser is simply no longer followed. */
class PresetManagerView
{
public:
    virtual ~PresetManagerView() = default;

    /** Selects the core's source preset when it is a preset of the browser's database (as
        `PluginCore::findSourcePreset` finds it); otherwise leaves the selection alone. */
    virtual void selectSourcePreset() = 0;
    virtual void setLoadedPresetName(const juce::String& name) = 0;
    virtual void setDirtyIndicatorVisible(bool visible) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE(PresetManagerView)
};

} // namespace vj
