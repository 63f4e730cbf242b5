/*
 * Two parallel switches map an effect type id to a library model: one constructs it, the other
 * returns its static parameter table without building anything. The guarded creation path calls
 * the unguarded one and wraps the result, so construction is listed in one place. A new model
 * needs a case in both switches, or it could be built while its table lookup still returned null.
 * The ids are case labels, so two models sharing one id fail to compile.
 */
#include "dsp/models/ModelFactory.h"

#include "dsp/models/BinsonEchorec.h"
#include "dsp/models/ConsoleTape.h"
#include "dsp/models/DynamicsLA2A.h"
#include "dsp/models/DynamicsSSL4000.h"
#include "dsp/models/EQPultecDSP.h"
#include "dsp/models/Fairchild670.h"
#include "dsp/models/GuardedModel.h"
#include "dsp/models/NeumannW495b.h"
#include "dsp/models/Neve1084.h"
#include "dsp/models/TAPI550A.h"
#include "dsp/models/TTCultureVulture.h"
#include "dsp/models/TaviBrasaDSP.h"
#include "dsp/models/TaviKindra.h"
#include "dsp/models/TaviOrvelDSP.h"
#include "dsp/models/TaviSillanProcessor.h"
#include "dsp/models/Urei1176.h"
#include "dsp/models/VrAdaStd1.h"

// Each case defers to the static create() of its class, and the caller owns the result. The model
// comes back bare, so whoever calls this directly takes over the guarding that createLibraryModel
// would add.
std::unique_ptr<TEffect> createUnguardedLibraryModel(int typeId)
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
    case TaviKindra::kTypeId:
        return TaviKindra::create();
    case TaviBrasaDSP::kTypeId:
        return TaviBrasaDSP::create();
    case VrAdaStd1::kTypeId:
        return VrAdaStd1::create();
    case TaviOrvelDSP::kTypeId:
        return TaviOrvelDSP::create();
    case Urei1176::kTypeId:
        return Urei1176::create();
    case DynamicsLA2A::kTypeId:
        return DynamicsLA2A::create();
    case DynamicsSSL4000::kTypeId:
        return DynamicsSSL4000::create();
    case ConsoleTape::kTypeId:
        return ConsoleTape::create();
    case TTCultureVulture::kTypeId:
        return TTCultureVulture::create();
    case Fairchild670::kTypeId:
        return Fairchild670::create();
    case BinsonEchorec::kTypeId:
        return BinsonEchorec::create();
    case TaviSillanProcessor::kTypeId:
        return TaviSillanProcessor::create();
    default:
        return nullptr;
    }
}

std::unique_ptr<TEffect> createLibraryModel(int typeId)
{
    auto model = createUnguardedLibraryModel(typeId);
    // Tested before wrapping: otherwise an unknown id would give a non-null guard around nothing,
    // and a caller could no longer tell it from a model that was built.
    if (model == nullptr)
        return nullptr;
    return std::make_unique<GuardedModel>(std::move(model));
}

// The pointer leads to the first row of a static table, so the caller must not free it. The number
// of rows is not returned and has to come from elsewhere.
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
    case TaviKindra::kTypeId:
        return TaviKindra::parameterTable();
    case TaviBrasaDSP::kTypeId:
        return TaviBrasaDSP::parameterTable();
    case VrAdaStd1::kTypeId:
        return VrAdaStd1::parameterTable();
    case TaviOrvelDSP::kTypeId:
        return TaviOrvelDSP::parameterTable();
    case Urei1176::kTypeId:
        return Urei1176::parameterTable();
    case DynamicsLA2A::kTypeId:
        return DynamicsLA2A::parameterTable();
    case DynamicsSSL4000::kTypeId:
        return DynamicsSSL4000::parameterTable();
    case ConsoleTape::kTypeId:
        return ConsoleTape::parameterTable();
    case TTCultureVulture::kTypeId:
        return TTCultureVulture::parameterTable();
    case Fairchild670::kTypeId:
        return Fairchild670::parameterTable();
    case BinsonEchorec::kTypeId:
        return BinsonEchorec::parameterTable();
    case TaviSillanProcessor::kTypeId:
        return TaviSillanProcessor::parameterTable();
    default:
        return nullptr;
    }
}
