#pragma once

#include "Tavis/TavisCoreListener.h"
#include "Tavis/TavisSetup.h"
#include "vj/core/PluginAutomation.h"
#include "vj/core/PluginCore.h"

/**
    The processor base of the product family, between the framework core and the product core. Every
    instance starts from the user's start state ("initial.bin", made from "default.bin" on first use),
    offers two comparison slots A and B, and owns the scribble notes of the current setup, announcing
    each change to its listeners.

    All operations run on the message thread. State loads go into the running setup without the
    processor's callback lock.
*/
class TavisCore : public vj::PluginCore
{
public:
    /** The name under which a preset of that name may join the user's presets: the name rule's
        (`vj::PresetNames::clean`), except that the start state's name (exact case) is reserved, so
        such a preset is renamed. */
    static juce::String admissiblePresetName(const juce::String& name);

    /** A host parameter of the family: the host id is "ta" followed by the parameter name. */
    class Automation : public vj::PluginAutomation
    {
    public:
        Automation(TavisCore& core, const vj::ParameterRef& ref);

        bool matches(const vj::ParameterRef& ref) const override;
        const vj::ParameterRef* getParameterRef() const override { return &ref; }
        void sendValueToHost() override;
        void applyHostValue(bool changed) override;

    private:
        TavisCore& tavisCore;
        vj::ParameterRef ref;
    };

    explicit TavisCore(const Settings& settings);
    ~TavisCore() override;

    /** The product's version, "1.0.1". */
    virtual juce::String getVersionNumber() const = 0;
    virtual int getBuildNumber() const { return 0; }
    virtual juce::String getBuildTag() const { return {}; }

    /** "1.0.1 (VST3, Intel 64-bit, #2565)", with the build tag before the bracket when asked. */
    juce::String getVersionText(bool withBuildTag) const;
    juce::String getWrapperTypeName() const;

    /** Writes the setup-only state to the file through a temporary file, so a failed write keeps the
        old file. On success the state counts as saved under "Initial Preset", with the database id
        presetId; 0 (the start state's own) records an empty id. */
    juce::Result writeStateFile(const juce::File& file, int presetId);
    const juce::File& getDefaultStateFile() const noexcept { return defaultStateFile; }
    const juce::File& getInitialStateFile() const noexcept { return initialStateFile; }

    void storeStateInOtherSlot();
    void selectABSlot(bool slotA);
    bool isSlotAActive() const noexcept { return slotAActive; }

    int addScribble(const juce::String& text, juce::Point<int> position, float height);
    void removeScribble(int id);
    void setScribbleText(int id, const juce::String& text);
    void setScribbleHeight(int id, float height);
    void setScribblePosition(int id, juce::Point<int> position);

    using vj::PluginCore::addListener;
    using vj::PluginCore::removeListener;
    void addListener(TavisCoreListener* listener);
    void removeListener(TavisCoreListener* listener);

    TavisSetup& getTavisSetup();
    void decayMeters(int elapsedMs);
    void loadFirstUserPreset();

private:
    juce::File defaultStateFile;
    juce::File initialStateFile;
    bool slotAActive = true;
    juce::MemoryBlock otherSlotState;
    juce::ListenerList<TavisCoreListener> tavisListeners;
};
