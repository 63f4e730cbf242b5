/*
 * Keeps a registry of effect prototypes and answers lookups on them by class id, by category and
 * by numeric parameter id. An effect is filled with parameters first, each id shifted by that
 * effect's offset, and then handed to addEffect, which takes ownership and indexes the ids it
 * finds at that moment. The id index holds raw pointers into the owned effects, so replacing or
 * removing an effect must purge its entries before the effect is deleted. Callers who want an
 * object of their own get a new instance or a clone, while the find methods return the catalogue's
 * own objects. Ids with no parameter behind them live in a separate table, consulted second.
 */
#include "vj/core/PluginCatalog.h"

namespace vj
{
PluginCatalog::CatalogEffect::CatalogEffect(const juce::String& classId_, const juce::String& name_,
                                            int idOffset_, int type_, const juce::String& category_)
    : Effect(classId_, name_, type_, category_), idOffset(idOffset_)
{
    // Done in the constructor so that this group precedes any that a caller adds.
    addGroup("", "");
}

// Shifts the id before passing the parameter on, so effects can number their parameters from the
// same small range: with idOffset 1000, id 5 is stored as 1005. The parameter must not be null.
Parameter& PluginCatalog::CatalogEffect::addParameter(std::unique_ptr<Parameter> parameter,
                                                      const juce::String& groupName)
{
    // A parameter that is already attached keeps its id, and one without an id stays without.
    if (!parameter->isAttached() && parameter->hasId())
        parameter->setId(parameter->getId() + idOffset);
    return Effect::addParameter(std::move(parameter), groupName);
}

//==============================================================================
PluginCatalog::PluginCatalog(const juce::StringArray& names)
{
    for (const auto& name : names)
        addCategory(name, name);
    // The category with the empty name comes last and takes effects that name no category. If the
    // list already held an empty name, this call changes nothing.
    addCategory({}, {});
}

// Same as the constructor above, but with a title that may differ from the lookup name.
PluginCatalog::PluginCatalog(const std::vector<std::pair<juce::String, juce::String>>& namesAndTitles)
{
    for (const auto& [name, title] : namesAndTitles)
        addCategory(name, title);
    addCategory({}, {});
}

PluginCatalog::~PluginCatalog() = default;

void PluginCatalog::addCategory(const juce::String& name, const juce::String& title)
{
    // The first registration wins: a repeated name keeps its title and items, and is not listed
    // twice in categoryNames.
    if (categories.count(name) != 0)
        return;
    // A category reuses ParameterGroup, with effect class ids as its items.
    categories[name] = std::make_unique<ParameterGroup>(ParameterGroup{name, title, {}});
    categoryNames.add(name);
}

// Takes ownership and indexes the effect. Its parameters must be complete by now, since ids are
// read only once, here.
void PluginCatalog::addEffect(std::unique_ptr<CatalogEffect> effect)
{
    jassert(effect != nullptr);
    // The raw pointer stays usable after the unique_ptr has been moved into the map.
    auto* added = effect.get();
    const auto classId = added->getClassId();

    if (auto previous = effects.find(classId); previous != effects.end())
    {
        // The replaced effect's ids must not keep pointing at its deleted parameters.
        for (auto entry = idMap.begin(); entry != idMap.end();)
            entry = entry->second.effect == previous->second.get() ? idMap.erase(entry) : std::next(entry);
    }
    // Assigning over an existing entry deletes the previous effect, so the purge above, which
    // compares against its address, has to run first.
    effects[classId] = std::move(effect);
    classIds.add(classId);

    // An effect whose category is not registered is still found by class id; it just appears in no
    // category.
    if (auto* category = findCategory(added->getCategory()))
        category->items.add(classId);

    // Runs backwards so that the lowest index wins a duplicate id: if parameters 0 and 3 both have
    // id 1005, 3 is written first and 0 then overwrites it. An id already held by another effect
    // passes to this one.
    for (int i = added->getNumParameters() - 1; i >= 0; --i)
    {
        auto* parameter = added->getParameter(i);
        if (!parameter->hasId())
            continue;
        idMap[parameter->getId()] = IdEntry{added, parameter};
        maxId = juce::jmax(maxId, parameter->getId());
    }
}

// Deletes the effect, so pointers obtained earlier from the find methods for it become invalid.
// maxId is not lowered.
void PluginCatalog::removeEffect(const juce::String& classId)
{
    const auto found = effects.find(classId);
    if (found == effects.end())
        return;

    // Matching on the owning effect, not on the id, spares an id that a later effect has taken
    // over.
    for (auto entry = idMap.begin(); entry != idMap.end();)
        entry = entry->second.effect == found->second.get() ? idMap.erase(entry) : std::next(entry);
    effects.erase(found);

    // removeString takes out every match, so no listing of the class id is left behind.
    classIds.removeString(classId);
    for (auto& [name, category] : categories)
        category->items.removeString(classId);
}

// The catalogue keeps ownership; the pointer lasts until the effect is replaced or removed.
PluginCatalog::CatalogEffect* PluginCatalog::findEffect(const juce::String& classId) const
{
    const auto found = effects.find(classId);
    return found != effects.end() ? found->second.get() : nullptr;
}

// The caller owns the result, which is null for an unknown class id.
std::unique_ptr<Effect> PluginCatalog::createEffect(const juce::String& classId) const
{
    if (auto* effect = findEffect(classId))
        return effect->createInstance();
    return nullptr;
}

// Returns the prototype's own parameter, so a change made through it affects the catalogue.
Parameter* PluginCatalog::findParameter(const juce::String& classId, const juce::String& name) const
{
    if (auto* effect = findEffect(classId))
        return effect->findParameter(name);
    return nullptr;
}

std::unique_ptr<Parameter> PluginCatalog::cloneParameter(const juce::String& classId,
                                                         const juce::String& name) const
{
    if (auto* parameter = findParameter(classId, name))
        return parameter->clone();
    return nullptr;
}

// Categories are held by pointer, so a result stays valid when others are added.
ParameterGroup* PluginCatalog::findCategory(const juce::String& name) const
{
    const auto found = categories.find(name);
    return found != categories.end() ? found->second.get() : nullptr;
}

// An unknown name is ignored; no category is created for it.
void PluginCatalog::setCategoryTitle(const juce::String& name, const juce::String& title)
{
    if (auto* category = findCategory(name))
        category->title = title;
}

// Expects the id after the offset was added. Extra ids give null, as they have no parameter.
Parameter* PluginCatalog::findParameterById(int id) const
{
    const auto found = idMap.find(id);
    return found != idMap.end() ? found->second.parameter : nullptr;
}

// Both outputs are left untouched when the id is unknown, so read them only after true.
bool PluginCatalog::findEffectAndParameterById(int id, CatalogEffect*& effect, Parameter*& parameter) const
{
    const auto found = idMap.find(id);
    if (found == idMap.end())
        return false;
    effect = found->second.effect;
    parameter = found->second.parameter;
    return true;
}

// A real parameter takes precedence over an extra id with the same number; an id in neither table
// gives 0.
float PluginCatalog::getDefaultNormalisedForId(int id) const
{
    if (auto* parameter = findParameterById(id))
        return parameter->getDefaultNormalised();
    return getExtraIdDefault(id);
}

juce::String PluginCatalog::getLabelForId(int id) const
{
    if (auto* parameter = findParameterById(id))
        return parameter->getLabel();
    return getExtraIdLabel(id);
}

// Adding the same id again replaces its label and default. maxId covers both tables: with
// parameters up to 1005, an extra id of 2000 raises it to 2000, while 7 leaves it.
void PluginCatalog::addExtraId(int id, const juce::String& label, float defaultNormalised)
{
    extraIds[id] = ExtraId{label, defaultNormalised};
    maxId = juce::jmax(maxId, id);
}

juce::String PluginCatalog::getExtraIdLabel(int id) const
{
    const auto found = extraIds.find(id);
    return found != extraIds.end() ? found->second.label : juce::String();
}

float PluginCatalog::getExtraIdDefault(int id) const
{
    const auto found = extraIds.find(id);
    return found != extraIds.end() ? found->second.defaultNormalised : 0.0f;
}

//==============================================================================
namespace
{
// Together with valuesOf, splits the pairs into two arrays of equal length and order, so index i
// in one belongs to index i in the other.
juce::StringArray textsOf(const std::vector<std::pair<juce::String, float>>& items)
{
    juce::StringArray texts;
    for (const auto& item : items)
        texts.add(item.first);
    return texts;
}

juce::Array<float> valuesOf(const std::vector<std::pair<juce::String, float>>& items)
{
    juce::Array<float> values;
    for (const auto& item : items)
        values.add(item.second);
    return values;
}
} // namespace

// Like the other factories below, only builds the object and hands it to the caller; nothing is
// registered until it is added to an effect. This one takes no id.
std::unique_ptr<ConstantParameter> PluginCatalog::newConstantParameter(const juce::String& name,
                                                                       int engineIndex, float value)
{
    return std::make_unique<ConstantParameter>(name, engineIndex, value);
}

// The id is the one before the effect's offset.
std::unique_ptr<FloatParameter> PluginCatalog::newFloatParameter(int id, const juce::String& name,
                                                                 const juce::String& label,
                                                                 float defaultValue, const juce::String& unit,
                                                                 const juce::String& extraText)
{
    return std::make_unique<FloatParameter>(id, name, label, defaultValue, unit, extraText);
}

std::unique_ptr<BoolParameter> PluginCatalog::newBoolParameter(int id, const juce::String& name,
                                                               const juce::String& label, bool defaultValue,
                                                               const juce::String& offText,
                                                               const juce::String& onText,
                                                               const juce::String& extraText)
{
    return std::make_unique<BoolParameter>(id, name, label, defaultValue, offText, onText, extraText);
}

// The default is an index into itemTexts, not a value.
std::unique_ptr<DiscreteParameter> PluginCatalog::newDiscreteParameter(int id, const juce::String& name,
                                                                       const juce::String& label,
                                                                       int defaultIndex,
                                                                       const juce::StringArray& itemTexts,
                                                                       const juce::String& extraText)
{
    return std::make_unique<DiscreteParameter>(id, name, label, defaultIndex, itemTexts, extraText);
}

// Each text carries its own value here: {"Low", 0.2} and {"High", 0.9} become texts Low, High and
// values 0.2, 0.9.
std::unique_ptr<ListParameter>
PluginCatalog::newListParameter(int id, const juce::String& name, const juce::String& label,
                                const std::vector<std::pair<juce::String, float>>& items,
                                const juce::String& extraText)
{
    return std::make_unique<ListParameter>(id, name, label, textsOf(items), valuesOf(items), extraText);
}

std::unique_ptr<StringParameter> PluginCatalog::newStringParameter(const juce::String& name,
                                                                   const juce::String& label,
                                                                   const juce::String& defaultText,
                                                                   const juce::String& extraText)
{
    return std::make_unique<StringParameter>(name, label, defaultText, extraText);
}

std::unique_ptr<EventParameter> PluginCatalog::newEventParameter(int id, const juce::String& name,
                                                                 const juce::String& label, float value,
                                                                 const juce::String& extraText)
{
    return std::make_unique<EventParameter>(id, name, label, value, extraText);
}

// The engine variants also take an engine index, which the id offset does not touch.
std::unique_ptr<EngineContinuousParameter>
PluginCatalog::newEngineContinuousParameter(int id, const juce::String& name, const juce::String& label,
                                            int engineIndex, float defaultValue, const juce::String& unit,
                                            const juce::String& extraText)
{
    return std::make_unique<EngineContinuousParameter>(id, name, label, engineIndex, defaultValue, unit,
                                                       extraText);
}

std::unique_ptr<EngineBoolParameter>
PluginCatalog::newEngineBoolParameter(int id, const juce::String& name, const juce::String& label,
                                      int engineIndex, bool defaultValue, const juce::String& offText,
                                      const juce::String& onText, const juce::String& extraText)
{
    return std::make_unique<EngineBoolParameter>(id, name, label, engineIndex, defaultValue, offText, onText,
                                                 extraText);
}

std::unique_ptr<EngineDiscreteParameter>
PluginCatalog::newEngineDiscreteParameter(int id, const juce::String& name, const juce::String& label,
                                          int engineIndex, int defaultIndex,
                                          const juce::StringArray& itemTexts, const juce::String& extraText)
{
    return std::make_unique<EngineDiscreteParameter>(id, name, label, engineIndex, defaultIndex, itemTexts,
                                                     extraText);
}

std::unique_ptr<EngineListParameter> PluginCatalog::newEngineListParameter(
    int id, const juce::String& name, const juce::String& label, int engineIndex,
    const std::vector<std::pair<juce::String, float>>& items, const juce::String& extraText)
{
    return std::make_unique<EngineListParameter>(id, name, label, engineIndex, textsOf(items),
                                                 valuesOf(items), extraText);
}

// One id covers three engine indices: the free value, the synced choice and the switch. Several
// neighbouring arguments convert silently between int, float and bool, so a swapped pair would
// still compile.
std::unique_ptr<EngineSyncableParameter> PluginCatalog::newEngineSyncableParameter(
    int id, const juce::String& name, const juce::String& label, int freeEngineIndex, float freeDefaultValue,
    const juce::String& unit, int syncedEngineIndex, int syncedDefaultIndex,
    const juce::StringArray& syncedItemTexts, int switchEngineIndex, bool switchDefault,
    const juce::String& extraText)
{
    return std::make_unique<EngineSyncableParameter>(id, name, label, freeEngineIndex, freeDefaultValue, unit,
                                                     syncedEngineIndex, syncedDefaultIndex, syncedItemTexts,
                                                     switchEngineIndex, switchDefault, extraText);
}

} // namespace vj
