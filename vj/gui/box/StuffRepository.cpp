/*
 * Sorts named assets by kind into one map each and finds them again by key. An archive passes from
 * loadArchiveFile(), which checks and deciphers it, or from loadArchiveData() to
 * addArchiveEntries(), which orders the entries and hands them to addEntry(); that picks a parser
 * by path and stores the result through the add methods. Those replace what a key held, but an
 * image read by addEntry() yields to one already present. The single-argument loadArchiveFile()
 * needs the digest registered first. Objects returned by pointer from the maps of unique_ptr stay
 * owned by the repository.
 */
#include "vj/gui/box/StuffRepository.h"

#include "vj/core/base/GuardedXmlReader.h"
#include "vj/gui/box/AssetData.h"
#include "vj/gui/box/BoxCipher.h"
#include "vj/gui/box/ImageUtils.h"

#include <juce_cryptography/juce_cryptography.h>

#include <vector>

namespace vj
{

namespace
{
constexpr size_t kMaxArchiveBytes = 512u * 1024u * 1024u;

// "knob" becomes "/images/knob"; "/skin/knob" stays as it is. Lookups and removal apply this, but
// addImage() stores its key unchanged, so its caller must pass the full key. Typefaces follow the
// same rule with "/fonts/".
juce::String imageKey(const juce::String& name)
{
    return name.startsWithChar('/') ? name : "/images/" + name;
}

juce::String typefaceKey(const juce::String& name)
{
    return name.startsWithChar('/') ? name : "/fonts/" + name;
}

juce::String beforeLast(const juce::String& text, const char* separator)
{
    return text.contains(separator) ? text.upToLastOccurrenceOf(separator, false, false) : text;
}

template <typename Map> juce::StringArray keysOf(const Map& map, const juce::String& prefix = {})
{
    juce::StringArray names;
    for (const auto& [key, value] : map)
        if (key.startsWith(prefix))
            names.add(key);
    return names;
}

/** The lines of a points or rectangles file as (label, values) with comments removed. */
template <typename Function> void forEachLabelledLine(juce::InputStream& stream, Function&& function)
{
    juce::MemoryBlock block;
    if (!assetdata::readBounded(stream, block))
        return;
    juce::StringArray lines;
    lines.addLines(block.toString());
    for (auto line : lines)
    {
        // Comments go first, so a colon after "#" cannot make a label. "knob: 12, 34 # centre"
        // yields "knob" and " 12, 34".
        line = line.upToFirstOccurrenceOf("#", false, false).trim();
        if (line.isEmpty())
            continue;
        const bool labelled = line.containsChar(':');
        function(labelled ? line.upToFirstOccurrenceOf(":", false, false).trim() : juce::String(),
                 line.fromFirstOccurrenceOf(":", false, false));
    }
}

std::unique_ptr<juce::XmlElement> parseXml(juce::InputStream& stream)
{
    juce::MemoryBlock block;
    if (!assetdata::readBounded(stream, block))
        return nullptr;
    return GuardedXmlReader::parse(block.toString()).element;
}

// A function-local static is built on first use, so a static initialiser elsewhere can register
// the digest whatever the initialisation order.
juce::String& mainArchiveDigest()
{
    static juce::String digest;
    return digest;
}
} // namespace

void registerMainArchiveDigest(const char* md5)
{
    mainArchiveDigest() = juce::String(md5);
}

juce::String getMainArchiveDigest()
{
    return mainArchiveDigest();
}

StuffRepository::StuffRepository() = default;

StuffRepository::~StuffRepository()
{
    // Look-and-feels may hold images and typefaces of this repository; they go first.
    lookAndFeels_.clear();
}

// The first matching test wins, which settles overlaps: fonts/logo.png is stored as an image,
// while fonts/logo.svg goes to the font branch, which ignores it. Paths that match no test are
// dropped silently.
void StuffRepository::addEntry(const juce::String& name, const juce::String& path, juce::InputStream& stream)
{
    const auto lower = path.toLowerCase();

    if (lower.endsWith(".xml"))
    {
        if (auto xml = parseXml(stream))
            addXml(name, std::move(xml));
    }
    else if (lower.endsWith(".png") || lower.endsWith(".jpg") || lower.endsWith(".jpeg"))
        addImageEntry_(name, path, stream);
    else if (lower.startsWith("fonts/"))
        addFontEntry_(name, path, stream);
    else if (lower.endsWith("/points.txt") || lower == "points.txt")
        addPointsEntry_(name, stream);
    else if (lower.endsWith("/rectangles.txt") || lower == "rectangles.txt")
        addRectanglesEntry_(name, stream);
    else if (lower.endsWith(".svg"))
    {
        if (auto xml = parseXml(stream))
        {
            // Built before addXml() takes the element away. An SVG is kept twice under one name:
            // as XML and, if it could be built, as a drawable.
            auto drawable = juce::Drawable::createFromSVG(*xml);
            addXml(name, std::move(xml));
            if (drawable != nullptr)
                addDrawable(name, std::move(drawable));
        }
    }
}

void StuffRepository::addImageEntry_(const juce::String& name, const juce::String& path,
                                     juce::InputStream& stream)
{
    // "/images/knob@2x" and "/images/knob@1x" share the key "/images/knob". The first to arrive
    // keeps it, which is why addArchiveEntries() feeds the best scale first.
    const auto key = beforeLast(name, "@");
    if (hasImage(key))
        return;

    juce::MemoryBlock block;
    if (!assetdata::readBounded(stream, block))
        return;
    auto picture = assetdata::decodeImage(block.getData(), block.getSize());
    if (!picture.isValid())
        return;

    // Images are stored at the rounded display scale d. With d = 2 and m = 1, a 30x30 picture is
    // resized by 2/1 to 60x60 and stored with scale 2; with m = 0 the pixels are kept and simply
    // labelled with d.
    const int m = getScaleFromName(path);
    const int d = juce::jmax(1, juce::roundToInt(getDisplayScale()));
    if (m != 0 && m != d)
        picture = rescaleImage(picture, (float)d / (float)m);
    addImage(key, ScaledImage(picture, d));
}

void StuffRepository::addFontEntry_(const juce::String& name, const juce::String& path,
                                    juce::InputStream& stream)
{
    const auto lower = path.toLowerCase();
    const bool serialised = lower.endsWith(".bin");
    if (!serialised && !lower.endsWith(".ttf") && !lower.endsWith(".otf"))
        return;

    juce::MemoryBlock block;
    if (!assetdata::readBounded(stream, block))
        return;
    auto typeface = serialised ? assetdata::loadSerialisedTypeface(block.getData(), block.getSize())
                               : assetdata::loadFontFileTypeface(block.getData(), block.getSize());
    if (typeface != nullptr)
        addTypeface(name, typeface);
}

void StuffRepository::addPointsEntry_(const juce::String& name, juce::InputStream& stream)
{
    // The prefix keeps its slash: for "/images/knob/points" it is "/images/knob/", so the label
    // "centre" gives the key "/images/knob/centre".
    const auto prefix = name.upToLastOccurrenceOf("/", true, false);
    forEachLabelledLine(stream,
                        [&](const juce::String& label, const juce::String& values)
                        {
                            const int x =
                                values.upToFirstOccurrenceOf(",", false, false).trim().getIntValue();
                            const int y =
                                values.fromFirstOccurrenceOf(",", false, false).trim().getIntValue();
                            addPoint(prefix + label, {x, y});
                        });
}

void StuffRepository::addRectanglesEntry_(const juce::String& name, juce::InputStream& stream)
{
    const auto prefix = name.upToLastOccurrenceOf("/", true, false);
    forEachLabelledLine(stream,
                        [&](const juce::String& label, const juce::String& values)
                        {
                            juce::StringArray tokens;
                            tokens.addTokens(values, ",", "");
                            // The order is x, y, width, height. An index past the last token reads
                            // as an empty string and so as 0: "5, 6, 20" gives height 0.
                            auto token = [&](int i) { return tokens[i].trim().getIntValue(); };
                            addRectangle(prefix + label, {token(0), token(1), token(2), token(3)});
                        });
}

void StuffRepository::addXml(const juce::String& key, std::unique_ptr<juce::XmlElement> element)
{
    // Replacing an entry destroys the old element, so pointers from getXml() for that key become
    // invalid. The same holds for frames, drawables and look-and-feels.
    xml_[key] = std::move(element);
}

void StuffRepository::addPoint(const juce::String& key, juce::Point<int> point)
{
    points_[key] = point;
}

void StuffRepository::addRectangle(const juce::String& key, juce::Rectangle<int> rectangle)
{
    rectangles_[key] = rectangle;
}

void StuffRepository::addImage(const juce::String& key, const ScaledImage& image)
{
    images_[key] = image;
}

void StuffRepository::addFrames(const juce::String& key, std::unique_ptr<SpriteFrames> frames)
{
    frames_[key] = std::move(frames);
}

void StuffRepository::addDrawable(const juce::String& key, std::unique_ptr<juce::Drawable> drawable)
{
    drawables_[key] = std::move(drawable);
}

void StuffRepository::addLookAndFeel(const juce::String& name, std::unique_ptr<juce::LookAndFeel> lookAndFeel)
{
    lookAndFeels_[name] = std::move(lookAndFeel);
}

void StuffRepository::addTypeface(const juce::String& key, juce::Typeface::Ptr typeface)
{
    typefaces_[key] = typeface;
}

void StuffRepository::setText(const juce::String& key, const juce::String& text)
{
    texts_[key] = text;
}

// Until a digest is registered the stored one is empty, and the overload below refuses the file.
bool StuffRepository::loadArchiveFile(const juce::File& file)
{
    return loadArchiveFile(file, getMainArchiveDigest());
}

bool StuffRepository::loadArchiveFile(const juce::File& file, const juce::String& expectedMd5)
{
    if (!file.existsAsFile() || expectedMd5.isEmpty() || file.getSize() > (juce::int64)kMaxArchiveBytes)
        return false;

    juce::MemoryBlock data;
    if (!file.loadFileAsData(data))
        return false;
    // The digest covers the file as stored, so this must come before the cipher changes the data
    // in place. toHexString() returns lowercase and the comparison is case-sensitive, so the
    // expected digest must be lowercase too.
    if (juce::MD5(data).toHexString() != expectedMd5)
        return false;

    box::applyCipher(data.getData(), data.getSize());
    // The stream does not copy and the ZIP reader refers to the stream, so data must outlive both
    // and stay unchanged until the entries are added.
    juce::MemoryInputStream in(data, false);
    juce::ZipFile zip(in);
    addArchiveEntries(zip);
    // True means that the archive was accepted; single entries may still have been skipped.
    return true;
}

// Expects plain ZIP data: no digest is checked and no cipher applied. The memory is read in place
// and must stay valid during the call.
void StuffRepository::loadArchiveData(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return;
    juce::MemoryInputStream in(data, size, false);
    juce::ZipFile zip(in);
    addArchiveEntries(zip);
}

void StuffRepository::addArchiveEntries(juce::ZipFile& zip)
{
    const int displayScale = juce::roundToInt(getDisplayScale());
    std::vector<int> order;
    size_t boundary = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto path = assetdata::getZipEntryName(zip, i);
        // Leaves out folders and dot files such as "images/.DS_Store".
        if (path.isEmpty() || path.endsWithChar('/') ||
            path.fromLastOccurrenceOf("/", false, false).startsWithChar('.'))
            continue;

        const auto base = beforeLast(path, ".");
        const int mark = base.endsWith("@2x") ? 2 : base.endsWith("@1x") ? 1 : 0;
        // boundary counts the display-scale entries, which sit at the front. At scale 2 the
        // entries a@1x, a@2x, b, c@2x build [0], [1, 0], [1, 0, 2], [1, 3, 0, 2]. Entries of other
        // scales are inserted at the boundary and so end up in reverse archive order.
        if (mark != 0 && mark == displayScale)
            order.insert(order.begin() + (std::ptrdiff_t)boundary++, i);
        else if (mark != 0)
            order.insert(order.begin() + (std::ptrdiff_t)boundary, i);
        else
            order.push_back(i);
    }

