#pragma once

#include "dsp/effect/ParameterDescriptor.h"
#include "dsp/effect/TEffect.h"

#include <memory>

// The product's effect factory: models and their parameter tables by effect
// type id. It builds the product's own model, VantorDSP (type 421), and
// forwards every other id to the effect model library (dsp/models), which
// knows nothing of the product; an id neither knows yields no model and no
// table.

/** A new model of the given type, or null for an unknown id. A library model comes without the library's
    guard: the product drives every model through a TPublicEffect, which guards it. */
std::unique_ptr<TEffect> createEffect(int typeId);

/** The parameter table of the given type, or null for an unknown id. */
const ParameterDescriptor* getParameterDescriptors(int typeId);

/** The value in units of parameter index of the given type at position x;
    ParameterDescriptor::kOffValue (-1000) when the type has no table. */
float effectParameterFromNormalised(int typeId, int index, float x);

/** The normalised position of value (clamped first) for parameter index of
    the given type; -1000 when the type has no table. */
float effectParameterToNormalised(int typeId, int index, float value);
