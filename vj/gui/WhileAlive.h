#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <type_traits>
#include <utility>

namespace vj
{

/** The function wrapped for a later call (a menu item, a dialog's or a chooser's completion) so that
    it runs only while the object still exists, with the object as its first argument; called after
    the object was deleted, it does nothing. The object is held weakly: a component through a
    SafePointer, anything else through its JUCE weak reference (JUCE_DECLARE_WEAK_REFERENCEABLE). */
template <typename Object, typename Function> auto whileAlive(Object* object, Function function)
{
    using Handle = std::conditional_t<std::is_base_of_v<juce::Component, Object>,
                                      juce::Component::SafePointer<Object>, juce::WeakReference<Object>>;
    return [handle = Handle(object), function = std::move(function)](auto&&... args) mutable
    {
        if (Object* alive = handle)
            function(*alive, std::forward<decltype(args)>(args)...);
    };
}

} // namespace vj
