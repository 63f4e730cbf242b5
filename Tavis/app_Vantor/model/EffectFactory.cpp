/*
 * Looks up a model and its parameter table in two separate switches, so a type added to one
 * belongs in the other as well. The two conversions fetch the table on each call and index it
 * directly, so index must lie within that type's table.
 */
#include "Tavis/app_Vantor/model/EffectFactory.h"

#include "Tavis/app_Vantor/model/VantorDSP.h"

#include "dsp/models/ModelFactory.h"

std::unique_ptr<TEffect> createEffect(int typeId)
{
    switch (typeId)
    {
    case VantorDSP::kTypeId:
        return VantorDSP::create();
    default:
        // The library's null for an unknown id is passed on unchanged.
        return createUnguardedLibraryModel(typeId);
    }
}

const ParameterDescriptor* getParameterDescriptors(int typeId)
{
    switch (typeId)
    {
    case VantorDSP::kTypeId:
        return VantorDSP::parameterTable();
    default:
        return getLibraryParameterDescriptors(typeId);
    }
}

float effectParameterFromNormalised(int typeId, int index, float x)
{
    const ParameterDescriptor* table = getParameterDescriptors(typeId);
    return table == nullptr ? ParameterDescriptor::kOffValue : table[index].fromNormalised(x);
}

float effectParameterToNormalised(int typeId, int index, float value)
{
    const ParameterDescriptor* table = getParameterDescriptors(typeId);
    return table == nullptr ? ParameterDescriptor::kOffValue : table[index].toNormalised(value);
}
