#pragma once

#include "Tavis/Scribble.h"
#include "dsp/effect/TPublicEffect.h"
#include "vj/core/Effect.h"
#include "vj/core/PluginSetup.h"

#include <map>
#include <memory>

/**
    The family's processing setup: one catalog effect instance whose parameters drive one TPublicEffect,
    plus the scribble notes of the state. The setup is its own engine; the product fills the effect and
    its wrapper.

    Threads: the engine operations run on the audio thread, except setParameter, which the message thread
    calls while audio runs (TPublicEffect hands the values over lock-free). Scribbles are message-thread
    data.
*/
class TavisSetup : public vj::PluginSetup, public vj::PluginSetup::Engine
{
public:
    static constexpr int kPowerEngineIndex = 10000;
    static constexpr int kMaxSidechainChannels = 2;

    TavisSetup();
    ~TavisSetup() override;

    vj::PluginSetup::Engine& getEngine() override { return *this; }

    // Engine
    void process(float* const* outputs, const float* const* inputs, int numSamples) override;
    void prepare(float sampleRate, int numInputChannels, int numOutputChannels) override;
    void setSidechainChannels(int numChannels) override;
    void setTempo(double bpm) override;
    void setNonRealtime(bool nonRealtime) override;
    int getLatency(int blockSize) override;
    /** The power switch (engine index 10000) answers 1 when on and 0 when off; other indices go to the
        effect. */
    float setParameter(const vj::ParameterRef& ref, int engineIndex, float value) override;
    void decayMeters(int elapsedMs) override;

    /** The new note's id, or -1 when the setup already holds Scribble::kMaxCount notes. */
    int addScribble(const juce::String& text, juce::Point<int> position, float height);
    bool removeScribble(int id);
    /** The setters require an existing id; each answers whether it stored a different value. */
    bool setScribbleText(int id, const juce::String& text);
    bool setScribbleHeight(int id, float height);
    bool setScribblePosition(int id, juce::Point<int> position);

    const std::map<int, std::unique_ptr<Scribble>>& getScribbles() const noexcept { return scribbles; }
    const juce::Array<int>& getScribbleIds() const noexcept { return scribbleIds; }
    int getNextScribbleId() const noexcept { return nextScribbleId; }

    vj::Effect* getEffectInstance() const noexcept { return effectInstance.get(); }
    TPublicEffect* getPublicEffect() const noexcept { return publicEffect.get(); }

    std::unique_ptr<vj::Effect> createAudioThreadEffect() const override;

protected:
    /** Element "setup" holding the "scribbles". */
    std::unique_ptr<juce::XmlElement> createScribblesXml() const;
    /** Replaces every scribble by those of the element's "scribbles" child, up to Scribble::kMaxCount
        of them; the next id never falls. */
    void loadScribblesXml(const juce::XmlElement& element);

    std::unique_ptr<vj::Effect> effectInstance;
    std::unique_ptr<TPublicEffect> publicEffect;

private:
    /** The scribble with this id, or null. */
    Scribble* findScribble_(int id) const;

    void storeScribble(std::unique_ptr<Scribble> scribble);

    std::map<int, std::unique_ptr<Scribble>> scribbles;
    juce::Array<int> scribbleIds;
    int nextScribbleId = 1;
};
