/*
 * Keeps an effect's parameters and groups, copies them into new instances and moves parameter
 * state to and from XML. The parameter list owns the objects in order, while the name map holds
 * plain pointers into it, so the two must change together. Loading runs twice: first on a
 * throwaway instance, then on the effect itself once the trial has found no error.
 */
#include "vj/core/Effect.h"

#include "vj/core/base/Identifiers.h"

namespace vj
{
bool ParameterGroupList::add(const juce::String& name, const juce::String& title)
{
    if (find(name) != nullptr)
        return false;
    // Each group sits in its own allocation, so pointers handed out by get() and find() stay valid
    // when the vector grows.
    groups.push_back(std::make_unique<ParameterGroup>(ParameterGroup{name, title, {}}));
    return true;
}

ParameterGroup* ParameterGroupList::get(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, size()) ? groups[(size_t)index].get() : nullptr;
}

ParameterGroup* ParameterGroupList::find(const juce::String& name) const noexcept
{
    for (const auto& group : groups)
        if (group->name == name)
            return group.get();
    return nullptr;
}

//==============================================================================
const char* const Effect::legacyAliasClassId = "TA_DYNAMICS_LEGACY";
const char* const Effect::aliasSuccessorClassId = "TA_DYNAMICS";

Effect::Effect(const juce::String& classId_, const juce::String& name_, int type_,
               const juce::String& category_)
    : classId(classId_), name(name_), type(type_), category(category_)
{
}

Effect::~Effect() = default;

Parameter& Effect::addParameter(std::unique_ptr<Parameter> parameter, const juce::String& groupName)
{
    jassert(parameter != nullptr);
    // Taken before the move below empties the pointer. The object itself does not move, so the
    // reference and the map entry stay good.
    auto& added = *parameter;
    if (!added.isAttached())
        added.attachTo(*this);
    parametersByName[added.getName()] = &added;
    parameters.push_back(std::move(parameter));
    // The name is appended without a duplicate check, so two parameters of one name in the same
    // group list it twice.
    if (auto* group = groups.find(groupName))
        group->items.add(added.getName());
    return added;
}

Parameter* Effect::getParameter(int index) const noexcept
{
    return juce::isPositiveAndBelow(index, getNumParameters()) ? parameters[(size_t)index].get() : nullptr;
}

Parameter* Effect::findParameter(const juce::String& parameterName) const
{
    const auto found = parametersByName.find(parameterName);
    return found != parametersByName.end() ? found->second : nullptr;
}

std::unique_ptr<Effect> Effect::createInstance() const
{
    // Builds a plain Effect even when called on a derived class, so nothing a subclass adds is
    // carried over.
    auto instance = std::make_unique<Effect>(classId, name, type, category);
    instance->properties = properties;
    for (int i = 0; i < groups.size(); ++i)
    {
        // The new effect starts without groups, so while group names are unique each add()
        // succeeds and index i means the same group on both sides.
        const auto& group = *groups.get(i);
        instance->groups.add(group.name, group.title);
        instance->groups.get(i)->items = group.items;
    }
    for (const auto& parameter : parameters)
    {
        // Does not go through addParameter(), since the group items were copied above and would be
        // added a second time. Walking in list order keeps the rule that the last parameter of a
        // name owns the lookup.
        auto copy = parameter->clone();
        copy->attachTo(*instance);
        instance->parametersByName[copy->getName()] = copy.get();
        instance->parameters.push_back(std::move(copy));
    }
    return instance;
}

std::unique_ptr<juce::XmlElement> Effect::createXml() const
{
    auto element = std::make_unique<juce::XmlElement>("effect");
    element->setAttribute("id", classId);
    auto* list = element->createNewChildElement("parameters");
    for (const auto& parameter : parameters)
        if (parameter->isPersistent())
            if (auto child = parameter->writeXml())
                list->addChildElement(child.release());
    return element;
}

juce::String Effect::loadXml(const juce::XmlElement& element, int flags)
{
    // Reading is deterministic, so a trial load into a copy finds any error before this effect changes.
    auto trial = createInstance();
    // Calls loadParameters() and not loadXml(), which would make another trial copy of the copy
    // without end.
    if (auto error = trial->loadParameters(element, flags); error.isNotEmpty())
        return error;

    const auto error = loadParameters(element, flags);
    jassert(error.isEmpty());
    return error;
}

// Applies each value as soon as it is read, so an error leaves the earlier parameters changed.
// Call it through loadXml(), whose trial run catches that.
juce::String Effect::loadParameters(const juce::XmlElement& element, int flags)
{
    const auto id = element.getStringAttribute("id");
    if (id != classId)
    {
        if (classId == aliasSuccessorClassId && id == legacyAliasClassId)
            return {};
        return "Mismatching class id: \"" + classId + "\" expected, got \"" + id + "\" instead ";
    }

    // A state without a parameter list counts as success and changes nothing.
    const auto* list = element.getChildByName("parameters");
    if (list == nullptr)
        return {};

    for (const auto* child : list->getChildWithTagNameIterator(ParameterXml::tag))
    {
        if (!child->hasAttribute(ParameterXml::nameAttribute))
            return "Parameter is missing its \"name\" attribute, which is required";

        // Names this effect does not have are skipped, not reported, so a state with extra
        // parameters still loads.
        auto* parameter = findParameter(child->getStringAttribute(ParameterXml::nameAttribute));
        if (parameter == nullptr)
            continue;

        // The flags are separate bits. With 0, constants are skipped and preset-excluded
        // parameters are read; with 1, both are skipped; with 5 (1 + 4), constants are read unless
        // they are excluded from presets.
        const bool presetSkipsIt = parameter->isExcludedFromPresets() && (flags & loadingPreset) != 0;
        const bool constantSkipped =
            parameter->getKind() == Parameter::kindConstant && (flags & loadingConstants) == 0;
        if (presetSkipsIt || constantSkipped)
            continue;

        if (auto error = parameter->readXml(*child); error.isNotEmpty())
            return error;
    }
    return {};
}

} // namespace vj
