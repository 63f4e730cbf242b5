/*
 * Provides the pixel, colour and geometry helpers for box images. Tinting condenses the colour
 * into a few parameters once and then maps each pixel by its brightness, and the HSL and HSV
 * conversions use the same lightness formula. The half-size functions build on makeHalfSizePng,
 * which decodes, shrinks and writes one file. PixelGridScaler keeps one transform that is rebuilt
 * whenever scale, step or offset changes, and its mapping and rendering methods all read that
 * transform.
 */
#include "vj/gui/box/ImageUtils.h"

#include "vj/gui/box/AssetData.h"

#include <cmath>

namespace vj
{

namespace
{
// The tint colour prepared once per image, so that the pixel loop needs no HSV work.
struct TintParameters
{
    // The tint's hue and saturation at medium lightness, the point from which pixels are shaded
    // towards white or black.
    juce::Colour mid;
    // The tint's HSL lightness rescaled from 0..1 to -1..1; 0 means medium lightness.
    float c = 0.0f;
    float alpha = 1.0f;
};

TintParameters makeTintParameters(juce::Colour tint)
{
    const float s = tint.getSaturation();
    const float v = tint.getBrightness();
    const float lightness = (2.0f - s) * v * 0.5f;
    const float c = 2.0f * lightness - 1.0f;
    const float denominator = 1.0f - std::abs(c);
    // The denominator is 0 for pure black and white, where saturation has no meaning, so 0 is used
    // instead of dividing.
    const float hslSaturation = denominator > 0.0f ? juce::jlimit(0.0f, 1.0f, s * v / denominator) : 0.0f;

    const auto full = juce::Colour::fromHSV(tint.getHue(), 1.0f, 1.0f, 1.0f);
    return {juce::Colour::greyLevel(0.5f).interpolatedWith(full, hslSaturation), c, tint.getFloatAlpha()};
}

// The brightness b becomes a shade k, from -1 (black) through 0 (mid) to 1 (white). For c = 0, k =
// 2b - 1 spans the full range. For c = 0.5, k = b, so a black pixel becomes mid and white stays
// white; for c = -0.5, k = b - 1, so white only reaches mid. At b = 0.5, k equals c in both
// branches, which gives the tint's own lightness.
juce::Colour applyTint(juce::Colour straight, const TintParameters& p)
{
    const float b = (float)juce::jmax(straight.getRed(), straight.getGreen(), straight.getBlue()) / 255.0f;
    const float k = p.c >= 0.0f ? 2.0f * (1.0f - p.c) * (b - 1.0f) + 1.0f : 2.0f * (p.c + 1.0f) * b - 1.0f;
    const auto shaded = k >= 0.0f ? p.mid.interpolatedWith(juce::Colours::white, juce::jmin(1.0f, k))
                                  : p.mid.interpolatedWith(juce::Colours::black, juce::jmin(1.0f, -k));
    // The two alphas multiply, so a half-transparent tint also fades the image.
    return shaded.withAlpha(straight.getFloatAlpha() * p.alpha);
}
} // namespace

juce::Colour tintColour(juce::Colour pixel, juce::Colour tint)
{
    if (pixel.getAlpha() == 0)
        return pixel;
    return applyTint(pixel, makeTintParameters(tint));
}

// JUCE images share their pixel data between copies, so each Image that refers to the same pixels
// shows the tint too.
void tintImage(juce::Image& image, juce::Colour colour)
{
    if (!image.isValid())
        return;
    if (colour.getAlpha() == 0)
    {
        image.clear(image.getBounds());
        return;
    }

    const auto parameters = makeTintParameters(colour);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            // getPixelColour un-premultiplies; setPixelColour premultiplies again.
            const auto pixel = data.getPixelColour(x, y);
            if (pixel.getAlpha() != 0)
                data.setPixelColour(x, y, applyTint(pixel, parameters));
        }
}

juce::Colour colourFromHSL(float hue, float saturation, float lightness, juce::uint8 alpha)
{
    return juce::Colour::fromHSL(hue, saturation, lightness, (float)alpha / 255.0f);
}

