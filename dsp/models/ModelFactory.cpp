#include "dsp/models/ModelFactory.h"

#include "dsp/models/NeumannW495b.h"

std::unique_ptr<TEffect> createLibraryModel(int typeId)
{
    switch (typeId)
    {
    case NeumannW495b::kTypeId:
        return NeumannW495b::create();
    default:
        return nullptr;
    }
}

const ParameterDescriptor* getLibraryParameterDescriptors(int typeId)
{
    switch (typeId)
    {
    case NeumannW495b::kTypeId:
        return NeumannW495b::parameterTable();
    default:
        return nullptr;
    }
}
