#pragma once

#include "vj/gui/UserDialogs.h"
#include "vj/gui/WhileAlive.h"
#include "vj/presets/PresetNames.h"

#include <functional>
#include <optional>

namespace vj
{

/** Asks for a preset or bank name with the request and hands done the name under the name rule
    (`PresetNames::clean` at the request's maxLength), or nothing when the prompt was cancelled. A
    blank name is asked for again; so is a name that `admissible` changes (one the product reserves),
    after the "Reserved name" message over the request's component. Every step runs only while the
    owner exists (`whileAlive`). */
template <typename Owner>
void askPresetName(Owner* owner, const UserDialogs::TextRequest& request,
                   std::function<juce::String(const juce::String&)> admissible,
                   std::function<void(Owner&, std::optional<juce::String>)> done)
{
    UserDialogs::get().askText(
        request,
        whileAlive(owner,
                   [request, admissible, done](Owner& self, std::optional<juce::String> text)
                   {
                       if (!text)
                       {
                           done(self, std::nullopt);
                           return;
                       }
                       auto again = request;
                       again.text = request.maxLength > 0 ? text->substring(0, request.maxLength) : *text;
                       const auto name = PresetNames::clean(*text, request.maxLength);
                       if (name.isEmpty())
                       {
                           askPresetName(&self, again, admissible, done);
                           return;
                       }
                       if (admissible && admissible(name) != name)
                       {
                           UserDialogs::tell("Reserved name",
                                             "\"" + name +
                                                 "\" is a reserved name and it cannot be used for a "
                                                 "regular preset",
                                             request.associatedComponent, request.lookAndFeel,
                                             whileAlive(&self, [again, admissible, done](Owner& s)
                                                        { askPresetName(&s, again, admissible, done); }));
                           return;
                       }
                       done(self, name);
                   }));
}

} // namespace vj
