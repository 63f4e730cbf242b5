/*
 * Turns a parameter value into display text, choosing the format by comparing the unit with a
 * series of keywords. The first match returns, and a unit that matches none is printed literally
 * after the number. Helpers build the number, join it to its unit and cover the decibel and Q
 * families. Nothing is kept between calls, so the text depends on the arguments alone.
 */
#include "vj/core/ParameterFormatting.h"

#include "vj/core/base/NumberFormats.h"

#include <cmath>

namespace vj
{
namespace
{
juce::String fullNumber(float value, bool allowKilo = false, bool allowMilli = false)
{
    return formatFullNumber(value, allowKilo, allowMilli, "", "-");
}

juce::String fixed(float value, int decimals)
{
    return juce::String(value, decimals);
}

/** Appends a unit, with a blank between a number and the unit but none after " k" or " m". */
juce::String withUnitAppended(const juce::String& number, const juce::String& unit)
{
    // "440" becomes "440 Hz", while "1.2 k" ends in a letter and becomes "1.2 kHz".
    const bool endsInDigit =
        number.isNotEmpty() && juce::CharacterFunctions::isDigit(number.getLastCharacter());
    return number + (endsInDigit ? " " : "") + unit;
}

bool isDecibelUnit(const juce::String& unit)
{
    // "dB-clip" is left out because it has its own branch with a different special case. A new
    // decibel keyword has to be added here, or it would be printed as a literal unit.
    return unit == "dB" || unit == "dB-off" || unit == "dB-inf" || unit == "dB-2digit" || unit == "dB-3digit";
}

juce::String decibelText(float value, const juce::String& unit, bool withUnit)
{
    // Values this low stand for silence and get a word instead of a number, without a unit even
    // when one is asked for.
    if (value <= -1000.0f)
    {
        if (unit == "dB-off")
            return "Off";
        if (unit == "dB-inf")
            return "-inf";
        return "-oo";
    }

    juce::String text;
    if (unit == "dB-3digit")
        text = fullNumber(value);
    else if (unit == "dB-2digit")
        text = formatShortNumber(value, "", "-");
    else
        text = fixed(value, 1);
    return withUnit ? text + " dB" : text;
}

/** The Q units name their end points when a normalised value is known. */
juce::String qText(std::optional<float> normalised, float value, const char* atZero, const char* atOne)
{
    if (normalised.has_value())
    {
        // Only the exact end points are named; 0.001 still shows the number. A null name means
        // that this end has none.
        if (*normalised == 0.0f && atZero != nullptr)
            return atZero;
        if (*normalised == 1.0f && atOne != nullptr)
            return atOne;
    }
    return fixed(value, 2);
}
} // namespace

juce::String formatParameterValue(std::optional<float> normalised, float value, const juce::String& unit,
                                  bool withUnit)
{
    // The kilo form is requested only together with the unit; the milli form for seconds follows
    // the same rule.
    if (unit == "Hz")
        return withUnit ? withUnitAppended(fullNumber(value, true, false), "Hz") : fullNumber(value);

    if (unit == "s")
        return withUnit ? withUnitAppended(fullNumber(value, false, true), "s") : fullNumber(value);

    if (unit == "Qs")
        return qText(normalised, value, "Shelf", nullptr);
    if (unit == "Qxl")
        return qText(normalised, value, "L-Shelf", "HPF");
    if (unit == "Qxh")
        return qText(normalised, value, "H-Shelf", "LPF");

    if (isDecibelUnit(unit))
        return decibelText(value, unit, withUnit);

    if (unit == "dB-clip")
    {
        if (value > 0.0f)
            return "Off";
        return withUnit ? fixed(value, 1) + " dB" : fixed(value, 1);
    }

    // Only an exact 0 reads "Original": 12.4 gives "+12 %" and 0.3 gives "+0 %". The percent sign
    // appears whatever withUnit says.
    if (unit == "+%")
        return value == 0.0f ? juce::String("Original") : juce::String::formatted("%+.0f %%", (double)value);

    if (unit == "%LR")
    {
        // The sign is shown as a side letter, so without the unit left and right give the same
        // text.
        const auto magnitude = fullNumber(std::abs(value));
        if (!withUnit)
            return magnitude;
        if (value < 0.0f)
            return "L " + magnitude;
        if (value > 0.0f)
            return "R " + magnitude;
        return "0";
    }

    if (unit == "#%")
        return fullNumber(value) + "%";

    // 10 still shows as "10.0:1"; anything above it is "Limit".
    if (unit == "slks-ratio")
        return value > 10.0f ? juce::String("Limit") : fixed(value, 1) + ":1";

    if (unit == "dbx160-ratio")
    {
        if (value < 20.0f)
            return fixed(value, 1) + ":1";
        if (value < 21.0f)
            return "Limit";
        // Beyond the limit setting the ratio turns negative: the output falls as the input rises.
        return fixed(1.0f / ((value - 20.0f) * -0.03f), 1) + ":1";
    }

    if (unit == "volts")
        return withUnit ? fixed(value, 1) + " V" : fixed(value, 1);

    const auto number = fullNumber(value);
    return withUnit && unit.isNotEmpty() ? withUnitAppended(number, unit) : number;
}

} // namespace vj
