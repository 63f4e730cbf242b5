/*
 * Does the table work for the models derived from it: values are normalised against the rows, and
 * known indices go on to the derived class.
 */
#include "dsp/models/TableModel.h"

TableModel::TableModel(const ParameterDescriptor* rows, int rowCount, int32_t classCode, bool followsTempo,
                       WhenOff whenOff) noexcept
    : rows(rows), rowCount(rowCount), classCode(classCode), followsTempo(followsTempo), whenOff(whenOff)
{
}

const ParameterDescriptor* TableModel::getInfo(TEffectInfo& info)
{
    return fillModelInfo(info, rows, rowCount, classCode, followsTempo, reportedLatency(), whenOff);
}

float TableModel::setNormalisedParameter(int index, float normalised, bool noApply)
{
    return setNormalisedByTable(rows, rowCount, index, normalised, noApply);
}

// An unknown index or noApply ends with the position alone, so a value can be converted without
// changing the model.
float TableModel::setParameter(int index, float value, bool noApply)
{
    const float position = normaliseByTable(rows, rowCount, index, value);
    if (noApply || !isKnownIndex(rowCount, index))
        return position;
    return applyRow(index, value, position);
}
