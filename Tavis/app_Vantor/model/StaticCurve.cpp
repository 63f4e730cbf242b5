#include "Tavis/app_Vantor/model/StaticCurve.h"

#include <cmath>

void StaticCurve::update()
{
    thresholdLn = std::log(std::pow(10.0f, thresholdDb / 20.0f));
    const float w = softKnee ? kSoftKneeWidth : kHardKneeWidth;
    a = (slope - 1.0f) / (2.0f * w);
    upperKnee = thresholdLn + w / 2.0f;
    lowerKnee = thresholdLn - w / 2.0f;
    b = 1.0f - (slope - 1.0f) * lowerKnee / w;
    c = (upperKnee - thresholdLn) * slope + thresholdLn - a * upperKnee * upperKnee - b * upperKnee;
}
