/*
 * Holds a sprite's images in numbered slots and builds such sets from repository images, strips
 * and files. The builders fix the number of slots first and then fill them through setFrame(); a
 * slot that gets no image stays empty. Repository builders derive image names from a folder, so a
 * picture's name decides its slot. A null result means that required images were missing or an
 * argument was unusable, but createFromStrip() returns a set of empty slots instead.
 */
#include "vj/gui/box/SpriteFrames.h"

#include "vj/gui/box/StuffRepository.h"

namespace vj
{

namespace
{
// An empty folder becomes "/", so the names built from it start with a slash and StuffRepository
// looks them up as they are, without its "/images/" prefix.
juce::String withTrailingSlash(juce::String folder)
{
    if (!folder.endsWithChar('/'))
        folder << "/";
    return folder;
}
} // namespace

// A negative count gives an empty set; cast to size_t unclamped, it would ask for a huge vector.
SpriteFrames::SpriteFrames(int count) : frames_((size_t)juce::jmax(0, count)) {}

const SpriteFrames::Frame& SpriteFrames::getFrame(int index) const
{
    static const Frame empty;
    return juce::isPositiveAndBelow(index, getNumFrames()) ? frames_[(size_t)index] : empty;
}

void SpriteFrames::setFrame(int index, const Frame& frame)
{
    if (!juce::isPositiveAndBelow(index, getNumFrames()))
        return;
    frames_[(size_t)index] = frame;
    // An empty rectangle marks the cache as stale, so getBounds() measures again on its next call.
    boundsCache_ = {};
}

void SpriteFrames::drawFrame(juce::Graphics& g, int index, bool enabled) const
{
    if (!juce::isPositiveAndBelow(index, getNumFrames()))
        return;
    const auto& frame = frames_[(size_t)index];
    const juce::Graphics::ScopedSaveState save(g);
    g.setOpacity(enabled ? 1.0f : disabledOpacity_);
    frame.image.drawAt(g, frame.position.x, frame.position.y);
}

juce::Rectangle<int> SpriteFrames::getBounds() const
{
    // A set without visible images has empty bounds and is therefore measured again on each call.
    if (boundsCache_.isEmpty())
    {
        juce::Rectangle<int> bounds;
        for (const auto& frame : frames_)
            if (!frame.image.isNull())
                bounds = bounds.getUnion(frame.image.getBounds() + frame.position);
        boundsCache_ = bounds;
    }
    return boundsCache_;
}

// Keeps the margin to the left of and above the frames: a 10x10 image at (5, 3) has bounds (5, 3,
// 10, 10) and gives (0, 0, 15, 13).
juce::Rectangle<int> SpriteFrames::getSizeBounds() const
{
    const auto b = getBounds();
    return {0, 0, b.getRight(), b.getBottom()};
}

bool SpriteFrames::saveAsStrip(const juce::File& folder, const juce::String& name) const
{
    if (frames_.empty())
        return false;
    folder.createDirectory();
    if (!folder.isDirectory())
        return false;

    // The first frame sets the cell size and the scale, and frame positions are ignored, so the
    // frames should share one size. Four 20x10 frames make a 20x40 strip with frame 3 at y = 30.
    const auto& first = frames_.front().image;
    const int frameHeight = first.getHeight();
    auto strip = ScaledImage::createBlank(first.getWidth(), frameHeight * getNumFrames(), first.getScale());
    if (auto g = strip.createGraphics())
        for (int i = 0; i < getNumFrames(); ++i)
            frames_[(size_t)i].image.drawAt(*g, 0, i * frameHeight);
    return strip.saveAsPng(folder, name) != juce::File();
}

bool SpriteFrames::saveAsFiles(const juce::File& folder, const juce::String& namePattern) const
{
    folder.createDirectory();
    if (!folder.isDirectory())
        return false;
    bool allWritten = true;
    // The save call stands left of &&, so a failed frame does not stop the later ones from being
    // written. An empty set counts as success here, unlike in saveAsStrip().
    for (int i = 0; i < getNumFrames(); ++i)
        allWritten = frames_[(size_t)i].image.saveAsPng(folder, juce::String::formatted(namePattern, i)) !=
                         juce::File() &&
                     allWritten;
    return allWritten;
}

// Lays a switch out in 8 slots: 0 off, 2 off pressed, 4 on, 6 on pressed; odd slots stay empty.
// Orientation 3 takes "right" as on and "left" as off, so slot 0 gets the left image. One of the
// two images is enough; the other's slot then stays empty.
std::unique_ptr<SpriteFrames> SpriteFrames::createSwitchFrames(const StuffRepository& repository,
                                                               juce::String folder, int orientation)
{
    static const char* const names[][2] = {
        {"up", "down"}, {"down", "up"}, {"left", "right"}, {"right", "left"}, {"on", "off"}};
    if (!juce::isPositiveAndBelow(orientation, 5))
        return nullptr;

    folder = withTrailingSlash(folder);
    const auto onName = folder + names[orientation][0];
    const auto offName = folder + names[orientation][1];
    if (!repository.hasImage(onName) && !repository.hasImage(offName))
        return nullptr;

    auto frames = std::make_unique<SpriteFrames>(8);
    frames->setFrame(0, repository.getImage(offName));
    frames->setFrame(4, repository.getImage(onName));
    // The shared middle picture goes in first so that a specific "-pressed" image can replace it
    // in its own slot.
    if (repository.hasImage(folder + "mid"))
    {
        frames->setFrame(2, repository.getImage(folder + "mid"));
        frames->setFrame(6, repository.getImage(folder + "mid"));
    }
    if (repository.hasImage(offName + "-pressed"))
        frames->setFrame(2, repository.getImage(offName + "-pressed"));
    if (repository.hasImage(onName + "-pressed"))
        frames->setFrame(6, repository.getImage(onName + "-pressed"));
    return frames;
}

// Uses the switch's 8-slot layout with just the off half filled: 0 released, 2 pressed.
std::unique_ptr<SpriteFrames> SpriteFrames::createPushButtonFrames(const StuffRepository& repository,
                                                                   const juce::String& folder)
{
    const auto base = withTrailingSlash(folder);
    if (!repository.hasImage(base + "pressed") && !repository.hasImage(base + "released"))
        return nullptr;
    auto frames = std::make_unique<SpriteFrames>(8);
    frames->setFrame(0, repository.getImage(base + "released"));
    frames->setFrame(2, repository.getImage(base + "pressed"));
    return frames;
}

std::unique_ptr<SpriteFrames> SpriteFrames::createFadeFrames(const StuffRepository& repository,
                                                             const juce::String& folder, int count)
{
    const auto base = withTrailingSlash(folder);
    // Two frames are the minimum because the opacity below divides by count - 1.
    if (count < 2 || !repository.hasImage(base + "on"))
        return nullptr;

    const auto& on = repository.getImage(base + "on");
    const auto& off = repository.getImage(base + "off");
    auto frames = std::make_unique<SpriteFrames>(count);
    for (int i = 0; i < count; ++i)
    {
        auto image =
            ScaledImage::createBlank(on.getWidth(), on.getHeight(), on.getScale() > 0 ? on.getScale() : 1);
        if (auto g = image.createGraphics())
        {
            off.drawAt(*g, 0, 0);
            // With count 5 the "on" image is laid over "off" at opacities 0, 0.25, 0.5, 0.75 and
            // 1.
            g->setOpacity((float)i / (float)(count - 1));
            on.drawAt(*g, 0, 0);
        }
        frames->setFrame(i, image);
    }
    return frames;
}

std::unique_ptr<SpriteFrames> SpriteFrames::createOnOffFrames(const StuffRepository& repository,
                                                              const juce::String& folder)
{
    const auto base = withTrailingSlash(folder);
    const bool hasOff = repository.hasImage(base + "off");
    const bool hasOn = repository.hasImage(base + "on");
    if (!hasOff && !hasOn)
        return nullptr;
    auto frames = std::make_unique<SpriteFrames>(2);
    if (hasOff)
        frames->setFrame(0, repository.getImage(base + "off"));
    if (hasOn)
        frames->setFrame(1, repository.getImage(base + "on"));
    return frames;
}

std::unique_ptr<SpriteFrames> SpriteFrames::createFromStrip(const StuffRepository& repository,
                                                            const juce::String& name, int count,
                                                            bool vertical)
{
    auto frames = std::make_unique<SpriteFrames>(count);
    const auto& strip = repository.getImage(name);
    if (strip.isNull() || count <= 0)
        return frames;

    const auto& pixels = strip.getImage();
    // Integer division: a vertical strip 103 pixels high with 4 frames gives 25 rows each, and the
    // last 3 rows are unused.
    const int w = vertical ? pixels.getWidth() : pixels.getWidth() / count;
    const int h = vertical ? pixels.getHeight() / count : pixels.getHeight();
    if (w <= 0 || h <= 0)
        return frames;
    for (int i = 0; i < count; ++i)
    {
        const juce::Rectangle<int> area(vertical ? 0 : i * w, vertical ? i * h : 0, w, h);
        frames->setFrame(i, ScaledImage(pixels.getClippedImage(area), strip.getScale()));
    }
    return frames;
}

// All or nothing: numbering starts at 0, and one missing name discards the set.
std::unique_ptr<SpriteFrames> SpriteFrames::createFromNumberedImages(int count,
                                                                     const StuffRepository& repository,
                                                                     const juce::String& pattern)
{
    auto frames = std::make_unique<SpriteFrames>(count);
    for (int i = 0; i < count; ++i)
    {
        const auto name = juce::String::formatted(pattern, i);
        if (!repository.hasImage(name))
            return nullptr;
        frames->setFrame(i, repository.getImage(name));
    }
    return frames;
}

std::unique_ptr<SpriteFrames> SpriteFrames::createFromNumberedFiles(int count, const juce::File& folder,
                                                                    const juce::String& pattern)
{
    auto frames = std::make_unique<SpriteFrames>(count);
    for (int i = 0; i < count; ++i)
    {
        auto image = ScaledImage::loadScaledFile(folder.getChildFile(juce::String::formatted(pattern, i)));
        if (image.isNull())
            return nullptr;
        frames->setFrame(i, image);
    }
    return frames;
}

std::unique_ptr<SpriteFrames> SpriteFrames::createFromFolder(const juce::File& folder,
                                                             const juce::String& wildcard)
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, wildcard, juce::File::findFiles))
        paths.add(entry.getFile().getFullPathName());
    if (paths.isEmpty())
        return nullptr;
    // Directory order is not defined, so the sorted paths decide the slots. The comparison goes by
    // character and is case-sensitive: "f10.png" comes before "f2.png", so numbers need leading
    // zeros.
    paths.sort(false);

    auto frames = std::make_unique<SpriteFrames>(paths.size());
    for (int i = 0; i < paths.size(); ++i)
    {
        auto image = ScaledImage::loadScaledFile(juce::File(paths[i]));
        if (image.isNull())
            return nullptr;
        frames->setFrame(i, image);
    }
    return frames;
}

} // namespace vj
