/*
 * Gives a layout token the size of its picture, zero by zero for a null one.
 */
#include "vj/gui/ImageLayoutToken.h"

namespace vj
{

ImageLayoutToken::ImageLayoutToken(const ScaledImage& picture)
    : LayoutToken(picture.isNull() ? 0 : picture.getWidth(), picture.isNull() ? 0 : picture.getHeight(),
                  false, true),
      image(picture)
{
}

void ImageLayoutToken::draw(juce::Graphics& g, int originX, int originY) const
{
    // With a line height of 40, a picture 30 high is drawn 10 below y.
    if (!image.isNull())
        image.drawAt(g, originX + x, originY + y + lineHeight - height);
}

} // namespace vj
