#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace vj
{

/** Recolours an image in place: hue and saturation come from the colour, the shading stays.
    Mid-brightness pixels take the colour, black and white ends stay black and white as far as
    the colour's lightness allows; a fully transparent colour clears the image. */
void tintImage(juce::Image& image, juce::Colour colour);
/** The tint mapping for one colour; a pixel of alpha 0 comes back unchanged. */
juce::Colour tintColour(juce::Colour pixel, juce::Colour tint);

/** Hue, saturation and lightness in 0..1. */
juce::Colour colourFromHSL(float hue, float saturation, float lightness, juce::uint8 alpha);
/** Hue in degrees, saturation in percent, lightness from -100 to 100. */
juce::Colour colourFromHSLDegrees(float hueDegrees, float saturationPercent, float lightness,
                                  juce::uint8 alpha);
/** (HSL saturation, lightness) to (HSV saturation, value). */
std::pair<float, float> hslToHsv(float saturation, float lightness);
/** (HSV saturation, value) to (HSL saturation, lightness). */
std::pair<float, float> hsvToHsl(float saturation, float value);

struct HslValues
{
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
};
HslValues getHsl(juce::Colour colour);

/** Same pixel format, ceil(size x factor), drawn at medium resampling quality. */
juce::Image rescaleImage(const juce::Image& image, float factor);
juce::Image getGridCell(const juce::Image& image, int row, int column, int rows, int columns);
juce::Point<int> scalePoint(juce::Point<float> point, float factor);
juce::Drawable* getDrawableChild(juce::Component& component, int index);

void addPartlyRoundedRectangle(juce::Path& path, juce::Rectangle<float> area, float cornerSize, bool topLeft,
                               bool topRight, bool bottomRight, bool bottomLeft);
void fillPartlyRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                                bool topLeft, bool topRight, bool bottomRight, bool bottomLeft);
void strokePartlyRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                                  bool topLeft, bool topRight, bool bottomRight, bool bottomLeft,
                                  float lineThickness);

int getMaxStringWidth(const juce::Font& font, const juce::StringArray& strings);
/** Copies the source font and sets the flag, or clears the flag for a null source. */
void assignOptionalFont(juce::Font& font, bool& isSet, const juce::Font* source);

/** Writes a half-size copy (each side rounded up) of a PNG file; false when the source does not decode. */
bool makeHalfSizePng(const juce::File& source, const juce::File& destination);
/** Halves the "@2x" files of a folder into "@1x" files; stops at the first name without "@2x". */
void makeHalfSizeFolder(const juce::File& sourceFolder, const juce::String& wildcard,
                        const juce::File& destinationFolder);
void makeHalfSizeSequence(int count, const juce::File& sourceFolder, const juce::String& sourcePattern,
                          const juce::File& destinationFolder, const juce::String& destinationPattern);

/** Maps logical drawing onto device pixels so that edges land on whole pixels at a fractional
    display scale: c = displayScale / step, transform = scale(c), a translation that snaps the
    origin to the pixel grid, then scale(step) for the integer bitmap scale. */
class PixelGridScaler
{
public:
    PixelGridScaler();

    void setDisplayScale(float displayScale);
    void setStep(int step);
    void setOffset(juce::Point<float> offset);

    float getDisplayScale() const noexcept { return displayScale_; }
    int getStep() const noexcept { return step_; }
    juce::Point<float> getOffset() const noexcept { return offset_; }
    const juce::AffineTransform& getTransform() const noexcept { return transform_; }

    juce::Rectangle<float> getTransformedBounds(juce::Rectangle<float> area) const;
    juce::Rectangle<int> getDeviceRectangle(juce::Rectangle<int> area) const;
    juce::Point<int> getDevicePoint(int x, int y) const;
    juce::Point<float> transformPoint(juce::Point<float> point) const;
    juce::Image renderImage(const juce::Image& image) const;

private:
    void update_();

    float displayScale_ = 1.0f;
    int step_ = 1;
    juce::Point<float> offset_;
    juce::AffineTransform transform_;
};

struct ScaleFactor
{
    float factor = 1.0f;
    int step = 1;

    float scale(int value) const noexcept { return (float)value * factor; }
    float scale(float value) const noexcept { return value * factor; }
    /** With snap a multiple of step, otherwise the nearest integer. */
    int scale(int value, bool snap) const noexcept;
};

int roundDownToMultiple(int a, int b);
int roundUpToMultiple(int a, int b);

} // namespace vj
