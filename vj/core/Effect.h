#pragma once

#include "vj/core/Parameter.h"

#include <map>
#include <memory>
#include <vector>

namespace vj
{
/** A named list of items with a title: the parameter names of an effect's group, or the class ids of a
    catalog category. */
struct ParameterGroup
{
    juce::String name;
    juce::String title;
    juce::StringArray items;
};

/** Groups in insertion order, looked up by exact name; a name already present is refused. */
class ParameterGroupList
{
public:
    /** Appends a group with no items; answers false and changes nothing when the name is taken. */
    bool add(const juce::String& name, const juce::String& title);
    int size() const noexcept { return (int)groups.size(); }
    /** The group at an index inside the list, else none. */
    ParameterGroup* get(int index) const noexcept;
    ParameterGroup* find(const juce::String& name) const noexcept;

private:
    std::vector<std::unique_ptr<ParameterGroup>> groups;
};

/**
    An effect: a class id, a display name, the effect type id of its DSP model, a category, and its
    parameters, which it owns. Catalog effects hold the prototype parameters of a class; instances made
    from them hold attached clones. The effect's state is the XML element "effect".

    loadXml() is all or nothing: an element that fails part-way leaves every parameter as it was, since
    the element comes from presets, host states or the clipboard.
*/
class Effect
{
public:
    /** loadXml() flag: a preset load, which leaves parameters excluded from presets untouched. */
    static constexpr int loadingPreset = 1;
    /** loadXml() flag: constant parameters are read too. */
    static constexpr int loadingConstants = 4;

    /** The one legacy class id loadXml() accepts for its successor (reading nothing), and that successor. */
    static const char* const legacyAliasClassId;
    static const char* const aliasSuccessorClassId;

    Effect(const juce::String& classId, const juce::String& name, int type, const juce::String& category);
    virtual ~Effect();

    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    /** Takes ownership, attaches the parameter when it has no effect yet and adds its name to the named
        group (to none when the effect has no such group). A later parameter of the same name takes
        over the name lookup; the earlier one stays in the list. */
    Parameter& addParameter(std::unique_ptr<Parameter> parameter, const juce::String& groupName);

    int getNumParameters() const noexcept { return (int)parameters.size(); }
    /** The parameter at an index inside the list, else none. */
    Parameter* getParameter(int index) const noexcept;
    Parameter* findParameter(const juce::String& name) const;
    bool hasParameter(const juce::String& name) const { return findParameter(name) != nullptr; }

    const juce::String& getClassId() const noexcept { return classId; }
    const juce::String& getName() const noexcept { return name; }
    int getType() const noexcept { return type; }
    bool hasType() const noexcept { return type >= 0; }
    const juce::String& getCategory() const noexcept { return category; }
    const juce::StringPairArray& getProperties() const noexcept { return properties; }
    void setProperty(const juce::String& key, const juce::String& value) { properties.set(key, value); }

    int getNumGroups() const noexcept { return groups.size(); }
    ParameterGroup* getGroup(int index) const noexcept { return groups.get(index); }
    ParameterGroup* findGroup(const juce::String& groupName) const noexcept { return groups.find(groupName); }
    bool hasGroup(const juce::String& groupName) const noexcept { return findGroup(groupName) != nullptr; }

    /** A new plain effect with the same fields and groups, holding attached clones of the parameters. */
    std::unique_ptr<Effect> createInstance() const;

    /** Element "effect" ("id" = class id) with a child "parameters" holding every stored parameter. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Reads an "effect" element; answers an error text, empty on success. On error nothing changed. */
    juce::String loadXml(const juce::XmlElement& element, int flags);

protected:
    ParameterGroupList groups;

private:
    juce::String loadParameters(const juce::XmlElement& element, int flags);

    juce::StringPairArray properties{false};
    juce::String classId;
    juce::String name;
    int type;
    juce::String category;
    std::map<juce::String, Parameter*> parametersByName;
    std::vector<std::unique_ptr<Parameter>> parameters;
};

} // namespace vj
