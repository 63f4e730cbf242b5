/*
 * Keeps the effect's parameters as rows of one static table and turns them into parameter objects.
 * The constructor installs the value conversions, sends each row through makeParameter(), which
 * picks a factory by the row's kind, and then hands the filled effect to the base class.
 * getHostParameterNames() reads the head of the same table, so row order decides both the order in
 * which parameters are added and which names count as host parameters.
 */
#include "Tavis/app_Vantor/Catalog.h"

#include "Tavis/app_Vantor/model/EffectFactory.h"

namespace
{
// The engine kinds pass the row's engineIndex to their factory; the plain kinds do not, and their
// rows carry -1.
enum class Kind
{
    engineBool,
    engineContinuous,
    engineList,
    plainBool,
    plainList,
};

struct Row
{
    const char* name;
    const char* displayName;
    Kind kind;
    int engineIndex;
    float defaultValue; // units for continuous rows, 0/1 for switches, item index for lists
    const char* unit;
    const char* offText;
    const char* onText;
    std::vector<std::pair<juce::String, float>> items;
};

// The values double as panel numbers in the editor: revision 1, Rev. XT, shows the second pair of
// strips.
const std::vector<std::pair<juce::String, float>> revisionItems{
    {"Rev. VU", 0.0f}, {"Rev. XT", 1.0f}, {"Rev. A", 2.0f}};
// The values index a strip's meter sprites, so Output, 1, makes the VU panel show meters[1].
const std::vector<std::pair<juce::String, float>> vuMeterItems{
    {"Input", 0.0f}, {"Output", 1.0f}, {"Gain", 2.0f}};

// Built on the first call and kept from then on, so the returned reference stays valid. Host rows
// must stay in front of the meter-mode rows, because the host list is cut off by count.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table{
        {"power", "Power", Kind::engineBool, 10000, 1, "", "Off", "On", {}},
        {"threshold", "Threshold", Kind::engineContinuous, 0, 0.5f, "V", "", "", {}},
        {"overeasy", "Overeasy", Kind::engineBool, 1, 0, "", "Off", "On", {}},
        {"compression", "Compression", Kind::engineContinuous, 2, 0.5f, "", "", "", {}},
        {"out_gain", "Output Gain", Kind::engineContinuous, 3, 0, "dB", "", "", {}},
        {"side_threshold", "Side Threshold", Kind::engineContinuous, 4, 0.5f, "V", "", "", {}},
        {"side_overeasy", "Side Overeasy", Kind::engineBool, 5, 0, "", "Off", "On", {}},
        {"side_compression", "Side Compression", Kind::engineContinuous, 6, 0.5f, "", "", "", {}},
        {"side_out_gain", "Side Output Gain", Kind::engineContinuous, 7, 0, "dB", "", "", {}},
        {"mid_side_mode", "Mid/Side Mode enabled", Kind::engineBool, 8, 0, "", "Off", "On", {}},
        {"parallel", "Parallel", Kind::engineContinuous, 9, 100, "%", "", "", {}},
        {"mid_solo", "Mid Solo", Kind::engineBool, 12, 0, "", "Off", "On", {}},
        {"side_solo", "Side Solo", Kind::engineBool, 13, 0, "", "Off", "On", {}},
        {"revision", "Revision", Kind::engineList, 14, 0, "", "", "", revisionItems},
        {"in_level", "Master In Level", Kind::engineContinuous, 15, 0, "dB", "", "", {}},
        {"out_level", "Master Out Level", Kind::engineContinuous, 16, 0, "dB", "", "", {}},
        {"harmonics", "Harmonics", Kind::engineContinuous, 17, 0, "", "", "", {}},
        {"lf_sens", "LF Sens", Kind::engineContinuous, 18, 0, "", "", "", {}},
        {"meter_mode", "Meter Mode", Kind::plainBool, -1, 0, "", "Input", "Output", {}},
        {"vu_meter_mode", "VU Meter Mode", Kind::plainList, -1, 0, "", "", "", vuMeterItems},
        {"side_meter_mode", "Side Meter Mode", Kind::plainBool, -1, 0, "", "Input", "Output", {}},
        {"side_vu_meter_mode", "Side VU Meter Mode", Kind::plainList, -1, 0, "", "", "", vuMeterItems},
    };
    return table;
}

// Covers the rows from power to lf_sens. A host row added to the table needs this raised by one,
// or lf_sens drops out of getHostParameterNames().
constexpr int kHostParameterCount = 18;

// Switch defaults become a bool at 0.5, so the 1 in the power row starts as on and the 0 in
// overeasy as off.
std::unique_ptr<vj::Parameter> makeParameter(const Row& row)
{
    constexpr int noId = -1;
    switch (row.kind)
    {
    case Kind::engineBool:
        return vj::PluginCatalog::newEngineBoolParameter(noId, row.name, row.displayName, row.engineIndex,
                                                         row.defaultValue >= 0.5f, row.offText, row.onText,
                                                         {});
    case Kind::engineContinuous:
        return vj::PluginCatalog::newEngineContinuousParameter(
            noId, row.name, row.displayName, row.engineIndex, row.defaultValue, row.unit, {});
    case Kind::engineList:
        return vj::PluginCatalog::newEngineListParameter(noId, row.name, row.displayName, row.engineIndex,
                                                         row.items, {});
    case Kind::plainBool:
        return vj::PluginCatalog::newBoolParameter(noId, row.name, row.displayName, row.defaultValue >= 0.5f,
                                                   row.offText, row.onText, {});
    case Kind::plainList:
        return vj::PluginCatalog::newListParameter(noId, row.name, row.displayName, row.items, {});
    }
    return {};
}
} // namespace

Catalog::Catalog()
{
    vj::setParameterConversions(
        [](int type, int index, float value) { return effectParameterToNormalised(type, index, value); },
        [](int type, int index, float x) { return effectParameterFromNormalised(type, index, x); });

    auto effect = std::make_unique<CatalogEffect>(kClassId, kEffectName, 0, kEffectType, juce::String());
    for (const auto& row : rows())
    {
        auto parameter = makeParameter(row);
        // Both conditions hold for the power row alone.
        if (row.kind == Kind::engineBool && row.engineIndex == 10000)
            parameter->excludeFromPresets();
        effect->addParameter(std::move(parameter), {});
    }
    addEffect(std::move(effect));
}

const juce::StringArray& Catalog::getHostParameterNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray result;
        // Index 0 gives power and index 17 gives lf_sens; meter_mode at index 18 and the three
        // rows after it stay out.
        for (int i = 0; i < kHostParameterCount; ++i)
            result.add(rows()[(size_t)i].name);
        return result;
    }();
    return names;
}
