/*
 * Stores bitmaps at a whole multiple of their logical size and converts between logical units and
 * pixels for drawing, hit-testing, resizing, cropping and saving. The conversions use
 * effectiveScale(), whereas the raw scale_ is carried over to resized and converted results so
 * that an unnamed scale of 0 stays 0. Resizing rests on rescaled(), which withScale() and the
 * fitting methods build on. The display scale comes from an override, then a cached value, then a
 * query answered on the message thread; the first two are atomics shared between threads.
 */
#include "vj/gui/box/ScaledImage.h"

#include "vj/gui/box/AssetData.h"
#include "vj/gui/box/ImageUtils.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cmath>
#include <mutex>

namespace vj
{

namespace
{
// A value above 0 wins over the cached and the queried scale; 0 means no override.
std::atomic<double> displayScaleOverride{0.0};

// Longest time, in milliseconds, that a thread other than the message thread blocks for the
// answer.
constexpr int kDisplayAnswerWaitMs = 250;

// A missing display or a non-positive scale falls back to 1, which leaves 0 free to mean "no
// answer" in the callers.
double askDisplay()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale > 0.0 ? display->scale : 1.0;
    return 1.0;
}

/** The primary display's scale, once known. */
std::atomic<double> knownDisplayScale{0.0};

/** The display's scale, or 0 when the message thread did not answer in time. Off the message
    thread the question goes to the message thread without its lock: a host may build the plug-in
    on a thread of its own while the message thread waits for that very creation. */
double queryDisplayScale()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    // Without a message manager there is no thread to answer a posted question, so this does not
    // wait.
    if (mm == nullptr)
        return 1.0;
    if (mm->isThisTheMessageThread())
        return askDisplay();

    struct Answer
    {
        juce::WaitableEvent given;
        std::atomic<double> scale{0.0};
    };
    // Shared ownership lets the posted lambda run after this function has timed out and returned;
    // whichever side finishes last frees the Answer.
    const auto answer = std::make_shared<Answer>();
    juce::MessageManager::callAsync(
        [answer]
        {
            // The scale is stored before the signal, so the woken thread reads a finished value.
            // The cache is filled even when the waiter has given up, so a late answer still serves
            // later calls.
            answer->scale.store(askDisplay());
            knownDisplayScale.store(answer->scale.load());
            answer->given.signal();
        });
    return answer->given.wait(kDisplayAnswerWaitMs) ? answer->scale.load() : 0.0;
}

int roundedDisplayScale()
{
    // Bitmaps need a whole scale of at least 1: a display at 1.25 gives 1, and so does one at 0.4.
    return juce::jmax(1, juce::roundToInt(getDisplayScale()));
}
} // namespace

double getDisplayScale()
{
    if (const auto forced = displayScaleOverride.load(); forced > 0.0)
        return forced;

    if (const auto known = knownDisplayScale.load(); known > 0.0)
        return known;
    const auto scale = queryDisplayScale();
    // After a timeout, 1 is returned for this call but not cached, so the next call finds the late
    // answer or asks again.
    if (scale <= 0.0)
        return 1.0;
    knownDisplayScale.store(scale);
    return scale;
}

void setDisplayScaleOverride(double scale)
{
    displayScaleOverride.store(scale);
}

int getScaleFromName(const juce::String& name)
{
    auto suffix = name.contains("@") ? name.fromLastOccurrenceOf("@", false, false) : name;
    suffix = suffix.upToFirstOccurrenceOf(".", false, false);

    if (suffix.length() == 2 && suffix[1] == 'x' && juce::CharacterFunctions::isDigit(suffix[0]))
        return suffix[0] - '0';
    return 0;
}

juce::Result writePngFile(const juce::Image& image, const juce::File& file)
{
    // FileOutputStream continues at the end of an existing file, so the old file must be gone
    // first or the PNG would follow its bytes.
    file.deleteFile();
    if (file.exists())
        return juce::Result::fail("Cannot remove existing file");

    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return juce::Result::fail("Cannot create output stream");

    juce::PNGImageFormat png;
    if (!png.writeImageToStream(image, out))
        return juce::Result::fail("Cannot write to output stream");
    return juce::Result::ok();
}

