#pragma once

#include "dsp/effect/ParameterDescriptor.h"
#include "dsp/effect/TEffect.h"

#include <memory>

// The effect model library's factory: the library models that have an effect
// type id. A product's own factory builds its own models and forwards every
// other id here, so the library never knows the products that use it.

/** A new library model of the given type inside its GuardedModel, or null for an id the library
    does not build. */
std::unique_ptr<TEffect> createLibraryModel(int typeId);

/** A new library model of the given type without the GuardedModel, for an owner that guards whatever it
    drives itself (as TPublicEffect does), or null for an id the library does not build. */
std::unique_ptr<TEffect> createUnguardedLibraryModel(int typeId);

/** The parameter table of the library model of that type, or null. */
const ParameterDescriptor* getLibraryParameterDescriptors(int typeId);
