/*
 * Joins an effect instance, which holds the parameters and their XML form, to a public effect,
 * which runs the model and supplies meters and display data. Parameter values go out through
 * applyParameter, all of them after construction and after each load, while preferences reach the
 * public effect through their own carers. A state is checked and upgraded in a copy before any of
 * it is read, both for a real load and for the reader that only inspects presets.
 */
#include "Tavis/app_Vantor/Setup.h"

#include "Tavis/app_Vantor/Catalog.h"
#include "Tavis/app_Vantor/model/EffectFactory.h"
#include "vj/core/Parameter.h"
#include "vj/core/PluginResources.h"
#include "vj/core/base/Identifiers.h"

#include <cmath>

namespace
{
constexpr int kMeterFullScaleParameter = 11;
constexpr float kMeterFullScaleDb = 20.0f;

// applyParameter drops these names, so they never go on to the base class from there. The prefix
// test covers any name that starts with "link_", so a parameter meant for the model must not be
// named that way.
bool isEditorOnlyParameter(const juce::String& name)
{
    return name.startsWith("link_") || name == "meter_mode" || name == "side_meter_mode" ||
           name == "vu_meter_mode" || name == "side_vu_meter_mode";
}

/** Reads states into a parameters-only copy of the effect, as the setup's loadXml reads them into
    the effect itself. */
class EffectStateReader final : public vj::PluginSetup::StateReader
{
public:
    // A separate instance holds the values, so inspecting a preset does not disturb the running
    // setup.
    explicit EffectStateReader(const vj::Effect& effect) : values(effect.createInstance()) {}

    juce::String read(const juce::XmlElement& state, int loadMode) override
    {
        // Cleared first, so after a failed read no name counts as stored and getNormalised returns
        // nothing.
        stored.clear();
        juce::XmlElement copy(state);
        if (auto error = Setup::prepareStateElement(copy, *values); error.isNotEmpty())
            return error;
        // prepareStateElement has already confirmed that this child exists, so the pointer needs
        // no test.
        const auto& effectElement = *copy.getChildByName("effect");
        const int flags = loadMode == 1 ? vj::Effect::loadingPreset : 0;
        if (auto error = values->loadXml(effectElement, flags); error.isNotEmpty())
            return error;
        // Names come from the upgraded copy: a version 1 "clipper" parameter is listed as
        // "clip_level".
        if (const auto* list = effectElement.getChildByName("parameters"))
            for (const auto* child : list->getChildWithTagNameIterator(vj::ParameterXml::tag))
                stored.addIfNotAlreadyThere(child->getStringAttribute(vj::ParameterXml::nameAttribute));
        return {};
    }

    // A parameter the state did not contain gives nullopt, although the instance still has some
    // value for it. Callers can thus tell a stored value from a leftover one.
    std::optional<float> getNormalised(const vj::ParameterRef& ref) const override
    {
        const auto* parameter = values->findParameter(ref.name);
        if (parameter == nullptr || !stored.contains(ref.name))
            return std::nullopt;
        return parameter->getNormalised();
    }

    // Writes into the caller's element, not a copy. The value passes through the parameter object
    // so that the XML has the form the parameter itself writes.
    void store(juce::XmlElement& state, const vj::ParameterRef& ref, float normalised) override
    {
        auto* parameter = values->findParameter(ref.name);
        auto* effect = state.getChildByName("effect");
        auto* list = effect != nullptr ? effect->getChildByName("parameters") : nullptr;
        if (parameter == nullptr || list == nullptr)
            return;
        parameter->setNormalised(normalised);
        auto element = parameter->writeXml();
        if (element == nullptr)
            return;
        for (auto* child : list->getChildWithTagNameIterator(vj::ParameterXml::tag))
            if (child->getStringAttribute(vj::ParameterXml::nameAttribute) == ref.name)
            {
                // The list takes ownership of the new element and deletes the old one, so the loop
                // must end here: child no longer exists.
                list->replaceChildElement(child, element.release());
                return;
            }
        list->addChildElement(element.release());
    }

private:
    const std::unique_ptr<vj::Effect> values;
    juce::StringArray stored;
};
} // namespace

// The process-wide resources must exist and carry a Catalog before this is called; jassert tests
// that in debug builds only.
std::unique_ptr<Setup> Setup::create()
{
    auto* resources = vj::PluginResources::getInstance();
    jassert(resources != nullptr);
    const auto* catalog = dynamic_cast<const Catalog*>(resources->getExtraResource());
    jassert(catalog != nullptr);
    return std::make_unique<Setup>(*catalog, resources->getPreferences());
}

Setup::Setup(const vj::PluginCatalog& catalog, vj::PreferencesSet* preferences)
{
    // Created first because the public effect is built from its type.
    effectInstance = catalog.createEffect(Catalog::kClassId);
    publicEffect = std::make_unique<TPublicEffect>(createEffect(effectInstance->getType()));

    TavisSetup::prepare(44100.0f, 2, 2);
    TavisSetup::setTempo(120.0);
    publicEffect->setParameter(kMeterFullScaleParameter, kMeterFullScaleDb);
    publicEffect->resetModel();

    // Without preferences neither carer is made, and calibration and oversampling stay as the
    // effect has them.
    if (preferences != nullptr)
    {
        meterCalibrationCarer = std::make_unique<MeterCalibrationCarer>(*preferences, publicEffect.get());
        meterCalibrationCarer->refresh();
        oversamplingActuator =
            std::make_unique<TPublicEffectDiscretePreferenceActuator>(*preferences, publicEffect.get());
        oversamplingActuator->refresh();
    }

    pushAllParameters();
    // Nothing processes the new setup yet: the model takes every value now, so that the latency
    // the core reports before the host prepares it is already the true one.
    publicEffect->applyPendingChanges();
}