// Both rows are inclusive. The loop does no range check, so x and the rows must lie inside the
// image.
bool columnHasOpaquePixel(const juce::Image& image, int x, int firstRow, int lastRow)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = firstRow; y <= lastRow; ++y)
        if (data.getPixelColour(x, y).getAlpha() == 255)
            return true;
    return false;
}

bool rowHasOpaquePixel(const juce::Image& image, int y, int width)
{
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int x = 0; x < width; ++x)
        if (data.getPixelColour(x, y).getAlpha() == 255)
            return true;
    return false;
}

juce::Rectangle<int> findOpaquePixelBounds(const juce::Image& image)
{
    if (image.isNull())
        return {};

    const int w = image.getWidth();
    const int h = image.getHeight();
    // The row scans run first: finding no opaque row settles the empty case, and the column scans
    // then only need to look at rows top to bottom.
    int top = 0;
    while (top < h && !rowHasOpaquePixel(image, top, w))
        ++top;
    if (top == h)
        return {};

    int bottom = h - 1;
    while (bottom > top && !rowHasOpaquePixel(image, bottom, w))
        --bottom;
    int left = 0;
    while (left < w && !columnHasOpaquePixel(image, left, top, bottom))
        ++left;
    int right = w - 1;
    while (right > left && !columnHasOpaquePixel(image, right, top, bottom))
        --right;

    // The scans end on inclusive indices, while a Rectangle's right and bottom are exclusive: a
    // single opaque pixel at (3, 5) gives right 4 and bottom 6, a 1 x 1 rectangle.
    return juce::Rectangle<int>::leftTopRightBottom(left, top, right + 1, bottom + 1);
}

ScaledImage::ScaledImage(const juce::Image& image, int scale) : image_(image), scale_(scale) {}

void ScaledImage::setImage(const juce::Image& image, int scale)
{
    image_ = image;
    scale_ = scale;
}

ScaledImage ScaledImage::createBlank(int width, int height, int scale)
{
    if (scale <= 0 || width <= 0 || height <= 0)
        return {};
    // The last argument clears the pixels to transparent. A 40 x 20 image at scale 2 gets 80 x 40
    // pixels.
    return {juce::Image(juce::Image::ARGB, width * scale, height * scale, true), scale};
}

ScaledImage ScaledImage::createBlankOrAtDisplayScale(int width, int height, int scale)
{
    // Only exactly 0 is replaced; a negative scale still gives a null image.
    return createBlank(width, height, scale == 0 ? roundedDisplayScale() : scale);
}

ScaledImage ScaledImage::createBlankAtDisplayScale(int width, int height)
{
    return createBlank(width, height, roundedDisplayScale());
}

ScaledImage ScaledImage::loadFromStream(juce::InputStream& stream, int scale)
{
    return {assetdata::decodeImage(stream), scale};
}

ScaledImage ScaledImage::loadFromFile(const juce::File& file)
{
    return {assetdata::decodeImageFile(file), getScaleFromName(file.getFileName())};
}

ScaledImage ScaledImage::loadScaledFile(const juce::File& file)
{
    const int scale = getScaleFromName(file.getFileName());
    if (scale == 0 || !file.existsAsFile())
        return {};
    return {assetdata::decodeImageFile(file), scale};
}

const ScaledImage& ScaledImage::getEmpty()
{
    static const ScaledImage empty;
    return empty;
}

juce::Rectangle<float> ScaledImage::getFloatBounds() const
{
    const auto s = (float)effectiveScale();
    return {0.0f, 0.0f, (float)image_.getWidth() / s, (float)image_.getHeight() / s};
}

juce::Rectangle<int> ScaledImage::getBounds() const
{
    const auto f = getFloatBounds();
    // Truncates a partial logical pixel: 101 pixels at scale 2 measure 50.5 in getFloatBounds()
    // and 50 here.
    return {0, 0, (int)f.getWidth(), (int)f.getHeight()};
}

bool ScaledImage::isAtDisplayScale() const
{
    // Compares the raw scale, so an image of scale 0 does not match even a display at 1, and a
    // fractional display scale matches no image.
    return (double)scale_ == getDisplayScale();
}

