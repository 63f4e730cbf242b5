#pragma once

#include "vj/gui/box/LambdaTimer.h"
#include "vj/gui/box/ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vj
{
class LambdaThread;

namespace box
{

/** Read-only, lazily decoded view of one ".box" asset archive: a ZIP file of PNG frames and
    images, fonts and SVG drawables.

    The constructor reads only the archive directory. An image is decoded on first request,
    on whatever thread asks, under a spin lock of its own record, so that the preload thread
    and a painting thread never decode the same record twice; returned references stay valid
    while the box lives. Frames are the images named only by digits, in numeric order.
    Entries whose name ends with ".rc4" are enciphered. Damaged or hostile archive content
    gives empty images, fonts and drawables, never a crash. */
class Box
{
public:
    enum class PreloadFrames : juce::int32
    {
        immediately = 0,
        onFirstFrameRequest = 1
    };

    /** An empty or missing file gives a box without entries. */
    explicit Box(const juce::File& file);
    ~Box();

    const ScaledImage& getImage(const juce::String& key);
    const ScaledImage& getFrame(int position);
    int getNumFrames() const noexcept { return (int)frames_.size(); }

    bool hasImage(const juce::String& key) const { return imageKeys_.count(key) != 0; }
    bool hasTypeface(const juce::String& key) const { return fonts_.count(key) != 0; }
    bool hasDrawable(const juce::String& key) const { return drawables_.count(key) != 0; }

    /** Created on first use; null for a missing key or a font that does not load. */
    juce::Typeface::Ptr getTypeface(const juce::String& key);
    juce::Font getFont(const juce::String& key, float height);
    juce::Font getFontWithPointHeight(const juce::String& key, float pointHeight);
    /** Owned by the box; null for a missing key, an empty drawable for an SVG that does not parse. */
    juce::Drawable* getDrawable(const juce::String& key);

    const ScaledImage& getHitTestImage() const noexcept { return hitTestImage_; }
    /** The opaque area of the "_hit_test" image in logical units; none without that image. */
    std::optional<juce::Rectangle<int>> getHitTestBounds();

    /** Starts decoding every frame on a "box preload" thread; only the first call acts. */
    void preloadFrames(PreloadFrames mode);
    /** Drops, after the delay, the decoded images that nothing outside the box holds. */
    void scheduleUnload(int seconds);
    /** Message thread: drops the decoded images referenced only by their records. */
    void unloadUnusedImages();

    /** Whether the record of an image key currently holds a decoded picture. */
    bool isDecoded(const juce::String& key) const;
    /** How many pictures the box has decoded so far, on any thread. */
    int getNumDecodes() const noexcept { return decodes_.load(); }

    juce::MemoryBlock readEntry(int entryIndex);
    juce::String getEntryName(int entryIndex) const;

private:
    struct ImageEntry
    {
        int entryIndex = 0;
        std::unique_ptr<juce::SpinLock> lock = std::make_unique<juce::SpinLock>();
        ScaledImage image;
        bool decoded = false;
    };

    struct FontEntry
    {
        int entryIndex = 0;
        juce::Typeface::Ptr typeface;
        bool loaded = false;
    };

    struct DrawableEntry
    {
        int entryIndex = 0;
        std::unique_ptr<juce::Drawable> drawable;
    };

    const ScaledImage& loadImage_(size_t recordIndex);
    void preloadJob_();

    juce::File file_;
    std::unique_ptr<juce::ZipFile> zip_;
    std::vector<ImageEntry> images_;
    std::map<juce::String, size_t> imageKeys_;
    std::vector<size_t> frames_;
    ScaledImage hitTestImage_;
    std::optional<juce::Rectangle<int>> hitTestBounds_;
    bool hitTestBoundsKnown_ = false;
    std::map<juce::String, FontEntry> fonts_;
    std::map<juce::String, DrawableEntry> drawables_;

    PreloadFrames preloadMode_ = PreloadFrames::onFirstFrameRequest;
    std::atomic<bool> preloadStarted_{false};
    std::atomic<bool> preloadReleased_{false};
    std::atomic<int> decodes_{0};
    std::unique_ptr<LambdaThread> preloadThread_;
    LambdaTimer unloadTimer_;

    JUCE_DECLARE_NON_COPYABLE(Box)
};

/** Warms up JUCE's graphics singletons once per process before the first box is indexed. */
void warmUpGraphics();

} // namespace box
} // namespace vj
