#pragma once

#include "vj/gui/box/AbstractSpriteComponent.h"

/** The dB-to-frame tables of the editor's needles and meter ladders. */
namespace MeterTables
{

struct Point
{
    float db;
    float frame;
};

/** VU needles: frames 0..256. */
constexpr Point vuNeedle[] = {{-40, 0},  {-30, 42}, {-20, 84}, {-15, 106}, {-10, 127}, {-8, 135}, {-6, 144},
                              {-5, 149}, {-4, 154}, {-3, 156}, {-2, 160},  {-1, 164},  {0, 171},  {1, 174},
                              {2, 178},  {4, 186},  {6, 197},  {10, 214},  {20, 256}};
/** XT and A level ladders: frames 0..256. */
constexpr Point stripMeter[] = {{-40, 13}, {-30, 26}, {-20, 39}, {-15, 52}, {-10, 65}, {-8, 78}, {-6, 91},
                                {-5, 104}, {-4, 117}, {-3, 130}, {-2, 143}, {-1, 156}, {0, 169}, {1, 183},
                                {2, 201},  {4, 215},  {6, 229},  {10, 243}, {20, 256}};
/** XT and A gain-reduction ladders: frames 0..156, falling as the dB value rises. */
constexpr Point ledMeter[] = {{-40, 156}, {-30, 144}, {-20, 131}, {-15, 118}, {-10, 105}, {-8, 92},
                              {-6, 79},   {-5, 66},   {-4, 53},   {-3, 40},   {-2, 27},   {-1, 14}};

/** The frame of a dB value: linear between the table's points and along its first or last segment
    beyond them, rounded half to even and clamped to 0..maxFrame. A value that is not a number gives
    frame 0. */
int dbToFrame(const Point* table, int numPoints, int maxFrame, float db);

/** dbToFrame, shown on the sprite. */
void showDb(vj::AbstractSpriteComponent& sprite, const Point* table, int numPoints, int maxFrame, float db);

} // namespace MeterTables
