/*
 * Indexes a ZIP archive by entry name and decodes its images, fonts and drawables when they are
 * first asked for. The constructor fills the maps and record lists, which do not change in size
 * afterwards, so records can be reached by index from several threads. Images pass through
 * loadImage_ under the lock of their record, whether a caller or the preload thread asks. Fonts,
 * drawables and hit test bounds are cached without a lock, so those calls must not overlap. A
 * timer can drop decoded images, which are then decoded again on the next request.
 */
#include "vj/gui/box/Box.h"

#include "vj/core/base/GuardedXmlReader.h"
#include "vj/core/base/LambdaThread.h"
#include "vj/gui/box/AssetData.h"
#include "vj/gui/box/BoxCipher.h"

namespace vj::box
{

namespace
{
const juce::Identifier fileNameProperty("file_name");

bool isEnciphered(const juce::String& archiveName)
{
    return archiveName.endsWithIgnoreCase(".rc4");
}

// "panel.png.rc4" becomes "panel.png", so the other code sees the real file type.
juce::String withoutCipherSuffix(const juce::String& archiveName)
{
    return isEnciphered(archiveName) ? archiveName.upToLastOccurrenceOf(".", false, false) : archiveName;
}

juce::String beforeLast(const juce::String& text, const char* separator)
{
    return text.contains(separator) ? text.upToLastOccurrenceOf(separator, false, false) : text;
}

bool isFrameKey(const juce::String& key)
{
    return key.containsOnly("0123456789");
}
} // namespace

void warmUpGraphics()
{
    // JUCE builds its image, drawable and font singletons on first use; doing it once here,
    // before the first box is indexed, keeps that work off the preload threads.
    static const bool done = []
    {
        juce::Image pixel(juce::Image::ARGB, 1, 1, true);
        const ScaledImage empty;
        const juce::DrawableComposite composite;
        const juce::DrawablePath path;
        const auto typeface = juce::Font().getTypefacePtr();
        juce::CustomTypeface custom;
        custom.addGlyph(' ', juce::Path(), 10.0f);
        juce::ignoreUnused(pixel, empty, composite, path, typeface);
        return true;
    }();
    juce::ignoreUnused(done);
}

Box::Box(const juce::File& file) : file_(file)
{
    warmUpGraphics();
    // zip_ stays null here, and the maps stay empty, so lookups find nothing.
    if (file_ == juce::File() || !file_.existsAsFile())
        return;

    zip_ = std::make_unique<juce::ZipFile>(file_);
    const int numEntries = zip_->getNumEntries();
    images_.reserve((size_t)numEntries);
    // Ordered by numeric value, so frame 2 precedes frame 10, which a text order would reverse.
    std::map<juce::int64, size_t> frameMap;

    for (int i = 0; i < numEntries; ++i)
    {
        // Missing or malformed names come back empty and match no suffix below, so such entries
        // are skipped.
        const auto name = getEntryName(i);
        const auto lower = name.toLowerCase();

        if (lower.endsWith(".png"))
        {
            const auto key = beforeLast(beforeLast(name, "."), "@");
            ImageEntry record;
            record.entryIndex = i;
            images_.push_back(std::move(record));
            imageKeys_[key] = images_.size() - 1;
            if (isFrameKey(key))
                frameMap[key.getLargeIntValue()] = images_.size() - 1;
        }
        else if (lower.endsWith(".typeface") || lower.endsWith(".ttf"))
            fonts_.emplace(beforeLast(name, "."), FontEntry{i, nullptr, false});
        else if (lower.endsWith(".svg"))
            drawables_.emplace(beforeLast(name, "."), DrawableEntry{i, nullptr});
    }

    unloadTimer_.setCallback([this] { unloadUnusedImages(); });
    // A frame's position is its rank, not its number: frames 0, 5 and 10 get positions 0, 1 and 2.
    for (const auto& [number, record] : frameMap)
        frames_.push_back(record);
    // Needs the finished index, so it comes last.
    hitTestImage_ = getImage("_hit_test");
}

Box::~Box()
{
    // The job uses this object's records, so it has to end before they are destroyed. The notify
    // wakes a job that still waits for the first frame request.
    if (preloadThread_ != nullptr)
    {
        preloadThread_->signalThreadShouldExit();
        preloadThread_->notify();
        preloadThread_->stopThread(1000);
        preloadThread_.reset();
    }
    unloadTimer_.stopTimer();
}

juce::String Box::getEntryName(int entryIndex) const
{
    return zip_ != nullptr ? withoutCipherSuffix(assetdata::getZipEntryName(*zip_, entryIndex))
                           : juce::String();
}

juce::MemoryBlock Box::readEntry(int entryIndex)
{
    juce::MemoryBlock block;
    if (zip_ == nullptr || !assetdata::readZipEntry(*zip_, entryIndex, block))
        return {};
    // Uses the raw archive name, because getEntryName has already removed the suffix that marks
    // enciphered data.
    if (isEnciphered(assetdata::getZipEntryName(*zip_, entryIndex)))
        applyCipher(block.getData(), block.getSize());
    return block;
}

const ScaledImage& Box::loadImage_(size_t recordIndex)
{
    auto& record = images_[recordIndex];
    // Held during the whole decode: a second thread that wants this record waits, then finds it
    // decoded.
    const juce::SpinLock::ScopedLockType sl(*record.lock);
    if (!record.decoded)
    {
        const auto block = readEntry(record.entryIndex);
        const auto name = getEntryName(record.entryIndex);
        ScaledImage image(assetdata::decodePng(block.getData(), block.getSize()), getScaleFromName(name));
        if (auto* properties = image.getImage().getProperties())
            properties->set(fileNameProperty, name);
        record.image = image;
        // Also set when decoding failed, so that a damaged entry is not tried again on each
        // request. decodes_ counts such attempts too.
        record.decoded = true;
        ++decodes_;
    }
    return record.image;
}

const ScaledImage& Box::getImage(const juce::String& key)
{
    const auto it = imageKeys_.find(key);
    return it != imageKeys_.end() ? loadImage_(it->second) : ScaledImage::getEmpty();
}

const ScaledImage& Box::getFrame(int position)
{
    if (!juce::isPositiveAndBelow(position, getNumFrames()))
        return ScaledImage::getEmpty();

    // The requested frame is decoded before the preload is released, so the caller does not
    // compete with the thread for it.
    const auto& image = loadImage_(frames_[(size_t)position]);
    // The exchange lets only the first request notify. Requests made before preloadFrames release
    // nothing.
    if (preloadStarted_ && preloadMode_ == PreloadFrames::onFirstFrameRequest &&
        !preloadReleased_.exchange(true))
        if (preloadThread_ != nullptr)
            preloadThread_->notify();
    return image;
}

bool Box::isDecoded(const juce::String& key) const
{
    const auto it = imageKeys_.find(key);
    if (it == imageKeys_.end())
        return false;
    const auto& record = images_[it->second];
    const juce::SpinLock::ScopedLockType sl(*record.lock);
    return record.decoded;
}

juce::Typeface::Ptr Box::getTypeface(const juce::String& key)
{
    const auto it = fonts_.find(key);
    if (it == fonts_.end())
        return nullptr;

    auto& font = it->second;
    if (!font.loaded)
    {
        // Set before loading, so that a font that fails stays null and is not read again.
        font.loaded = true;
        const auto block = readEntry(font.entryIndex);
        font.typeface = getEntryName(font.entryIndex).endsWithIgnoreCase(".typeface")
                            ? assetdata::loadSerialisedTypeface(block.getData(), block.getSize())
                            : assetdata::loadFontFileTypeface(block.getData(), block.getSize());
    }
    return font.typeface;
}

juce::Font Box::getFont(const juce::String& key, float height)
{
    if (auto typeface = getTypeface(key))
        return juce::Font(typeface).withHeight(height);
    return juce::Font(height);
}

juce::Font Box::getFontWithPointHeight(const juce::String& key, float pointHeight)
{
    if (auto typeface = getTypeface(key))
    {
        // The factor converts height to points, hence the division: at a factor of 0.75, 12 points
        // need a height of 16.
        const float factor = typeface->getHeightToPointsFactor();
        return juce::Font(typeface).withHeight(factor > 0.0f ? pointHeight / factor : pointHeight);
    }
    return juce::Font(pointHeight);
}

juce::Drawable* Box::getDrawable(const juce::String& key)
{
    const auto it = drawables_.find(key);
    if (it == drawables_.end())
        return nullptr;

    auto& entry = it->second;
    if (entry.drawable == nullptr)
    {
        const auto block = readEntry(entry.entryIndex);
        if (auto xml = GuardedXmlReader::parse(block.toString()).element)
            entry.drawable = juce::Drawable::createFromSVG(*xml);
        // An empty path stands in for an SVG that does not load, which also stops further parse
        // attempts.
        if (entry.drawable == nullptr)
            entry.drawable = std::make_unique<juce::DrawablePath>();
    }
    return entry.drawable.get();
}

std::optional<juce::Rectangle<int>> Box::getHitTestBounds()
{
    if (!hitTestBoundsKnown_)
    {
        // A flag of its own, since an empty result is a valid answer that must be remembered too.
        hitTestBoundsKnown_ = true;
        if (!hitTestImage_.isNull())
            hitTestBounds_ = hitTestImage_.getOpaqueBounds();
    }
    return hitTestBounds_;
}

void Box::preloadFrames(PreloadFrames mode)
{
    if (preloadStarted_)
        return;
    // The mode is stored before the atomic flag, because getFrame reads it only after seeing
    // preloadStarted_ set.
    preloadMode_ = mode;
    preloadStarted_ = true;
    // Set before the thread starts, so the job does not wait.
    if (mode == PreloadFrames::immediately)
        preloadReleased_ = true;
    if (frames_.empty())
        return;

    preloadThread_ = std::make_unique<LambdaThread>("box preload");
    preloadThread_->start([this] { preloadJob_(); });
}

void Box::preloadJob_()
{
    auto* thread = juce::Thread::getCurrentThread();
    // Waits without limit until getFrame or the destructor notifies. The exit check after it tells
    // the two apart.
    if (preloadMode_ == PreloadFrames::onFirstFrameRequest && !preloadReleased_)
        thread->wait(-1);
    if (thread->threadShouldExit())
        return;

    for (const auto record : frames_)
    {
        // Checked for each frame, so the destructor waits for one decode at most, within its 1000
        // ms limit.
        if (thread->threadShouldExit())
            return;
        loadImage_(record);
        juce::Thread::sleep(0);
    }
}

void Box::scheduleUnload(int seconds)
{
    if (images_.empty() || seconds < 0)
        return;
    // Zero runs the callback directly. A delay needs a message manager, since JUCE timers fire on
    // its thread; without one nothing is scheduled.
    if (seconds == 0)
        unloadTimer_.timerCallback();
    else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        unloadTimer_.startTimer(seconds * 1000);
}

void Box::unloadUnusedImages()
{
    for (auto& record : images_)
    {
        const juce::SpinLock::ScopedLockType sl(*record.lock);
        // A count of 1 means that only the record holds the pixels. Failed decodes have a null
        // image and keep their decoded flag.
        if (record.decoded && !record.image.isNull() && record.image.getImage().getReferenceCount() == 1)
        {
            record.image = {};
            record.decoded = false;
        }
    }
    // JUCE timers repeat, so stopping here makes the unload happen once per schedule.
    unloadTimer_.stopTimer();
}

} // namespace vj::box
