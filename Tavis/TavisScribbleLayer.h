#pragma once

#include "Tavis/TavisScribbleComponent.h"
#include "vj/core/PreferencesSet.h"

#include <map>
#include <memory>

class TavisEditor;

/**
    The editor's scribble notes: one TavisScribbleComponent per record of the current setup, on top
    of the editor's other children, in the setup's order. The notes are made again when a note is
    added or removed and when a state loads, and are all shown or hidden by the "showScribbles"
    preference (missing reads as hidden) without being made again.
*/
class TavisScribbleLayer : private TavisCoreListener
{
public:
    explicit TavisScribbleLayer(TavisEditor& editor);
    ~TavisScribbleLayer() override;

    void rebuildScribbles();
    void updateScribblesVisibility();

    const std::map<int, std::unique_ptr<TavisScribbleComponent>>& getScribbleComponents() const noexcept
    {
        return scribbleComponents;
    }
    const juce::Array<int>& getScribbleIds() const noexcept { return scribbleIds; }

private:
    void scribbleAdded(int) override { rebuildScribbles(); }
    void scribbleRemoved(int) override { rebuildScribbles(); }

    TavisEditor& editor;
    std::map<int, std::unique_ptr<TavisScribbleComponent>> scribbleComponents;
    juce::Array<int> scribbleIds;
    vj::PluginCore::LambdaListener stateListener;
    std::unique_ptr<vj::PreferencesSet::LambdaPreferenceCarer> visibilityCarer;
};