// The carers go before the effect they point at: members of Setup outlive nothing of TavisSetup.
Setup::~Setup() = default;

// Looks up by name alone; the rest of the reference and the flag play no part.
vj::Parameter* Setup::findParameter(const vj::ParameterRef& ref, bool)
{
    return effectInstance->findParameter(ref.name);
}

std::unique_ptr<vj::PluginSetup::StateReader> Setup::createStateReader() const
{
    return std::make_unique<EffectStateReader>(*effectInstance);
}

void Setup::applyParameter(const vj::ParameterRef& ref)
{
    if (!isEditorOnlyParameter(ref.name))
        vj::PluginSetup::applyParameter(ref);
}

std::unique_ptr<juce::XmlElement> Setup::createXml()
{
    auto setup = createScribblesXml();
    setup->setAttribute("version", kStateVersion);
    setup->setAttribute("setup_bpm", (double)getTempo());
    setup->addChildElement(effectInstance->createXml().release());
    return setup;
}

juce::String Setup::prepareStateElement(juce::XmlElement& copy, const vj::Effect& effect)
{
    if (!copy.hasTagName("setup"))
        return "Wrong tag: \"setup\" expected, got \"" + copy.getTagName() + "\" instead";

    // A missing version attribute reads as 0 and is refused as too old. Version 1 is upgraded in
    // place, and versions from 2 to kStateVersion pass unchanged.
    const int version = copy.getIntAttribute("version");
    if (version <= 0)
        return "The preset has been created with a version too old to be loaded";
    if (version == 1)
        upgradeClipperParameter(copy);
    else if (version > kStateVersion)
        return "The preset has been created with a newer version and cannot be loaded";

    const auto* effectElement = copy.getChildByName("effect");
    if (effectElement == nullptr)
        return "The preset seems to be malformed";
    if (effectElement->getStringAttribute("id") != effect.getClassId())
        return "This is not a preset for " + effect.getName();
    return {};
}

juce::String Setup::loadXml(const juce::XmlElement& element, int loadMode)
{
    // The upgrade edits the element, so it works on a copy and the caller's stays as it was.
    juce::XmlElement copy(element);
    if (auto error = prepareStateElement(copy, *effectInstance); error.isNotEmpty())
        return error;
    const auto* effectElement = copy.getChildByName("effect");

    const int flags = loadMode == 1 ? vj::Effect::loadingPreset : 0;
    if (auto error = effectInstance->loadXml(*effectElement, flags); error.isNotEmpty())
        return error;

    // Scribbles and tempo are read only once the effect has accepted its part, so a refused state
    // leaves both unchanged. A state without a tempo gets 120.
    loadScribblesXml(copy);
    vj::PluginSetup::setTempo(copy.hasAttribute("setup_bpm")
                                  ? vj::Parameter::readNumberAttribute(copy, "setup_bpm", 120.0f)
                                  : 120.0f);
    pushAllParameters();
    return {};
}

// Replaces the old clipper switch by a level: a user_value of 0 becomes a clip_level of 1.0, and 1
// becomes -0.5. A missing user_value reads as 0 and also gives 1.0.
void Setup::upgradeClipperParameter(juce::XmlElement& setupElement)
{
    auto* effect = setupElement.getChildByName("effect");
    if (auto* parameters = effect != nullptr ? effect->getChildByName("parameters") : nullptr)
    {
        for (auto* child : parameters->getChildIterator())
            if (child->getStringAttribute("name") == "clipper")
            {
                if (child->hasTagName("parameter"))
                {
                    const double v = child->getDoubleAttribute("user_value");
                    child->setAttribute("user_value", v < 0.5 ? 1.0 : -0.5);
                    child->setAttribute("name", "clip_level");
                }
                // Stops at the first child named "clipper", even if its tag kept it from being
                // converted.
                break;
            }
    }
    // Marked as current even when there was no clipper to convert.
    setupElement.setAttribute("version", kStateVersion);
}

// Goes through every parameter by name; applyParameter filters out the editor-only ones.
void Setup::pushAllParameters()
{
    for (int i = 0; i < effectInstance->getNumParameters(); ++i)
        applyParameter(vj::ParameterRef(0, effectInstance->getParameter(i)->getName()));
}

void Setup::getMeterSnapshot(MeterSnapshot& snapshot)
{
    // Maps the effect's meter index to a snapshot slot: meter 1 goes to slot 5, meter 2 to slot 1.
    // Each slot from 0 to 9 appears exactly once, so the whole range is filled; an edit must keep
    // that.
    static constexpr int positionOfMeter[10] = {0, 5, 1, 6, 2, 7, 3, 4, 8, 9};
    for (int meter = 0; meter < 10; ++meter)
        snapshot[(size_t)positionOfMeter[meter]] = publicEffect->getMeter(meter);
}

int Setup::getDisplayData(int kind, float* buffer, int count)
{
    return publicEffect->getDisplayData(kind, buffer, count);
}
