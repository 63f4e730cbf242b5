#pragma once

#include <cstdint>

/** One row of a model's static parameter table.

    A model's parameter index is its row number. `kind` selects how a value in
    units maps to and from the normalised 0..1 range that hosts and catalogs
    exchange; in the kinds with an off position (3, 9, 10) the value
    kOffValue stands for off (minus infinity).
*/
struct ParameterDescriptor
{
    enum Kind : int32_t
    {
        kLinear = 0,
        kLogarithmic = 1,
        kStepped = 2,
        kLinearWithOff = 3,
        kLogarithmicWithEnds = 4,
        kBipolarLinear = 5,
        kBipolarLogarithmic = 6,
        kReverseLogarithmic = 7,
        kLogarithmicAroundOne = 8,
        kTwoSlopesWithOff = 9,
        kNegativeToPositiveWithOff = 10,
        kThreePositions = 11,
    };

    static constexpr float kOffValue = -1000.0f;

    int32_t kind;
    float minimum;
    float maximum;
    int32_t reserved;
    const char* name;
    const char* unit; // may be null (no unit) or empty

    /** The value in units for normalised position x. */
    float fromNormalised(float x) const;

    /** Clamps value in place to what this row accepts, then returns its
        normalised position. */
    float toNormalised(float& value) const;
};