// Lightness -100, 0 and 100 become 0, 0.5 and 1.
juce::Colour colourFromHSLDegrees(float hueDegrees, float saturationPercent, float lightness,
                                  juce::uint8 alpha)
{
    return colourFromHSL(hueDegrees / 360.0f, saturationPercent / 100.0f, (lightness + 100.0f) / 200.0f,
                         alpha);
}

// Saturation 0.5 and lightness 0.5 give v = 0.75 and s = 2 * 0.25 / 0.75, about 0.67. Black has v
// = 0 and returns saturation 0 rather than dividing by it.
std::pair<float, float> hslToHsv(float saturation, float lightness)
{
    const float v = lightness + saturation * (1.0f - std::abs(2.0f * lightness - 1.0f)) * 0.5f;
    const float s = v > 0.0f ? 2.0f * (v - lightness) / v : 0.0f;
    return {s, v};
}

// Inverse of hslToHsv: 0.67 and 0.75 lead back to about 0.5 and 0.5. Black and white make the
// denominator 0 and get saturation 0.
std::pair<float, float> hsvToHsl(float saturation, float value)
{
    const float l = (2.0f - saturation) * value * 0.5f;
    const float denominator = 1.0f - std::abs(2.0f * l - 1.0f);
    const float s = denominator > 0.0f ? saturation * value / denominator : 0.0f;
    return {s, l};
}

// Hue is the same in HSV and HSL, so only the other two values are converted.
HslValues getHsl(juce::Colour colour)
{
    float h, s, v;
    colour.getHSB(h, s, v);
    const auto [hslSaturation, lightness] = hsvToHsl(s, v);
    return {h, hslSaturation, lightness};
}

juce::Image rescaleImage(const juce::Image& image, float factor)
{
    if (image.isNull())
        return {};
    // Rounding up leaves room for a partly covered last row or column: 101 pixels at 0.5 give 51.
    // The minimum of 1 avoids an empty image.
    juce::Image result(image.getFormat(), juce::jmax(1, (int)std::ceil((float)image.getWidth() * factor)),
                       juce::jmax(1, (int)std::ceil((float)image.getHeight() * factor)), true);
    juce::Graphics g(result);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    g.drawImageTransformed(image, juce::AffineTransform::scale(factor));
    return result;
}

// Row and column count from 0 and are not range-checked here. The result refers to the source's
// pixels instead of copying them, so drawing into a cell changes the sheet.
juce::Image getGridCell(const juce::Image& image, int row, int column, int rows, int columns)
{
    if (image.isNull() || rows <= 0 || columns <= 0)
        return {};
    // Integer division drops the remainder: 100 pixels in 3 columns give cells of 33, and the last
    // pixel column belongs to none.
    const int cellWidth = image.getWidth() / columns;
    const int cellHeight = image.getHeight() / rows;
    return image.getClippedImage({column * cellWidth, row * cellHeight, cellWidth, cellHeight});
}

juce::Point<int> scalePoint(juce::Point<float> point, float factor)
{
    return {juce::roundToInt(point.x * factor), juce::roundToInt(point.y * factor)};
}

juce::Drawable* getDrawableChild(juce::Component& component, int index)
{
    // Yields null both for an index without a child and for a child that is not a Drawable.
    return dynamic_cast<juce::Drawable*>(component.getChildComponent(index));
}

// Builds the outline clockwise from the top left as one closed subpath. JUCE measures arc angles
// clockwise from 12 o'clock, so the top left corner runs from -pi/2 to 0. The radius is not
// clamped: two rounded corners on one side need that side to be at least 2r long.
void addPartlyRoundedRectangle(juce::Path& path, juce::Rectangle<float> area, float r, bool topLeft,
                               bool topRight, bool bottomRight, bool bottomLeft)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    constexpr float pi = juce::MathConstants<float>::pi;

    if (topLeft)
    {
        path.startNewSubPath(x, y + r);
        path.addCentredArc(x + r, y + r, r, r, 0.0f, -0.5f * pi, 0.0f);
    }
    else
        path.startNewSubPath(x, y);

    if (topRight)
    {
        path.lineTo(x + w - r, y);
        path.addCentredArc(x + w - r, y + r, r, r, 0.0f, 0.0f, 0.5f * pi);
    }
    else
        path.lineTo(x + w, y);

    if (bottomRight)
    {
        path.lineTo(x + w, y + h - r);
        path.addCentredArc(x + w - r, y + h - r, r, r, 0.0f, 0.5f * pi, pi);
    }
    else
        path.lineTo(x + w, y + h);

    if (bottomLeft)
    {
        path.lineTo(x + r, y + h);
        path.addCentredArc(x + r, y + h - r, r, r, 0.0f, pi, 1.5f * pi);
    }
    else
        path.lineTo(x, y + h);

    path.closeSubPath();
}

void fillPartlyRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                                bool topLeft, bool topRight, bool bottomRight, bool bottomLeft)
{
    juce::Path p;
    addPartlyRoundedRectangle(p, area, cornerSize, topLeft, topRight, bottomRight, bottomLeft);
    g.fillPath(p);
}

void strokePartlyRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                                  bool topLeft, bool topRight, bool bottomRight, bool bottomLeft,
                                  float lineThickness)
{
    juce::Path p;
    addPartlyRoundedRectangle(p, area, cornerSize, topLeft, topRight, bottomRight, bottomLeft);
    // The stroke is centred on the outline, so half of the line thickness falls outside the area.
    g.strokePath(p, juce::PathStrokeType(lineThickness));
}

int getMaxStringWidth(const juce::Font& font, const juce::StringArray& strings)
{
    int width = 0;
    for (const auto& s : strings)
        width = juce::jmax(width, font.getStringWidth(s));
    return width;
}

// A null source leaves the old font in place, so callers must look at the flag before using it.
void assignOptionalFont(juce::Font& font, bool& isSet, const juce::Font* source)
{
    isSet = source != nullptr;
    if (source != nullptr)
        font = *source;
}

bool makeHalfSizePng(const juce::File& source, const juce::File& destination)
{
    if (!source.existsAsFile())
        return false;
    const auto image = assetdata::decodeImageFile(source);
    if (image.isNull())
        return false;

    // Adding 1 before halving rounds up: 101 pixels become 51.
    juce::Image half(juce::Image::ARGB, (image.getWidth() + 1) / 2, (image.getHeight() + 1) / 2, true);
    {
        // The scope ends the Graphics context, and with it the drawing, before the image is
        // encoded.
        juce::Graphics g(half);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImageTransformed(image, juce::AffineTransform::scale(0.5f));
    }

    // FileOutputStream appends to an existing file, so the old one has to go first. By now the
    // source has decoded, so an unreadable source leaves the destination untouched.
    destination.deleteFile();
    juce::FileOutputStream out(destination);
    if (!out.openedOk())
        return false;
    juce::PNGImageFormat().writeImageToStream(half, out);
    return true;
}

