#pragma once

#include "vj/gui/box/PaintableComponent.h"

#include <map>
#include <memory>
#include <vector>

namespace vj
{

/** The base of the framework's panels: a paintable component that owns the children added to it
    and files them in a tree of named groups, so that a child can be found, typed and removed by a
    slash-separated path of component names. Every filed child carries its path in the component
    property "vj_componentPath". It does no layout of its own. */
class ComponentContainer : public PaintableComponent
{
public:
    class Group
    {
    public:
        Group(Group* parent, const juce::String& name, juce::Component* component);
        ~Group();

        /** Files the component under its name; nothing when the name is taken. */
        Group* addChild(juce::Component* component, const juce::String& name);
        /** The group the path names exactly from this one, or null. */
        Group* find(const juce::String& path);
        /** Removes every group below this one, deleting their components when asked. */
        void removeAll(bool deleteComponents);
        /** Forgets the child of that name and the groups below it (their components stay). */
        void removeChild(const juce::String& name);

        Group* getParent() const noexcept { return parent; }
        const juce::String& getName() const noexcept { return name; }
        juce::Component* getComponent() const noexcept { return component; }
        const std::map<juce::String, std::unique_ptr<Group>>& getChildren() const noexcept
        {
            return children;
        }

    private:
        juce::String path_() const;
        void forgetPaths_();

        Group* parent;
        std::map<juce::String, std::unique_ptr<Group>> children;
        juce::String name;
        juce::Component* component;
    };

    explicit ComponentContainer(const juce::String& name);
    ~ComponentContainer() override;

    /** Adds the component as a child of the group the path names (the root when empty; a path
        naming no group adds nothing) and files it under its name. The container takes ownership. */
    void addComponent(juce::Component* component, bool visible, const juce::String& groupPath = {});
    void addComponentWithName(const juce::String& name, juce::Component* component, bool visible,
                              const juce::String& groupPath = {});
    void addComponentWithId(const juce::String& componentId, juce::Component* component, bool visible,
                            const juce::String& groupPath = {});
    void addComponentWithNameAndId(const juce::String& name, const juce::String& componentId,
                                   juce::Component* component, bool visible,
                                   const juce::String& groupPath = {});

    /** The component the path names, as T; false (and null) when there is none or it is no T. */
    template <typename T> bool findComponent(const juce::String& path, T** out)
    {
        auto* group = rootGroup->find(path);
        T* found = group != nullptr ? dynamic_cast<T*>(group->getComponent()) : nullptr;
        if (out != nullptr)
            *out = found;
        return found != nullptr;
    }

    bool hasComponent(const juce::String& path) { return rootGroup->find(path) != nullptr; }
    /** The path tried from the root, then from every group below it, depth first in name order. */
    Group* findGroupAnywhere(const juce::String& path);

    /** Removes and deletes the component the path names and everything filed below it. */
    void removeComponent(const juce::String& path);
    void removeComponent(juce::Component* component);
    void removeAllComponents(bool deleteThem);

    void setRemoveChildrenOnDestroy(bool shouldRemove) { removeChildrenOnDestroy = shouldRemove; }
    void setDeleteChildrenOnDestroy(bool shouldDelete) { deleteChildrenOnDestroy = shouldDelete; }

private:
    Group* findAnywhere_(Group& start, const juce::String& path);

    bool removeChildrenOnDestroy = true;
    bool deleteChildrenOnDestroy = true;
    std::unique_ptr<Group> rootGroup;
    // Children given under a name their group already had: shown, not findable, still owned.
    std::vector<std::unique_ptr<juce::Component>> unfiled;

    JUCE_DECLARE_NON_COPYABLE(ComponentContainer)
};

/** The path a container filed the component under; empty when it has none. */
juce::String getComponentPath(const juce::Component& component);

} // namespace vj