    for (const int index : order)
    {
        const auto path = assetdata::getZipEntryName(zip, index);
        auto name = beforeLast(path, ".");
        // The key alone gets the leading slash; addEntry() tests the unchanged path for "fonts/".
        if (!name.startsWithChar('/'))
            name = "/" + name;

        juce::MemoryBlock block;
        if (!assetdata::readZipEntry(zip, index, block))
            continue;
        juce::MemoryInputStream stream(block, false);
        addEntry(name, path, stream);
    }
}

juce::XmlElement* StuffRepository::getXml(const juce::String& key) const
{
    const auto it = xml_.find(key);
    return it != xml_.end() ? it->second.get() : nullptr;
}

bool StuffRepository::hasXml(const juce::String& key) const
{
    return xml_.count(key) != 0;
}

juce::StringArray StuffRepository::getXmlNames(const juce::String& prefix) const
{
    return keysOf(xml_, prefix);
}

// An unknown key gives (0, 0), the same as a stored origin; hasPoint() tells them apart.
// Rectangles, images and texts follow the same pattern.
juce::Point<int> StuffRepository::getPoint(const juce::String& key) const
{
    const auto it = points_.find(key);
    return it != points_.end() ? it->second : juce::Point<int>();
}

bool StuffRepository::hasPoint(const juce::String& key) const
{
    return points_.count(key) != 0;
}

