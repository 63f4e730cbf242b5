/*
 * Ties parameters to the engine through conversion functions stored once per process and called
 * with the effect type and engine index. Continuous parameters keep a value and its normalised
 * form in step through them, and discrete ones may use a mapping to find their index. A syncable
 * parameter owns three sub-parameters and passes attachment and XML state on to them. The
 * conversions must be installed before a continuous parameter is attached, because attachment
 * already uses them to work out the normalised default.
 */
#include "vj/core/EngineParameters.h"

#include "vj/core/base/Identifiers.h"

namespace vj
{
namespace
{
// A function that was never installed is empty and tests false, which is how the code below
// detects a missing conversion.
struct Conversions
{
    ParameterConversion valueToNormalised;
    ParameterConversion normalisedToValue;
    ParameterConversion normalisedToIndex;
};

// Built on first use, so it is ready whatever order static objects start in. Later writes and
// reads are not synchronised, so installing must be finished before other threads convert.
Conversions& conversions()
{
    static Conversions instance;
    return instance;
}

/** A clone of a sub-parameter with its static type kept: clone() of T answers a T. */
template <typename T> std::unique_ptr<T> castClone(const T& parameter)
{
    // The cast has no run-time check: T must override clone() to build a T, or the pointer would
    // have the wrong type. release() hands the ownership on.
    return std::unique_ptr<T>(static_cast<T*>(parameter.clone().release()));
}

/** A missing conversion is a programming error; the value passes unchanged rather than crash a host. */
float convert(const ParameterConversion& conversion, int effectType, int engineIndex, float x)
{
    if (!conversion)
    {
        jassertfalse;
        return x;
    }
    return conversion(effectType, engineIndex, x);
}
} // namespace

// The two functions should be inverses of each other. setNormalised() uses one and setValue() the
// other, and nothing here checks that they agree.
void setParameterConversions(ParameterConversion valueToNormalised, ParameterConversion normalisedToValue)
{
    conversions().valueToNormalised = std::move(valueToNormalised);
    conversions().normalisedToValue = std::move(normalisedToValue);
}

// Passing an empty function removes the mapping, and discrete parameters go back to their own
// rule.
void setDiscreteIndexMapping(ParameterConversion normalisedToIndex)
{
    conversions().normalisedToIndex = std::move(normalisedToIndex);
}

//==============================================================================
EngineContinuousParameter::EngineContinuousParameter(int id_, const juce::String& name_,
                                                     const juce::String& label_, int engineIndex_,
                                                     float defaultValue_, const juce::String& unit_,
                                                     const juce::String& extraText_)
    : FloatParameter(id_, name_, label_, defaultValue_, unit_, extraText_)
{
    // Only the index is set here. The normalised fields stay at -1 because the conversion needs
    // the effect type, which comes with attachment.
    setEngineIndex(engineIndex_);
}

std::unique_ptr<Parameter> EngineContinuousParameter::clone() const
{
    // The copy includes the normalised value, so a clone of a parameter already in use keeps its
    // setting when it is attached.
    return std::unique_ptr<Parameter>(new EngineContinuousParameter(*this));
}

float EngineContinuousParameter::toNormalised(float value) const
{
    return convert(conversions().valueToNormalised, getEffectType(), getEngineIndex(), value);
}

float EngineContinuousParameter::toValue(float x) const
{
    return convert(conversions().normalisedToValue, getEffectType(), getEngineIndex(), x);
}

// x is stored as given, without limiting it to 0..1. The answer concerns the normalised change
// only: going from 0.5 to 0.5000001 stores the new number but answers false, as the step is below
// 1e-6.
bool EngineContinuousParameter::setNormalised(float x)
{
    const float previous = normalised;
    normalised = x;
    storeValue(toValue(x));
    return normalisedValuesDiffer(previous, x);
}

// Stores x itself and not a value converted back from the normalised form, so a value in units
// picks up no rounding from a round trip.
bool EngineContinuousParameter::setValue(float x)
{
    const float n = toNormalised(x);
    storeValue(x);
    const float previous = normalised;
    normalised = n;
    return normalisedValuesDiffer(previous, n);
}

// The default is converted here because the same value can map to a different position for another
// effect type. A negative normalised value means none was set yet: -1 is replaced by the default,
// while 0 or 0.7 set earlier is kept. The value in units is not touched.
void EngineContinuousParameter::effectAttached()
{
    defaultNormalised = toNormalised(getDefaultValue());
    if (normalised < 0.0f)
        normalised = defaultNormalised;
}

// Converts the given x and not the current setting, so text for any position can be asked for
// without changing the parameter.
juce::String EngineContinuousParameter::getTextForNormalised(float x, bool withUnit) const
{
    return formatValue(x, toValue(x), withUnit);
}

float EngineContinuousParameter::limitStoredValue(float storedValue) const
{
    // Without this check convert() would pass 0 and 1 through unchanged as the limits, and a
    // stored 440 would be cut to 1.
    if (!conversions().normalisedToValue)
        return storedValue;
    // The mapping may fall as x rises, so the ends are sorted first. With 100 at zero and 0 at
    // one, the limits become 0 and 100, and a stored 120 becomes 100. This takes the ends as the
    // extremes, so the mapping must not turn back in between.
    const float atZero = toValue(0.0f);
    const float atOne = toValue(1.0f);
    return juce::jlimit(juce::jmin(atZero, atOne), juce::jmax(atZero, atOne), storedValue);
}

//==============================================================================
EngineBoolParameter::EngineBoolParameter(int id_, const juce::String& name_, const juce::String& label_,
                                         int engineIndex_, bool defaultValue_, const juce::String& offText_,
                                         const juce::String& onText_, const juce::String& extraText_)
    : BoolParameter(id_, name_, label_, defaultValue_, offText_, onText_, extraText_)
{
    setEngineIndex(engineIndex_);
}

std::unique_ptr<Parameter> EngineBoolParameter::clone() const
{
    return std::unique_ptr<Parameter>(new EngineBoolParameter(*this));
}

//==============================================================================
EngineDiscreteParameter::EngineDiscreteParameter(int id_, const juce::String& name_,
                                                 const juce::String& label_, int engineIndex_,
                                                 int defaultIndex_, const juce::StringArray& itemTexts_,
                                                 const juce::String& extraText_)
    : DiscreteParameter(id_, name_, label_, defaultIndex_, itemTexts_, extraText_)
{
    setEngineIndex(engineIndex_);
}

std::unique_ptr<Parameter> EngineDiscreteParameter::clone() const
{
    return std::unique_ptr<Parameter>(new EngineDiscreteParameter(*this));
}

int EngineDiscreteParameter::indexForNormalised(float normalised) const
{
    // The mapping answers a float, which is turned into an int. It is not limited to the item
    // count here, so the mapping has to answer an index that fits.
    if (const auto& mapping = conversions().normalisedToIndex)
        return truncateToInt(mapping(getEffectType(), getEngineIndex(), normalised));
    return DiscreteParameter::indexForNormalised(normalised);
}

//==============================================================================
EngineListParameter::EngineListParameter(int id_, const juce::String& name_, const juce::String& label_,
                                         int engineIndex_, const juce::StringArray& itemTexts_,
                                         const juce::Array<float>& itemValues_,
                                         const juce::String& extraText_)
    : ListParameter(id_, name_, label_, itemTexts_, itemValues_, extraText_)
{
    setEngineIndex(engineIndex_);
}

std::unique_ptr<Parameter> EngineListParameter::clone() const
{
    return std::unique_ptr<Parameter>(new EngineListParameter(*this));
}

//==============================================================================
EngineSyncableParameter::EngineSyncableParameter(int id_, const juce::String& name_,
                                                 const juce::String& label_, int freeEngineIndex,
                                                 float freeDefaultValue, const juce::String& unit,
                                                 int syncedEngineIndex, int syncedDefaultIndex,
                                                 const juce::StringArray& syncedItemTexts,
                                                 int switchEngineIndex, bool switchDefault,
                                                 const juce::String& extraText_)
    : Parameter(id_, name_, label_, extraText_),
      syncSwitch(std::make_unique<EngineBoolParameter>(id_, name_, label_, switchEngineIndex, switchDefault,
                                                       "Not synced", "Synced", extraText_)),
      freeValue(std::make_unique<EngineContinuousParameter>(id_, name_, label_, freeEngineIndex,
                                                            freeDefaultValue, unit, extraText_)),
      syncedValue(std::make_unique<EngineDiscreteParameter>(id_, name_, label_, syncedEngineIndex,
                                                            syncedDefaultIndex, syncedItemTexts, extraText_))
{
}

// The sub-parameters are cloned because each syncable parameter must own its three; a change in
// one instance then never shows up in another.
EngineSyncableParameter::EngineSyncableParameter(const EngineSyncableParameter& other)
    : Parameter(other), syncSwitch(castClone<EngineBoolParameter>(*other.syncSwitch)),
      freeValue(castClone<EngineContinuousParameter>(*other.freeValue)),
      syncedValue(castClone<EngineDiscreteParameter>(*other.syncedValue))
{
}

EngineSyncableParameter::~EngineSyncableParameter() = default;

std::unique_ptr<Parameter> EngineSyncableParameter::clone() const
{
    // Plain new is needed because the copy constructor is private and std::make_unique could not
    // reach it.
    return std::unique_ptr<Parameter>(new EngineSyncableParameter(*this));
}

// The answer depends on the switch at the time of the call. Don't hold the reference across
// setSynced(), since it would go on naming the sub-parameter that was active before.
Parameter& EngineSyncableParameter::getActiveParameter() const noexcept
{
    if (isSynced())
        return *syncedValue;
    return *freeValue;
}

void EngineSyncableParameter::effectAttached()
{
    // The sub-parameters need the effect too, above all the free value, whose conversions depend
    // on the effect type. The casts give the three pointers one common type, which the braced list
    // needs.
    for (Parameter* sub :
         {(Parameter*)syncSwitch.get(), (Parameter*)freeValue.get(), (Parameter*)syncedValue.get()})
        if (!sub->isAttached())
            sub->attachTo(*getEffect());
}

// Writes all three values whichever is active, so the setting not in use is still there when the
// user flips the switch after a reload. The free value is saved in units, not normalised.
std::unique_ptr<juce::XmlElement> EngineSyncableParameter::writeXml() const
{
    auto element = std::make_unique<juce::XmlElement>(ParameterXml::tag);
    element->setAttribute(ParameterXml::nameAttribute, getName());
    element->setAttribute("unsynced_user_value", (double)freeValue->getValue());
    element->setAttribute("synced_user_value", (double)syncedValue->getValue());
    element->setAttribute("sync_user_value", (double)syncSwitch->getValue());
    return element;
}

juce::String EngineSyncableParameter::readXml(const juce::XmlElement& element)
{
    if (auto error = checkNameAttribute(element); error.isNotEmpty())
        return error;

    // All attributes are checked before the first value is set, so a missing one leaves the three
    // sub-parameters as they were.
    for (const char* attribute : {"unsynced_user_value", "synced_user_value", "sync_user_value"})
        if (!element.hasAttribute(attribute))
            return "missing \"" + juce::String(attribute) + "\" attribute for parameter " + getName();

    // Each number goes through the limits of its own sub-parameter before it is set, so an
    // out-of-range free value ends up within what its conversion can reach.
    const auto read = [&element](Parameter& target, const char* attribute)
    {
        target.setValue(
            target.limitStoredValue(readNumberAttribute(element, attribute, target.getDefaultValue())));
    };
    // Each sub-parameter is set directly, because setValue() on the syncable parameter reaches
    // only the active one: while free, a synced index of 3 would overwrite the free value. For the
    // same reason the switch can come last.
    read(*freeValue, "unsynced_user_value");
    read(*syncedValue, "synced_user_value");
    read(*syncSwitch, "sync_user_value");
    return {};
}

} // namespace vj
