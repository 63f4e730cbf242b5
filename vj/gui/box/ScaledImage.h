#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace vj
{

/** Scale factor of the main display, fetched once and cached; 1 when no display is known.
    Called off the message thread it takes the message-manager lock for the first query. */
double getDisplayScale();

/** Replaces the display scale that getDisplayScale() reports (headless tools and tests);
    a value of 0 or less returns to the queried one. */
void setDisplayScaleOverride(double scale);

/** The integer scale named by a file name's "@<digit>x" suffix ("knob@2x.png" gives 2), or 0. */
int getScaleFromName(const juce::String& name);

/** Writes the image's pixels as PNG, replacing the file. */
juce::Result writePngFile(const juce::Image& image, const juce::File& file);

/** Smallest pixel rectangle holding every fully opaque pixel; empty when there is none. */
juce::Rectangle<int> findOpaquePixelBounds(const juce::Image& image);
bool columnHasOpaquePixel(const juce::Image& image, int x, int firstRow, int lastRow);
bool rowHasOpaquePixel(const juce::Image& image, int y, int width);

/** A bitmap stored at a whole multiple of the logical resolution.

    The pixels are scale times the logical size in each direction; drawing, measuring and
    hit-testing work in logical units, drawing under the transform scale(1 / scale) so that a
    2x image stays crisp on a 2x display. Copies share their pixels as juce::Image does.
    A scale of 0 (an image loaded without a scale suffix) is treated as 1 wherever a scale
    divides or multiplies. */
class ScaledImage
{
public:
    ScaledImage() = default;
    ScaledImage(const juce::Image& image, int scale);

    void setImage(const juce::Image& image, int scale);
    const juce::Image& getImage() const noexcept { return image_; }
    int getScale() const noexcept { return scale_; }
    bool isNull() const noexcept { return image_.isNull(); }

    /** A cleared ARGB image of width x height logical pixels; null for a scale of 0 or less. */
    static ScaledImage createBlank(int width, int height, int scale);
    /** As createBlank, a scale of 0 standing for the rounded display scale. */
    static ScaledImage createBlankOrAtDisplayScale(int width, int height, int scale);
    static ScaledImage createBlankAtDisplayScale(int width, int height);

    /** Decodes PNG, JPEG or GIF data; damaged or oversized pictures give a null image. */
    static ScaledImage loadFromStream(juce::InputStream& stream, int scale);
    /** Decodes the file; its scale comes from the file name and may be 0. */
    static ScaledImage loadFromFile(const juce::File& file);
    /** Empty unless the file exists and its name carries a scale suffix. */
    static ScaledImage loadScaledFile(const juce::File& file);

    /** The shared empty image that look-ups without a result return. */
    static const ScaledImage& getEmpty();

    juce::Rectangle<int> getBounds() const;
    juce::Rectangle<float> getFloatBounds() const;
    int getWidth() const { return getBounds().getWidth(); }
    int getHeight() const { return getBounds().getHeight(); }
    bool isAtDisplayScale() const;

    void drawAt(juce::Graphics& g, int x, int y) const;
    void drawRegion(juce::Graphics& g, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const;
    void drawRegion(juce::Graphics& g, juce::Rectangle<int> destination, juce::Rectangle<int> source) const;
    /** Draws the image shrunk to logical size, then through the caller's transform. */
    void drawTransformed(juce::Graphics& g, const juce::AffineTransform& transform) const;
    void fillTiled(juce::Graphics& g, juce::Point<int> origin, float opacity) const;
    /** A context on the pixels whose unit is one logical pixel; owned by the caller. */
    std::unique_ptr<juce::Graphics> createGraphics() const;

    /** True when at least one pixel of the logical pixel is fully opaque. */
    bool hitTest(int x, int y) const;
    /** True when every pixel of the logical pixel is fully opaque. */
    bool isOpaqueAt(int x, int y) const;
    juce::Colour getPixelAt(int x, int y) const;
    juce::Rectangle<float> getOpaqueFloatBounds() const;
    juce::Rectangle<int> getOpaqueBounds() const;

    void clear();
    void clear(juce::Rectangle<int> area, juce::Colour colour);
    void tint(juce::Colour colour);
    ScaledImage convertedToFormat(juce::Image::PixelFormat format) const;
    ScaledImage applyEffect(juce::ImageEffectFilter& filter) const;

    /** Resizes by a factor, halving step by step below 0.5 so that downscaling keeps detail. */
    ScaledImage rescaled(float factor, int resamplingQuality) const;
    /** Same logical size at another resolution. */
    ScaledImage withScale(int newScale, int resamplingQuality) const;
    ScaledImage fittedWithBorder(int width, int height, juce::BorderSize<int> border,
                                 int resamplingQuality) const;
    ScaledImage fittedInto(int width, int height, juce::BorderSize<int> border, int justificationFlags,
                           int resamplingQuality) const;
    /** Crops to the pixels whose alpha reaches the threshold; the image becomes null without any. */
    void cropToContent(bool snapToScale, float alphaThreshold);

    /** name + "@<scale>x" for scales 1 to 9; the name unchanged otherwise. */
    juce::String addScaleSuffix(const juce::String& name) const;
    /** Writes folder/(baseName + suffix + ".png"); an empty File on failure. */
    juce::File saveAsPng(const juce::File& folder, const juce::String& baseName) const;

private:
    int effectiveScale() const noexcept { return scale_ > 0 ? scale_ : 1; }

    juce::Image image_;
    int scale_ = 0;
};

} // namespace vj
