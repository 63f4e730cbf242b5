/*
 * Turns a dB value into a sprite frame by linear interpolation in a table sorted by rising dB.
 */
#include "Tavis/app_Vantor/MeterTables.h"

#include <cmath>

namespace MeterTables
{

int dbToFrame(const Point* table, int numPoints, int maxFrame, float db)
{
    if (std::isnan(db))
        return 0;
    // Both i and i + 1 are read, so a table needs at least two points. In vuNeedle, -25 dB stops
    // at the segment from -30 to -20 and gives 42 + 42 * 5 / 10 = 63.
    int i = numPoints - 2;
    while (i > 0 && !(db > table[i].db))
        --i;
    const auto& a = table[i];
    const auto& b = table[i + 1];
    double frame;
    if (db == a.db)
        frame = a.frame;
    else if (db == b.db)
        frame = b.frame;
    else
        frame = a.frame + (double)(b.frame - a.frame) * ((double)db - a.db) / (double)(b.db - a.db);
    if (!(frame > 0.0))
        return 0;
    if (frame >= (double)maxFrame)
        return maxFrame;
    return (int)std::nearbyint(frame);
}

void showDb(vj::AbstractSpriteComponent& sprite, const Point* table, int numPoints, int maxFrame, float db)
{
    sprite.setFrame(dbToFrame(table, numPoints, maxFrame, db));
}

} // namespace MeterTables
