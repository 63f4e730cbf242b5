#pragma once

#include "vj/gui/LayoutToken.h"
#include "vj/gui/box/ScaledImage.h"

namespace vj
{

/** A picture in a TokenLayout; it always ends its line and sits on the bottom of it. */
class ImageLayoutToken : public LayoutToken
{
public:
    explicit ImageLayoutToken(const ScaledImage& image);

    void draw(juce::Graphics& g, int originX, int originY) const override;

    const ScaledImage image;
};

} // namespace vj