juce::Rectangle<int> StuffRepository::getRectangle(const juce::String& key) const
{
    const auto it = rectangles_.find(key);
    return it != rectangles_.end() ? it->second : juce::Rectangle<int>();
}

bool StuffRepository::hasRectangle(const juce::String& key) const
{
    return rectangles_.count(key) != 0;
}

// The reference survives the adding of other keys, since std::map elements do not move, but not
// removeImage() for this name.
const ScaledImage& StuffRepository::getImage(const juce::String& name) const
{
    const auto it = images_.find(imageKey(name));
    return it != images_.end() ? it->second : ScaledImage::getEmpty();
}

bool StuffRepository::hasImage(const juce::String& name) const
{
    return images_.count(imageKey(name)) != 0;
}

void StuffRepository::removeImage(const juce::String& name)
{
    images_.erase(imageKey(name));
}

// Keys are matched exactly, with no "/images/" prefix added. The caller gets the stored set
// itself, so a change to it is seen by its other users.
SpriteFrames* StuffRepository::getFrames(const juce::String& key) const
{
    const auto it = frames_.find(key);
    return it != frames_.end() ? it->second.get() : nullptr;
}

bool StuffRepository::hasFrames(const juce::String& key) const
{
    return frames_.count(key) != 0;
}

void StuffRepository::removeFrames(const juce::String& key)
{
    frames_.erase(key);
}

