#pragma once

#include "vj/core/PluginCatalog.h"
#include "vj/core/PluginResources.h"

/**
    The product's catalog: one effect, "TA_TAVI_VANTOR" ("Vantix", model type 421), with the 18 host
    parameters and the four meter-mode parameters only the editor reads. The engine-continuous
    parameters follow the model's own parameter curves, through the conversions the constructor
    installs.
*/
class Catalog : public vj::PluginCatalog, public vj::PluginResources::ExtraResource
{
public:
    static constexpr const char* kClassId = "TA_TAVI_VANTOR";
    static constexpr const char* kEffectName = "Vantix";
    static constexpr int kEffectType = 421;

    Catalog();

    /** The names of the host parameters, in the order the host sees them. */
    static const juce::StringArray& getHostParameterNames();
};
