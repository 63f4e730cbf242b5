/*
 * Keeps a tree of groups in step with the component tree: adding parents a component under a
 * group's component and files it there by name, and removing undoes both. The path written into a
 * filed component's properties leads from the component back to its group. Groups hold plain
 * component pointers, so removal has a fixed order: detach the component, unfile it, then delete
 * it, because unfiling still writes to its properties.
 */
#include "vj/gui/ComponentContainer.h"

namespace vj
{

namespace
{
const juce::Identifier componentPathProperty{"vj_componentPath"};
} // namespace

// A missing property reads as a void var, whose string is empty.
juce::String getComponentPath(const juce::Component& component)
{
    return component.getProperties()[componentPathProperty].toString();
}

//==============================================================================
ComponentContainer::Group::Group(Group* p, const juce::String& n, juce::Component* c)
    : parent(p), name(n), component(c)
{
}

// Destroys the groups below through their unique_ptrs but deletes no component.
ComponentContainer::Group::~Group() = default;

juce::String ComponentContainer::Group::path_() const
{
    // Inserting at the front turns the upward walk into top-down order. The root has no parent and
    // is left out, so "gain" inside "panel" gives "panel/gain".
    juce::StringArray names;
    for (auto* group = this; group != nullptr && group->parent != nullptr; group = group->parent)
        names.insert(0, group->name);
    return names.joinIntoString("/");
}

ComponentContainer::Group* ComponentContainer::Group::addChild(juce::Component* child,
                                                               const juce::String& childName)
{
    // Checked first because the assignment below would replace the group already there, along with
    // its subtree.
    if (children.count(childName) != 0)
        return nullptr;
    auto& group = children[childName] = std::make_unique<Group>(this, childName, child);
    child->getProperties().set(componentPathProperty, group->path_());
    return group.get();
}

ComponentContainer::Group* ComponentContainer::Group::find(const juce::String& path)
{
    // An empty path yields no tokens and returns this group itself.
    auto* group = this;
    for (const auto& part : juce::StringArray::fromTokens(path, "/", ""))
    {
        const auto it = group->children.find(part);
        if (it == group->children.end())
            return nullptr;
        group = it->second.get();
    }
    return group;
}

void ComponentContainer::Group::forgetPaths_()
{
    for (auto& [childName, child] : children)
        child->forgetPaths_();
    // The root's component is the container, whose own property may hold its path in an outer
    // container.
    if (component != nullptr && parent != nullptr)
        component->getProperties().remove(componentPathProperty);
}

void ComponentContainer::Group::removeChild(const juce::String& childName)
{
    const auto it = children.find(childName);
    if (it == children.end())
        return;
    it->second->forgetPaths_();
    children.erase(it);
}

void ComponentContainer::Group::removeAll(bool deleteComponents)
{
    if (children.empty())
        return;
    // Names are copied because removeChild erases map entries while the loop runs.
    juce::StringArray names;
    for (const auto& entry : children)
        names.add(entry.first);

    // No relative positioner may refer to a sibling that is going away.
    for (int i = names.size(); --i >= 0;)
        if (auto* c = children[names[i]]->component)
            c->setPositioner(nullptr);

    for (int i = names.size(); --i >= 0;)
    {
        auto* child = children[names[i]].get();
        child->removeAll(deleteComponents);
        // Read before removeChild destroys the group. The delete waits until after that call,
        // since forgetPaths_ still reaches into the component.
        auto* c = child->component;
        if (c != nullptr)
            if (auto* parentComponent = c->getParentComponent())
                parentComponent->removeChildComponent(c);
        removeChild(names[i]);
        if (deleteComponents)
            delete c;
    }
}

//==============================================================================
ComponentContainer::ComponentContainer(const juce::String& name)
    : PaintableComponent(name), rootGroup(std::make_unique<Group>(nullptr, juce::String(), this))
{
}

ComponentContainer::~ComponentContainer()
{
    if (removeChildrenOnDestroy)
        rootGroup->removeAll(deleteChildrenOnDestroy);
    rootGroup.reset();
    // Releasing leaves the unfiled components alive; otherwise clear() deletes them while the
    // container is still there for them to detach from.
    if (!deleteChildrenOnDestroy)
        for (auto& component : unfiled)
            component.release();
    unfiled.clear();
}

void ComponentContainer::addComponent(juce::Component* component, bool visible, const juce::String& groupPath)
{
    if (component == nullptr)
        return;
    auto* group = rootGroup->find(groupPath);
    if (group == nullptr || group->getComponent() == nullptr)
    {
        // The container owns what it is given, even when the path names no group.
        delete component;
        return;
    }
    if (visible)
        group->getComponent()->addAndMakeVisible(component);
    else
        group->getComponent()->addChildComponent(component);
    // A second "knob" in one group is shown but gets no path, and unfiled holds it until the
    // container is destroyed.
    if (group->addChild(component, component->getName()) == nullptr)
        unfiled.emplace_back(component);
}

void ComponentContainer::addComponentWithName(const juce::String& name, juce::Component* component,
                                              bool visible, const juce::String& groupPath)
{
    // Set first, because addComponent files under the name the component has at that moment.
    if (component != nullptr)
        component->setName(name);
    addComponent(component, visible, groupPath);
}

void ComponentContainer::addComponentWithId(const juce::String& componentId, juce::Component* component,
                                            bool visible, const juce::String& groupPath)
{
    if (component != nullptr)
        component->setComponentID(componentId);
    addComponent(component, visible, groupPath);
}

void ComponentContainer::addComponentWithNameAndId(const juce::String& name, const juce::String& componentId,
                                                   juce::Component* component, bool visible,
                                                   const juce::String& groupPath)
{
    if (component != nullptr)
    {
        component->setName(name);
        component->setComponentID(componentId);
    }
    addComponent(component, visible, groupPath);
}

// Depth first, so a deep match in an early branch beats a shallow one in a later branch: for
// "knob", "a/x/knob" is found before "b/knob".
ComponentContainer::Group* ComponentContainer::findAnywhere_(Group& start, const juce::String& path)
{
    if (auto* found = start.find(path))
        return found;
    for (const auto& [name, child] : start.getChildren())
        if (auto* found = findAnywhere_(*child, path))
            return found;
    return nullptr;
}

ComponentContainer::Group* ComponentContainer::findGroupAnywhere(const juce::String& path)
{
    return findAnywhere_(*rootGroup, path);
}

void ComponentContainer::removeComponent(const juce::String& path)
{
    auto* group = rootGroup->find(path);
    // An empty path finds the root, whose component is the container itself and must not be
    // deleted here.
    if (group == nullptr || group == rootGroup.get())
        return;
    group->removeAll(true);
    auto* component = group->getComponent();
    if (component != nullptr)
        if (auto* parentComponent = component->getParentComponent())
            parentComponent->removeChildComponent(component);
    group->getParent()->removeChild(group->getName());
    delete component;
}

// Goes by the stored path, resolved from this container's root, so pass a component this container
// filed. An unfiled one has an empty path, and nothing happens.
void ComponentContainer::removeComponent(juce::Component* component)
{
    if (component != nullptr)
        removeComponent(getComponentPath(*component));
}

void ComponentContainer::removeAllComponents(bool deleteThem)
{
    // Without deletion, the caller takes over the components removed. Unfiled ones are not in the
    // tree and stay owned by the container.
    rootGroup->removeAll(deleteThem);
}

} // namespace vj