juce::StringArray StuffRepository::getFramesNames() const
{
    return keysOf(frames_);
}

juce::Drawable* StuffRepository::getDrawable(const juce::String& key) const
{
    const auto it = drawables_.find(key);
    return it != drawables_.end() ? it->second.get() : nullptr;
}

bool StuffRepository::hasDrawable(const juce::String& key) const
{
    return drawables_.count(key) != 0;
}

juce::LookAndFeel* StuffRepository::getLookAndFeel(const juce::String& name) const
{
    const auto it = lookAndFeels_.find(name);
    return it != lookAndFeels_.end() ? it->second.get() : nullptr;
}

bool StuffRepository::hasLookAndFeel(const juce::String& name) const
{
    return lookAndFeels_.count(name) != 0;
}

juce::StringArray StuffRepository::getLookAndFeelNames() const
{
    return keysOf(lookAndFeels_);
}

juce::Typeface::Ptr StuffRepository::getTypeface(const juce::String& name) const
{
    const auto it = typefaces_.find(typefaceKey(name));
    return it != typefaces_.end() ? it->second : nullptr;
}

bool StuffRepository::hasTypeface(const juce::String& name) const
{
    return typefaces_.count(typefaceKey(name)) != 0;
}

// Compares the typeface's own name, not the key, so it has to scan the map.
bool StuffRepository::hasTypefaceNamed(const juce::String& typefaceName) const
{
    for (const auto& [key, typeface] : typefaces_)
        if (typeface != nullptr && typeface->getName() == typefaceName)
            return true;
    return false;
}

juce::StringArray StuffRepository::getTypefaceNames() const
{
    return keysOf(typefaces_);
}

juce::String StuffRepository::getText(const juce::String& key) const
{
    const auto it = texts_.find(key);
    return it != texts_.end() ? it->second : juce::String();
}

bool StuffRepository::hasText(const juce::String& key) const
{
    return texts_.count(key) != 0;
}

} // namespace vj