void makeHalfSizeFolder(const juce::File& sourceFolder, const juce::String& wildcard,
                        const juce::File& destinationFolder)
{
    // Subfolders are not searched. A file that fails to convert is passed over and the loop goes
    // on.
    for (const auto& entry :
         juce::RangedDirectoryIterator(sourceFolder, false, wildcard, juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (!file.getFileName().contains("@2x"))
            return;
        makeHalfSizePng(file, destinationFolder.getChildFile(file.getFileName().replace("@2x", "@1x")));
    }
}

// Each pattern takes the index as its one integer argument, from 0 to count - 1: "k%02d.png"
// starts with k00.png. Failed files are skipped.
void makeHalfSizeSequence(int count, const juce::File& sourceFolder, const juce::String& sourcePattern,
                          const juce::File& destinationFolder, const juce::String& destinationPattern)
{
    for (int i = 0; i < count; ++i)
        makeHalfSizePng(sourceFolder.getChildFile(juce::String::formatted(sourcePattern, i)),
                        destinationFolder.getChildFile(juce::String::formatted(destinationPattern, i)));
}

PixelGridScaler::PixelGridScaler()
{
    update_();
}

void PixelGridScaler::setDisplayScale(float displayScale)
{
    displayScale_ = displayScale;
    update_();
}

void PixelGridScaler::setStep(int step)
{
    // The step is a divisor in update_ and in the snapping methods, so it never goes below 1.
    step_ = juce::jmax(1, step);
    update_();
}

void PixelGridScaler::setOffset(juce::Point<float> offset)
{
    offset_ = offset;
    update_();
}

// Chooses the translation so that the offset point lands on a whole number plus 0.5 before the
// step is applied. With scale 1.25, step 1 and offset 1, c * offset is 1.25 and tx = 1 + 0.5 -
// 1.25 = 0.25, so 1 maps to 1.5. Each setter must call this, or the transform goes stale.
void PixelGridScaler::update_()
{
    const float c = displayScale_ / (float)step_;
    const float tx = (float)juce::roundToInt(c * offset_.x) + 0.5f - c * offset_.x;
    const float ty = (float)juce::roundToInt(c * offset_.y) + 0.5f - c * offset_.y;
    transform_ = juce::AffineTransform::scale(c).translated(tx, ty).scaled((float)step_);
}

juce::Rectangle<float> PixelGridScaler::getTransformedBounds(juce::Rectangle<float> area) const
{
    // Two corners are enough because the transform only scales and translates.
    return juce::Rectangle<float>(area.getTopLeft().transformedBy(transform_),
                                  area.getBottomRight().transformedBy(transform_));
}

// Widens outwards to multiples of step, so the result covers the mapped area. At scale 1.25, step
// 1 and offset 0, a span of 1 to 3 maps to 1.75 to 4.25, shifts to 2.25 to 4.75 and becomes 2 to
// 5.
juce::Rectangle<int> PixelGridScaler::getDeviceRectangle(juce::Rectangle<int> area) const
{
    auto r = getTransformedBounds(area.toFloat());
    r.setPosition(r.getX() + 0.5f, r.getY() + 0.5f);
    const auto s = (float)step_;
    const int left = (int)std::floor(r.getX() / s) * step_;
    const int top = (int)std::floor(r.getY() / s) * step_;
    const int right = (int)std::ceil(r.getRight() / s) * step_;
    const int bottom = (int)std::ceil(r.getBottom() / s) * step_;
    return juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom);
}

juce::Point<int> PixelGridScaler::getDevicePoint(int x, int y) const
{
    // Maps the centre of the logical pixel, then rounds to the nearest multiple of step.
    const auto p = juce::Point<float>((float)x + 0.5f, (float)y + 0.5f).transformedBy(transform_);
    return {step_ * juce::roundToInt(p.x / (float)step_), step_ * juce::roundToInt(p.y / (float)step_)};
}

juce::Point<float> PixelGridScaler::transformPoint(juce::Point<float> point) const
{
    return point.transformedBy(transform_);
}

juce::Image PixelGridScaler::renderImage(const juce::Image& image) const
{
    if (image.isNull())
        return {};
    const auto r = getDeviceRectangle(image.getBounds());
    // Sized by the right and bottom edges, not width and height, because the transform draws
    // relative to the origin and the space before the image must be kept.
    juce::Image result(image.getFormat(), juce::jmax(1, r.getRight()), juce::jmax(1, r.getBottom()), true);
    juce::Graphics g(result);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    g.drawImageTransformed(image, transform_);
    return result;
}

// For value 11, factor 1.25 and step 4, the product 13.75 snaps to 12, and without snap it rounds
// to 14. Snapping divides by step, so step must not be 0.
int ScaleFactor::scale(int value, bool snap) const noexcept
{
    if (snap)
        return step * juce::roundToInt((float)value * factor / (float)step);
    return juce::roundToInt((float)value * factor);
}

// Rounds towards zero for a positive b: 7 and 4 give 4, -7 and 4 give -4. The zero test also keeps
// b = 0 out of the remainder.
int roundDownToMultiple(int a, int b)
{
    return a == 0 || b == 0 ? 0 : a - a % b;
}

// Rounds away from zero for a positive b: 7 and 4 give 7 + 4 - 3 = 8, and -7 and 4 give -7 - 4 + 3
// = -8, as the C++ remainder takes the sign of a.
int roundUpToMultiple(int a, int b)
{
    if (a == 0 || b == 0)
        return 0;
    if (a % b == 0)
        return a;
    return a > 0 ? a + b - a % b : a - b - a % b;
}

} // namespace vj
