#include "dsp/models/ModelFactory.h"

#include "dsp/models/EQPultecDSP.h"
#include "dsp/models/NeumannW495b.h"
#include "dsp/models/Neve1084.h"
#include "dsp/models/TAPI550A.h"
#include "dsp/models/TaviBrasaDSP.h"

std::unique_ptr<TEffect> createLibraryModel(int typeId)
{
    switch (typeId)
    {
    case NeumannW495b::kTypeId:
        return NeumannW495b::create();
    case TAPI550A::kTypeId:
        return TAPI550A::create();
    case Neve1084::kTypeId:
        return Neve1084::create();
    case EQPultecDSP::kTypeId:
        return EQPultecDSP::create();
    case TaviBrasaDSP::kTypeId:
        return TaviBrasaDSP::create();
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
    case TAPI550A::kTypeId:
        return TAPI550A::parameterTable();
    case Neve1084::kTypeId:
        return Neve1084::parameterTable();
    case EQPultecDSP::kTypeId:
        return EQPultecDSP::parameterTable();
    case TaviBrasaDSP::kTypeId:
        return TaviBrasaDSP::parameterTable();
    default:
        return nullptr;
    }
}
