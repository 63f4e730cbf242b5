#pragma once

#include "vj/core/base/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

namespace vj
{

/** Typed per-user preferences shared by every plug-in instance of the process.

    Each preference has an integer id, a key and a juce::var value. Values are
    stored as JSON texts in a SettingsFile, one entry per key, so that a
    file written by an older version (missing keys) or a newer one (unknown keys)
    still loads: missing keys keep their defaults, unknown keys stay untouched.
    Message thread only; listeners are called synchronously from setValue. */
class PreferencesSet : private juce::Timer
{
public:
    /** Ids registered by the framework itself. The product family uses ids from
        0x2000000 upward, the product from 1 upward. */
    enum FrameworkId
    {
        kConfirmOverwritingPreset = 0x1000000,
        kConfirmLosingChanges = 0x1000001,
        kLastDialogDirectory = 0x1000002,
        kShowTooltips = 0x1000003,
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void preferenceChanged(PreferencesSet& set, int id) = 0;
    };

    /** Binds one user of a preference to the set; adds itself as a listener
        for its whole life. */
    class Carer : public Listener
    {
    public:
        explicit Carer(PreferencesSet& set);
        ~Carer() override;

        void preferenceChanged(PreferencesSet& set, int id) override = 0;
        virtual void refresh() { update(); }
        virtual void update() = 0;

        void setSaveOnChange(bool shouldSave) { saveOnChange = shouldSave; }

    protected:
        PreferencesSet& set;
        bool saveOnChange = false;
    };

    class SinglePreferenceCarer : public Carer
    {
    public:
        SinglePreferenceCarer(PreferencesSet& set, int id);
        void preferenceChanged(PreferencesSet& set, int id) override;
        int getId() const { return id; }

    protected:
        const int id;
    };

    /** Button carers, defined with the widgets (vj/gui). */
    class RadioCarer;
    class SwitchCarer;

    class LambdaPreferenceCarer : public SinglePreferenceCarer
    {
    public:
        LambdaPreferenceCarer(PreferencesSet& set, int id, std::function<void()> callback);
        void update() override;

    private:
        std::function<void()> callback;
    };

    /** Keeps a combo box's selection and an integer preference in step: the
        preference holds the selected item index, or the item id when
        setUseItemIds(true). */
    class ComboBoxCarer : public SinglePreferenceCarer, private juce::ComboBox::Listener
    {
    public:
        ComboBoxCarer(PreferencesSet& set, int id, juce::ComboBox& comboBox);
        ~ComboBoxCarer() override;

        void setUseItemIds(bool shouldUseIds) { useItemIds = shouldUseIds; }
        void update() override;

    private:
        void comboBoxChanged(juce::ComboBox*) override;

        juce::ComboBox& comboBox;
        bool useItemIds = false;
    };

    PreferencesSet() = default;
    ~PreferencesSet() override;

    /** Sets key and value of the id to the default, replacing an earlier
        registration of the same id. */
    void registerPreference(int id, const juce::String& key, const juce::var& defaultValue, bool saveNow);

    /** The current value; a shared void value for an unregistered id. */
    const juce::var& getValue(int id) const;

    /** Stores a new value. False, and nothing happens, for an unregistered id
        or a value equal to the stored one. */
    bool setValue(int id, const juce::var& value, bool saveNow, bool notify);

    /** Saves and detaches the previous file, then attaches this one (no
        automatic saving); a file the settings reader refuses is moved aside. */
    void setFile(const juce::File& file);
    /** Reads every registered key the file holds through GuardedJsonReader; a text it refuses
        or that is no JSON loads as a void value. */
    void load();
    bool save();

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }
    bool hasListener(Listener* listener) const { return listeners.contains(listener); }

    SettingsFile* getPropertiesFile() const { return file.get(); }

    /** Registers the four framework preferences without saving. */
    void registerFrameworkPreferences();

private:
    void timerCallback() override;

    std::map<int, juce::var> values;
    std::map<int, juce::String> keys;
    std::unique_ptr<SettingsFile> file;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(PreferencesSet)
};

} // namespace vj
