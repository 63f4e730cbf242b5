#pragma once

#include "vj/gui/box/ScaledImage.h"
#include "vj/gui/box/SpriteFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace vj
{

/** The process-wide store of named GUI assets that belong to no single widget box: XML
    documents, points and rectangles, images, frame sets, drawables, look-and-feels, typefaces
    and texts, each in a map ordered by exact key.

    It is filled once, on the message thread, from one archive (addArchiveEntries), and read
    afterwards without locks. Archive keys start with "/"; image names without a leading "/"
    are looked up under "/images/", typeface names under "/fonts/". */
class StuffRepository
{
public:
    StuffRepository();
    virtual ~StuffRepository();

    /** Adds one asset file under the key stem name; path (the archive path) decides its kind. */
    virtual void addEntry(const juce::String& name, const juce::String& path, juce::InputStream& stream);

    void addXml(const juce::String& key, std::unique_ptr<juce::XmlElement> element);
    void addPoint(const juce::String& key, juce::Point<int> point);
    void addRectangle(const juce::String& key, juce::Rectangle<int> rectangle);
    void addImage(const juce::String& key, const ScaledImage& image);
    void addFrames(const juce::String& key, std::unique_ptr<SpriteFrames> frames);
    void addDrawable(const juce::String& key, std::unique_ptr<juce::Drawable> drawable);
    void addLookAndFeel(const juce::String& name, std::unique_ptr<juce::LookAndFeel> lookAndFeel);
    void addTypeface(const juce::String& key, juce::Typeface::Ptr typeface);
    void setText(const juce::String& key, const juce::String& text);

    /** Verifies the file's MD5 digest against the registered main-archive digest, deciphers it
        and adds its entries; false, with nothing added, for a missing file or a wrong digest. */
    bool loadArchiveFile(const juce::File& file);
    bool loadArchiveFile(const juce::File& file, const juce::String& expectedMd5);
    /** Adds the entries of a plain ZIP archive held in memory. */
    void loadArchiveData(const void* data, size_t size);
    /** Adds the entries of an archive: display-scale images first, then other scales, then
        entries without a scale mark, so that the first image of a key is the best match. */
    void addArchiveEntries(juce::ZipFile& zip);

    juce::XmlElement* getXml(const juce::String& key) const;
    bool hasXml(const juce::String& key) const;
    juce::StringArray getXmlNames(const juce::String& prefix) const;

    juce::Point<int> getPoint(const juce::String& key) const;
    bool hasPoint(const juce::String& key) const;
    const std::map<juce::String, juce::Point<int>>& getPoints() const noexcept { return points_; }
    juce::Rectangle<int> getRectangle(const juce::String& key) const;
    bool hasRectangle(const juce::String& key) const;

    const ScaledImage& getImage(const juce::String& name) const;
    bool hasImage(const juce::String& name) const;
    void removeImage(const juce::String& name);

    SpriteFrames* getFrames(const juce::String& key) const;
    bool hasFrames(const juce::String& key) const;
    void removeFrames(const juce::String& key);
    juce::StringArray getFramesNames() const;

    juce::Drawable* getDrawable(const juce::String& key) const;
    bool hasDrawable(const juce::String& key) const;

    juce::LookAndFeel* getLookAndFeel(const juce::String& name) const;
    bool hasLookAndFeel(const juce::String& name) const;
    juce::StringArray getLookAndFeelNames() const;

    juce::Typeface::Ptr getTypeface(const juce::String& name) const;
    bool hasTypeface(const juce::String& name) const;
    bool hasTypefaceNamed(const juce::String& typefaceName) const;
    juce::StringArray getTypefaceNames() const;

    juce::String getText(const juce::String& key) const;
    bool hasText(const juce::String& key) const;

private:
    void addImageEntry_(const juce::String& name, const juce::String& path, juce::InputStream& stream);
    void addFontEntry_(const juce::String& name, const juce::String& path, juce::InputStream& stream);
    void addPointsEntry_(const juce::String& name, juce::InputStream& stream);
    void addRectanglesEntry_(const juce::String& name, juce::InputStream& stream);

    std::map<juce::String, std::unique_ptr<juce::XmlElement>> xml_;
    std::map<juce::String, juce::Point<int>> points_;
    std::map<juce::String, juce::Rectangle<int>> rectangles_;
    std::map<juce::String, ScaledImage> images_;
    std::map<juce::String, std::unique_ptr<SpriteFrames>> frames_;
    std::map<juce::String, std::unique_ptr<juce::Drawable>> drawables_;
    std::map<juce::String, std::unique_ptr<juce::LookAndFeel>> lookAndFeels_;
    std::map<juce::String, juce::Typeface::Ptr> typefaces_;
    std::map<juce::String, juce::String> texts_;

    JUCE_DECLARE_NON_COPYABLE(StuffRepository)
};

/** Registers the MD5 digest (32 lowercase hex characters) that the main asset archive must have;
    the product's generated asset table calls it during static initialisation. */
void registerMainArchiveDigest(const char* md5);
juce::String getMainArchiveDigest();

} // namespace vj
