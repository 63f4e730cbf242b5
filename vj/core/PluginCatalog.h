#pragma once

#include "vj/core/Effect.h"
#include "vj/core/EngineParameters.h"
#include "vj/core/PlainParameters.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vj
{
/**
    The process-wide register of the effect classes a plug-in offers. Each class is a catalog effect
    holding the prototypes of its parameters; createEffect() makes an instance with its own attached
    copies. Categories group class ids; numeric parameter ids map to their effect and parameter.

    Built on the message thread at start-up (the product derives from it and registers its effects in
    its constructor), read only afterwards.
*/
class PluginCatalog
{
public:
    /** A catalog effect: the prototype of one effect class. */
    class CatalogEffect : public Effect
    {
    public:
        /** Starts with the unnamed group ("", ""). */
        CatalogEffect(const juce::String& classId, const juce::String& name, int idOffset, int type,
                      const juce::String& category);

        /** Adds the id offset to the id of an unattached parameter that has one, then adds it. */
        Parameter& addParameter(std::unique_ptr<Parameter> parameter, const juce::String& groupName);
        /** Appends a group without items; a name already present changes nothing. */
        void addGroup(const juce::String& name, const juce::String& title) { groups.add(name, title); }
        int getIdOffset() const noexcept { return idOffset; }

    private:
        int idOffset;
    };

    /** Categories named by the given texts (title = name), then the unnamed default category. */
    explicit PluginCatalog(const juce::StringArray& categoryNames = {});
    /** Categories from (name, title) pairs, then the unnamed default category. */
    explicit PluginCatalog(const std::vector<std::pair<juce::String, juce::String>>& namesAndTitles);
    virtual ~PluginCatalog();

    PluginCatalog(const PluginCatalog&) = delete;
    PluginCatalog& operator=(const PluginCatalog&) = delete;

    /** Takes ownership; replaces (deletes) an effect registered under the same class id. */
    void addEffect(std::unique_ptr<CatalogEffect> effect);
    void removeEffect(const juce::String& classId);
    bool hasEffectClassId(const juce::String& classId) const { return findEffect(classId) != nullptr; }
    CatalogEffect* findEffect(const juce::String& classId) const;
    /** A new instance owned by the caller, or none for a class id that is not registered. */
    std::unique_ptr<Effect> createEffect(const juce::String& classId) const;
    Parameter* findParameter(const juce::String& classId, const juce::String& name) const;
    std::unique_ptr<Parameter> cloneParameter(const juce::String& classId, const juce::String& name) const;

    int getNumClassIds() const noexcept { return classIds.size(); }
    juce::String getClassId(int index) const { return classIds[index]; }
    int indexOfClassId(const juce::String& classId) const { return classIds.indexOf(classId); }

    int getNumCategories() const noexcept { return categoryNames.size(); }
    juce::String getCategoryName(int index) const { return categoryNames[index]; }
    bool hasCategory(const juce::String& name) const { return findCategory(name) != nullptr; }
    ParameterGroup* findCategory(const juce::String& name) const;
    void setCategoryTitle(const juce::String& name, const juce::String& title);

    Parameter* findParameterById(int id) const;
    /** The catalog effect and prototype parameter registered under a numeric id. */
    bool findEffectAndParameterById(int id, CatalogEffect*& effect, Parameter*& parameter) const;
    bool hasParameterId(int id) const { return idMap.count(id) != 0; }
    bool hasId(int id) const { return hasParameterId(id) || hasExtraId(id); }
    float getDefaultNormalisedForId(int id) const;
    juce::String getLabelForId(int id) const;
    /** Declares an id without a parameter object, replacing an earlier declaration. */
    void addExtraId(int id, const juce::String& label, float defaultNormalised);
    bool hasExtraId(int id) const { return extraIds.count(id) != 0; }
    juce::String getExtraIdLabel(int id) const;
    float getExtraIdDefault(int id) const;
    int getMaxId() const noexcept { return maxId; }

    // Parameter factories: each makes a new unattached parameter; they validate nothing.
    static std::unique_ptr<ConstantParameter> newConstantParameter(const juce::String& name, int engineIndex,
                                                                   float value);
    static std::unique_ptr<FloatParameter> newFloatParameter(int id, const juce::String& name,
                                                             const juce::String& label, float defaultValue,
                                                             const juce::String& unit,
                                                             const juce::String& extraText);
    static std::unique_ptr<BoolParameter>
    newBoolParameter(int id, const juce::String& name, const juce::String& label, bool defaultValue,
                     const juce::String& offText, const juce::String& onText, const juce::String& extraText);
    static std::unique_ptr<DiscreteParameter>
    newDiscreteParameter(int id, const juce::String& name, const juce::String& label, int defaultIndex,
                         const juce::StringArray& itemTexts, const juce::String& extraText);
    /** A list of (text, value) items, starting at item 0. */
    static std::unique_ptr<ListParameter>
    newListParameter(int id, const juce::String& name, const juce::String& label,
                     const std::vector<std::pair<juce::String, float>>& items, const juce::String& extraText);
    static std::unique_ptr<StringParameter> newStringParameter(const juce::String& name,
                                                               const juce::String& label,
                                                               const juce::String& defaultText,
                                                               const juce::String& extraText);
    static std::unique_ptr<EventParameter> newEventParameter(int id, const juce::String& name,
                                                             const juce::String& label, float value,
                                                             const juce::String& extraText);
    static std::unique_ptr<EngineContinuousParameter>
    newEngineContinuousParameter(int id, const juce::String& name, const juce::String& label, int engineIndex,
                                 float defaultValue, const juce::String& unit, const juce::String& extraText);
    static std::unique_ptr<EngineBoolParameter>
    newEngineBoolParameter(int id, const juce::String& name, const juce::String& label, int engineIndex,
                           bool defaultValue, const juce::String& offText, const juce::String& onText,
                           const juce::String& extraText);
    static std::unique_ptr<EngineDiscreteParameter>
    newEngineDiscreteParameter(int id, const juce::String& name, const juce::String& label, int engineIndex,
                               int defaultIndex, const juce::StringArray& itemTexts,
                               const juce::String& extraText);
    static std::unique_ptr<EngineListParameter>
    newEngineListParameter(int id, const juce::String& name, const juce::String& label, int engineIndex,
                           const std::vector<std::pair<juce::String, float>>& items,
                           const juce::String& extraText);
    static std::unique_ptr<EngineSyncableParameter>
    newEngineSyncableParameter(int id, const juce::String& name, const juce::String& label,
                               int freeEngineIndex, float freeDefaultValue, const juce::String& unit,
                               int syncedEngineIndex, int syncedDefaultIndex,
                               const juce::StringArray& syncedItemTexts, int switchEngineIndex,
                               bool switchDefault, const juce::String& extraText);

private:
    struct IdEntry
    {
        CatalogEffect* effect;
        Parameter* parameter;
    };
    struct ExtraId
    {
        juce::String label;
        float defaultNormalised;
    };

    void addCategory(const juce::String& name, const juce::String& title);

    std::map<juce::String, std::unique_ptr<CatalogEffect>> effects;
    juce::StringArray classIds;
    std::map<juce::String, std::unique_ptr<ParameterGroup>> categories;
    juce::StringArray categoryNames;
    std::map<int, IdEntry> idMap;
    std::map<int, ExtraId> extraIds;
    int maxId = -1;
};

} // namespace vj