void ScaledImage::drawAt(juce::Graphics& g, int x, int y) const
{
    if (image_.isNull())
        return;
    const int s = effectiveScale();
    const juce::Graphics::ScopedSaveState save(g);
    // Under this transform one unit is one image pixel, so the position is multiplied by s to
    // compensate: x = 10 at scale 2 is passed as 20 and lands at 10.
    g.addTransform(juce::AffineTransform::scale(1.0f / (float)s));
    g.drawImageAt(image_, x * s, y * s);
}

void ScaledImage::drawRegion(juce::Graphics& g, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                             int sh) const
{
    if (image_.isNull())
        return;
    const int s = effectiveScale();
    const juce::Graphics::ScopedSaveState save(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / (float)s));
    // The destination is multiplied as well as the source because the transform shrinks it again;
    // the source is read in raw pixels.
    g.drawImage(image_, dx * s, dy * s, dw * s, dh * s, sx * s, sy * s, sw * s, sh * s);
}

void ScaledImage::drawRegion(juce::Graphics& g, juce::Rectangle<int> destination,
                             juce::Rectangle<int> source) const
{
    drawRegion(g, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
               source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

void ScaledImage::drawTransformed(juce::Graphics& g, const juce::AffineTransform& transform) const
{
    if (image_.isNull())
        return;
    const juce::Graphics::ScopedSaveState save(g);
    // The shrink comes first, so the caller's transform, translation included, works in logical
    // units.
    g.drawImageTransformed(
        image_, juce::AffineTransform::scale(1.0f / (float)effectiveScale()).followedBy(transform));
}

void ScaledImage::fillTiled(juce::Graphics& g, juce::Point<int> origin, float opacity) const
{
    if (image_.isNull())
        return;
    const int s = effectiveScale();
    const juce::Graphics::ScopedSaveState save(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / (float)s));
    g.setTiledImageFill(image_, origin.x * s, origin.y * s, opacity);
    // Fills the whole clip region, so the caller's clip is what limits the tiling.
    g.fillAll();
}

std::unique_ptr<juce::Graphics> ScaledImage::createGraphics() const
{
    if (image_.isNull())
        return nullptr;
    auto g = std::make_unique<juce::Graphics>(image_);
    // The inverse of the drawing transform: 10 logical units cover 20 pixels at scale 2. Drawing
    // goes into the shared pixels, so copies of this image show it too.
    g->addTransform(juce::AffineTransform::scale((float)effectiveScale()));
    return g;
}

bool ScaledImage::hitTest(int x, int y) const
{
    // Only the upper ends are clamped below, so negative coordinates have to be turned away here.
    if (image_.isNull() || x < 0 || y < 0)
        return false;
    const int s = effectiveScale();
    const juce::Image::BitmapData data(image_, juce::Image::BitmapData::readOnly);
    // Logical pixel (x, y) covers the s x s block starting at (x * s, y * s). Clamping the ends
    // still tests a block cut off by the image's edge, and leaves nothing to test beyond it.
    for (int py = y * s; py < juce::jmin((y + 1) * s, data.height); ++py)
        for (int px = x * s; px < juce::jmin((x + 1) * s, data.width); ++px)
            if (data.getPixelColour(px, py).getAlpha() == 255)
                return true;
    return false;
}

bool ScaledImage::isOpaqueAt(int x, int y) const
{
    if (image_.isNull() || x < 0 || y < 0)
        return false;
    const int s = effectiveScale();
    const juce::Image::BitmapData data(image_, juce::Image::BitmapData::readOnly);
    // A block cut off by the edge counts as not opaque, whereas hitTest() examines the pixels that
    // remain of it.
    if ((x + 1) * s > data.width || (y + 1) * s > data.height)
        return false;
    for (int py = y * s; py < (y + 1) * s; ++py)
        for (int px = x * s; px < (x + 1) * s; ++px)
            if (data.getPixelColour(px, py).getAlpha() != 255)
                return false;
    return true;
}

juce::Colour ScaledImage::getPixelAt(int x, int y) const
{
    const int s = effectiveScale();
    // Samples only the top-left pixel of the logical pixel's block, without averaging.
    return image_.isNull() ? juce::Colour() : image_.getPixelAt(x * s, y * s);
}

juce::Rectangle<float> ScaledImage::getOpaqueFloatBounds() const
{
    return findOpaquePixelBounds(image_).toFloat() / (float)effectiveScale();
}

juce::Rectangle<int> ScaledImage::getOpaqueBounds() const
{
    // Grows outwards so that no opaque pixel is lost: pixel columns 3 to 5 at scale 2 span 1.5 to
    // 3.0 and become 1 to 3.
    return getOpaqueFloatBounds().getSmallestIntegerContainer();
}

void ScaledImage::clear()
{
    if (!image_.isNull())
        image_.clear(image_.getBounds());
}

void ScaledImage::clear(juce::Rectangle<int> area, juce::Colour colour)
{
    if (!image_.isNull())
        image_.clear(area * effectiveScale(), colour);
}

void ScaledImage::tint(juce::Colour colour)
{
    tintImage(image_, colour);
}

ScaledImage ScaledImage::convertedToFormat(juce::Image::PixelFormat format) const
{
    return {image_.isNull() ? image_ : image_.convertedToFormat(format), scale_};
}

ScaledImage ScaledImage::applyEffect(juce::ImageEffectFilter& filter) const
{
    if (image_.isNull())
        return *this;
    juce::Image result(image_.getFormat(), image_.getWidth(), image_.getHeight(), true);
    {
        juce::Graphics g(result);
        // The scale is passed along so that the filter can size its effect in logical units.
        filter.applyEffect(const_cast<juce::Image&>(image_), g, (float)effectiveScale(), 1.0f);
    }
    return {result, scale_};
}

ScaledImage ScaledImage::rescaled(float factor, int resamplingQuality) const
{
    if (image_.isNull())
        return *this;

    const auto quality = (juce::Graphics::ResamplingQuality)resamplingQuality;
    auto step = [&](const ScaledImage& source, float f)
    {
        const auto bounds = source.getFloatBounds();
        // Rounding up and the minimum of 1 keep the target from vanishing: a side of 5 at factor
        // 0.5 gives 2.5, so 3. The context below is used without a null test and depends on this.
        auto target =
            createBlank(juce::jmax(1, (int)std::ceil(bounds.getWidth() * f)),
                        juce::jmax(1, (int)std::ceil(bounds.getHeight() * f)), source.effectiveScale());
        // The target was created with the effective scale; putting the raw one back keeps a scale
        // of 0 at 0.
        target.scale_ = source.scale_;
        auto g = target.createGraphics();
        g->setImageResamplingQuality(quality);
        source.drawTransformed(*g, juce::AffineTransform::scale(f));
        return target;
    };

    ScaledImage current = *this;
    // Each halving doubles the factor still to be applied: 0.2 becomes 0.4, then 0.8, which the
    // final step uses, as 0.5 * 0.5 * 0.8 = 0.2.
    while (factor < 0.5f)
    {
        current = step(current, 0.5f);
        factor *= 2.0f;
    }
    return step(current, factor);
}

ScaledImage ScaledImage::withScale(int newScale, int resamplingQuality) const
{
    if (newScale == scale_)
        return *this;
    // Changing the pixel count by the ratio of the scales and then relabelling keeps the logical
    // size: 20 pixels at scale 1 become 40 at scale 2, still 20 units.
    auto result = rescaled((float)newScale / (float)effectiveScale(), resamplingQuality);
    result.scale_ = newScale;
    return result;
}

ScaledImage ScaledImage::fittedWithBorder(int width, int height, juce::BorderSize<int> border,
                                          int resamplingQuality) const
{
    const auto bounds = getFloatBounds();
    if (image_.isNull() || bounds.isEmpty())
        return *this;

    // The smaller ratio preserves the proportions while both sides fit: 100 x 50 into 50 x 50
    // without a border takes min(0.5, 1.0) and gives 50 x 25.
    const float factor = juce::jmin((float)(width - border.getLeftAndRight()) / bounds.getWidth(),
                                    (float)(height - border.getTopAndBottom()) / bounds.getHeight());
    auto r = rescaled(factor, resamplingQuality);
    if (border.getTop() == 0 && border.getLeft() == 0 && border.getBottom() == 0 && border.getRight() == 0)
        return r;

    // The size is the fitted image plus its border, so one direction may come out smaller than
    // requested; fittedInto() pads to the full size instead.
    auto result = createBlank(border.getLeftAndRight() + r.getWidth(),
                              border.getTopAndBottom() + r.getHeight(), r.effectiveScale());
    result.scale_ = r.scale_;
    if (auto g = result.createGraphics())
        r.drawAt(*g, border.getLeft(), border.getTop());
    return result;
}

ScaledImage ScaledImage::fittedInto(int width, int height, juce::BorderSize<int> border,
                                    int justificationFlags, int resamplingQuality) const
{
    const int w = width - border.getLeftAndRight();
    const int h = height - border.getTopAndBottom();
    // The border has already been taken off w and h, so an empty one is passed to avoid
    // subtracting it twice.
    auto r = fittedWithBorder(w, h, {}, resamplingQuality);

    int x = border.getLeft();
    // Centring is tested before right, and with neither flag the image stays at the left border.
    // With w = 100 and a fitted width of 60, centring adds 20 and right adds 40.
    if ((justificationFlags & juce::Justification::horizontallyCentred) != 0)
        x += (w - r.getWidth()) / 2;
    else if ((justificationFlags & juce::Justification::right) != 0)
        x += w - r.getWidth();

    int y = border.getTop();
    if ((justificationFlags & juce::Justification::verticallyCentred) != 0)
        y += (h - r.getHeight()) / 2;
    else if ((justificationFlags & juce::Justification::bottom) != 0)
        y += h - r.getHeight();

    // The fitted image already covers the whole target, so a second bitmap is not needed.
    if (x == 0 && y == 0 && r.getWidth() == width && r.getHeight() == height)
        return r;

    auto result = createBlank(width, height, r.effectiveScale());
    result.scale_ = r.scale_;
    if (auto g = result.createGraphics())
        r.drawAt(*g, x, y);
    return result;
}

void ScaledImage::cropToContent(bool snapToScale, float alphaThreshold)
{
    if (image_.isNull())
        return;

    // The edges start inverted so that the first content pixel sets all four; right stays at -1
    // when there is none.
    int left = image_.getWidth(), top = image_.getHeight(), right = -1, bottom = -1;
    {
        const juce::Image::BitmapData data(image_, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
            {
                const auto alpha = data.getPixelColour(x, y).getAlpha();
                // At a threshold of 0 a transparent pixel would pass the first test, hence the
                // extra demand for alpha above 0. At 0.5, alpha 128 counts and 127 does not.
                const bool content =
                    (float)alpha / 255.0f >= alphaThreshold && (alphaThreshold > 0.0f || alpha > 0);
                if (content)
                {
                    left = juce::jmin(left, x);
                    right = juce::jmax(right, x);
                    top = juce::jmin(top, y);
                    bottom = juce::jmax(bottom, y);
                }
            }
    }

    if (right < 0)
    {
        image_ = {};
        return;
    }

    // Turns the last content indices into exclusive ends, as the rectangle below expects.
    ++right;
    ++bottom;
    if (snapToScale)
    {
        const int s = effectiveScale();
        left = roundDownToMultiple(left, s);
        top = roundDownToMultiple(top, s);
        // The bitmap's size need not be a multiple of the scale, so the rounded ends are held
        // inside it.
        right = juce::jmin(image_.getWidth(), roundUpToMultiple(right, s));
        bottom = juce::jmin(image_.getHeight(), roundUpToMultiple(bottom, s));
    }
    // The clipped image refers to the same pixel data instead of copying it, so the full bitmap
    // stays in memory.
    image_ = image_.getClippedImage(juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom));
}

juce::String ScaledImage::addScaleSuffix(const juce::String& name) const
{
    // These are the scales that getScaleFromName() can read back from a file name.
    if (scale_ >= 1 && scale_ <= 9)
        return name + "@" + juce::String(scale_) + "x";
    return name;
}

juce::File ScaledImage::saveAsPng(const juce::File& folder, const juce::String& baseName) const
{
    const auto file = folder.getChildFile(addScaleSuffix(baseName) + ".png");
    return writePngFile(image_, file).wasOk() ? file : juce::File();
}

} // namespace vj
