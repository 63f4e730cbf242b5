/*
 * Reads archive entries, encoded images and font data into memory under size limits and checks
 * them before a decoder parses them. Image data goes from a header check of the declared width and
 * height to libpng for PNG, or to JUCE's loaders for the rest. Serialised typefaces are
 * decompressed into a bounded block and walked field by field before juce::CustomTypeface reads
 * the same bytes again, and font files are opened once with FreeType first. Nothing is kept
 * between calls, and failures come back as false, a null pointer or an empty image.
 */
#include "vj/gui/box/AssetData.h"

#include <png.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace vj::assetdata
{

namespace
{
// Limits the decompressed body, because a small compressed typeface can expand to many times its
// size.
constexpr size_t kMaxTypefaceBytes = 32u * 1024u * 1024u;

juce::uint32 bigEndian32(const juce::uint8* p)
{
    return ((juce::uint32)p[0] << 24) | ((juce::uint32)p[1] << 16) | ((juce::uint32)p[2] << 8) | p[3];
}

// The 64-bit parameters keep the product from overflowing. The area limit is the tighter one for
// large squares: 16384 x 4096 is exactly 67108864 pixels and passes, 16384 x 4097 fails.
bool isAcceptableSize(juce::int64 width, juce::int64 height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// Walks the JPEG segments up to the first frame header and judges the size given there. Data that
// ends or reaches its scan without a frame header is refused.
bool jpegSizeIsAcceptable(const juce::uint8* p, size_t size)
{
    size_t pos = 2;
    while (pos + 4 <= size)
    {
        if (p[pos] != 0xff)
            return false;
        const auto marker = p[pos + 1];
        if (marker == 0xff)
        {
            // A marker may be preceded by extra 0xff fill bytes, so step one byte and look at the
            // second 0xff as a possible marker start.
            ++pos;
            continue;
        }
        // These markers stand alone, without a length field.
        if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01)
        {
            pos += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker. With length 16 at position 2,
        // the next segment starts at 2 + 2 + 16 = 20.
        const size_t length = ((size_t)p[pos + 2] << 8) | p[pos + 3];
        if (length < 2)
            return false;
        // 0xc4, 0xc8 and 0xcc lie in the frame range but are not frame headers, so their bytes
        // must not be read as a size.
        const bool isFrame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (isFrame)
        {
            // Marker (2), length (2), precision (1), height (2) and width (2) make 9 bytes. Height
            // comes before width.
            if (pos + 9 > size)
                return false;
            const juce::int64 height = ((juce::int64)p[pos + 5] << 8) | p[pos + 6];
            const juce::int64 width = ((juce::int64)p[pos + 7] << 8) | p[pos + 8];
            return isAcceptableSize(width, height);
        }
        // End of image or start of scan: compressed data would follow, which cannot be walked as
        // segments.
        if (marker == 0xd9 || marker == 0xda)
            return false;
        pos += 2 + length;
    }
    return false;
}

/** Bounds-checked walk over the decompressed form that juce::CustomTypeface reads. */
class TypefaceReader
{
public:
    TypefaceReader(const juce::uint8* data, size_t size) : data_(data), size_(size) {}

    bool skip(size_t n)
    {
        // Comparing with the remainder avoids the overflow that pos_ + n could have for a huge n.
        if (size_ - pos_ < n)
            return false;
        pos_ += n;
        return true;
    }

    bool readString()
    {
        // An empty block may have no data pointer, which must not reach memchr.
        if (data_ == nullptr || pos_ >= size_)
            return false;
        const auto* end = static_cast<const juce::uint8*>(std::memchr(data_ + pos_, 0, size_ - pos_));
        if (end == nullptr)
            return false;
        pos_ = (size_t)(end - data_) + 1;
        return true;
    }

    // NaN and infinities count as failures, so range checks on the result need not consider them.
    bool readFloat(float& value)
    {
        if (size_ - pos_ < 4)
            return false;
        const auto bits = juce::ByteOrder::littleEndianInt(data_ + pos_);
        std::memcpy(&value, &bits, sizeof(value));
        pos_ += 4;
        return std::isfinite(value);
    }

    bool readInt(juce::int32& value)
    {
        if (size_ - pos_ < 4)
            return false;
        value = (juce::int32)juce::ByteOrder::littleEndianInt(data_ + pos_);
        pos_ += 4;
        return true;
    }

    // Reads one UTF-16 character of one or two units. The pair 0xd83d, 0xde00 gives 0x10000 +
    // ((0x3d << 10) | 0x200) = 0x1f600. An unpaired surrogate fails.
    bool readChar(juce::uint32& c)
    {
        if (size_ - pos_ < 2)
            return false;
        c = juce::ByteOrder::littleEndianShort(data_ + pos_);
        pos_ += 2;
        if (c >= 0xdc00 && c <= 0xdfff)
            return false;
        if (c >= 0xd800 && c <= 0xdbff)
        {
            if (size_ - pos_ < 2)
                return false;
            const juce::uint32 low = juce::ByteOrder::littleEndianShort(data_ + pos_);
            pos_ += 2;
            if (low < 0xdc00 || low > 0xdfff)
                return false;
            c = 0x10000 + (((c - 0xd800) << 10) | (low - 0xdc00));
        }
        return true;
    }

    // Each step is a marker byte followed by its coordinates as floats. Only the end marker 'e'
    // gives success, so a path cut off by the end of the data fails.
    bool readPath()
    {
        while (pos_ < size_)
        {
            int floats = 0;
            switch (data_[pos_++])
            {
            case 'm':
            case 'l':
                floats = 2;
                break;
            case 'q':
                floats = 4;
                break;
            case 'b':
                floats = 6;
                break;
            case 'c':
            case 'n':
            case 'z':
                break;
            case 'e':
                return true;
            default:
                return false;
            }
            for (int i = 0; i < floats; ++i)
            {
                float v;
                if (!readFloat(v))
                    return false;
            }
        }
        return false;
    }

    size_t remaining() const { return size_ - pos_; }

private:
    // Not owned: the block must outlive the reader.
    const juce::uint8* data_;
    size_t size_;
    // Never exceeds size_, which keeps size_ - pos_ from wrapping. Every read must check the
    // remainder before it advances.
    size_t pos_ = 0;
};

// The body holds a name, two bytes that are skipped, the ascent, a default character, the counted
// glyphs and the counted kerning pairs, in this order. Bytes after the last pair are ignored.
bool isWellFormedTypefaceBody(const juce::MemoryBlock& body)
{
    TypefaceReader in(static_cast<const juce::uint8*>(body.getData()), body.getSize());
    float ascent = 0.0f;
    juce::uint32 c = 0;
    juce::int32 numGlyphs = 0;
    if (!in.readString() || !in.skip(2) || !in.readFloat(ascent) || ascent <= 0.0f || ascent > 16.0f ||
        !in.readChar(c) || !in.readInt(numGlyphs))
        return false;

    // A glyph takes at least a character, a width and the path's end marker.
    if (numGlyphs < 0 || (size_t)numGlyphs > in.remaining() / 7)
        return false;

    // A character that occurs twice makes the typeface malformed: insert reports false for the
    // second one.
    std::set<juce::uint32> seen;
    for (juce::int32 i = 0; i < numGlyphs; ++i)
    {
        float width = 0.0f;
        if (!in.readChar(c) || !seen.insert(c).second || !in.readFloat(width) || !in.readPath())
            return false;
    }

    juce::int32 numPairs = 0;
    // A pair takes at least 2 + 2 + 4 = 8 bytes, so with 20 bytes left a count of 3 is refused
    // before the loop runs.
    if (!in.readInt(numPairs) || numPairs < 0 || (size_t)numPairs > in.remaining() / 8)
        return false;
    for (juce::int32 i = 0; i < numPairs; ++i)
    {
        juce::uint32 first = 0, second = 0;
        float amount = 0.0f;
        if (!in.readChar(first) || !in.readChar(second) || !in.readFloat(amount))
            return false;
    }
    return true;
}
} // namespace

// The limit covers what the block already holds as well as the new bytes. After a false return the
// block keeps the part read so far.
bool readBounded(juce::InputStream& stream, juce::MemoryBlock& block, size_t maxBytes)
{
    char buffer[16384];
    for (;;)
    {
        const int n = stream.read(buffer, (int)sizeof(buffer));
        if (n <= 0)
            return true;
        // Tested before appending, so the block never grows past the limit; exactly maxBytes still
        // passes.
        if (block.getSize() + (size_t)n > maxBytes)
            return false;
        block.append(buffer, (size_t)n);
    }
}

bool isWellFormedUtf8(const char* text, size_t size)
{
    const auto* p = reinterpret_cast<const juce::uint8*>(text);
    size_t i = 0;
    while (i < size)
    {
        const juce::uint8 c = p[i];
        if (c < 0x80)
        {
            // An embedded zero would end the text early for code that expects a terminated string.
            if (c == 0)
                return false;
            ++i;
            continue;
        }
        // Number of continuation bytes. 0x80 to 0xc1 and 0xf5 upwards cannot start a well-formed
        // sequence.
        const int extra = c >= 0xc2 && c <= 0xdf   ? 1
                          : c >= 0xe0 && c <= 0xef ? 2
                          : c >= 0xf0 && c <= 0xf4 ? 3
                                                   : -1;
        if (extra < 0 || size - i <= (size_t)extra)
            return false;
        // The mask keeps the payload bits of the lead byte: 0x1f, 0x0f or 0x07. The bytes e2 82 ac
        // give 0x2, then 0x82, then 0x20ac.
        juce::uint32 code = c & (0x3fu >> extra);
        for (int k = 1; k <= extra; ++k)
        {
            if ((p[i + (size_t)k] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (p[i + (size_t)k] & 0x3fu);
        }
        // Smallest code that needs each length, indexed by extra; a lower code is an overlong
        // form. e0 80 80 decodes to 0, below 0x800, and fails.
        const juce::uint32 lowest[] = {0, 0x80, 0x800, 0x10000};
        if (code < lowest[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += (size_t)extra + 1;
    }
    return true;
}

juce::String getZipEntryName(const juce::ZipFile& zip, int index)
{
    const auto* entry = zip.getEntry(index);
    if (entry == nullptr)
        return {};
    const char* raw = entry->filename.toRawUTF8();
    return isWellFormedUtf8(raw, std::strlen(raw)) ? entry->filename : juce::String();
}

bool readZipEntry(juce::ZipFile& zip, int index, juce::MemoryBlock& block)
{
    const auto* entry = zip.getEntry(index);
    // The declared size is refused early, before a stream is opened. readBounded still counts the
    // real bytes, since the archive directory may declare too little.
    if (entry == nullptr || entry->uncompressedSize < 0 ||
        (juce::uint64)entry->uncompressedSize > kMaxEntryBytes)
        return false;
    std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(index));
    return stream != nullptr && readBounded(*stream, block);
}

bool hasAcceptableImageSize(const void* data, size_t size)
{
    const auto* p = static_cast<const juce::uint8*>(data);
    static const juce::uint8 pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

    // The IHDR chunk comes first: its type is at byte 12, after the signature and the chunk
    // length, then the big-endian width at 16 and height at 20.
    if (size >= 8 && std::memcmp(p, pngSignature, 8) == 0)
        return size >= 24 && std::memcmp(p + 12, "IHDR", 4) == 0 &&
               isAcceptableSize(bigEndian32(p + 16), bigEndian32(p + 20));
    if (size >= 3 && p[0] == 0xff && p[1] == 0xd8 && p[2] == 0xff)
        return jpegSizeIsAcceptable(p, size);
    // GIF stores its size little-endian: bytes 0x40 0x01 mean 320.
    if (size >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
        return size >= 10 && isAcceptableSize(p[6] | (p[7] << 8), p[8] | (p[9] << 8));
    return true;
}

bool isPngData(const void* data, size_t size)
{
    static const juce::uint8 signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return data != nullptr && size >= 8 && std::memcmp(data, signature, 8) == 0;
}

juce::Image decodePng(const void* data, size_t size)
{
    if (!isPngData(data, size) || !hasAcceptableImageSize(data, size))
        return {};

    // libpng's simplified reader keeps its error handling to itself: damaged data makes it
    // return 0, where JUCE's loader would jump through a stale jump buffer.
    png_image png;
    // libpng requires a zeroed structure with only the version set.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0)
        return {};
    // Checks the size that libpng parsed itself, because the pixel buffer below is allocated from
    // it. Leaving before the read is finished requires png_image_free.
    if (!isAcceptableSize(png.width, png.height))
    {
        png_image_free(&png);
        return {};
    }

    // Must be set before PNG_IMAGE_SIZE, which depends on it. libpng converts palette, grey and
    // 16-bit pictures to these four bytes per pixel.
    png.format = PNG_FORMAT_BGRA;
    const auto width = (int)png.width, height = (int)png.height;
    std::vector<juce::uint8> pixels(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0)
    {
        png_image_free(&png);
        return {};
    }

    // No clearing needed, since the loops write every pixel.
    juce::Image image(juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const auto* source = pixels.data() + (size_t)y * (size_t)width * 4;
        for (int x = 0; x < width; ++x, source += 4)
        {
            // The source bytes are in the order B, G, R, A and the constructor takes alpha first.
            // libpng delivers straight alpha here, while JUCE's ARGB images hold premultiplied
            // colours.
            juce::PixelARGB pixel(source[3], source[2], source[1], source[0]);
            pixel.premultiply();
            *reinterpret_cast<juce::PixelARGB*>(bitmap.getPixelPointer(x, y)) = pixel;
        }
    }
    return image;
}

juce::Image decodeImage(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    // PNG data ends here even when decoding fails, so it never reaches JUCE's own PNG loader.
    if (isPngData(data, size))
        return decodePng(data, size);
    if (!hasAcceptableImageSize(data, size))
        return {};
    return juce::ImageFileFormat::loadFrom(data, size);
}

juce::Image decodeImage(juce::InputStream& stream)
{
    juce::MemoryBlock block;
    return readBounded(stream, block) ? decodeImage(block.getData(), block.getSize()) : juce::Image();
}

juce::Image decodeImageFile(const juce::File& file)
{
    juce::FileInputStream in(file);
    return in.openedOk() ? decodeImage(in) : juce::Image();
}

bool isValidSerialisedTypeface(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return false;
    // The stream reads the caller's bytes in place, without a copy.
    juce::MemoryInputStream compressed(data, size, false);
    juce::GZIPDecompressorInputStream body(compressed);
    juce::MemoryBlock block;
    return readBounded(body, block, kMaxTypefaceBytes) && isWellFormedTypefaceBody(block);
}

juce::Typeface::Ptr loadSerialisedTypeface(const void* data, size_t size)
{
    if (!isValidSerialisedTypeface(data, size))
        return nullptr;
    // A new stream from the first byte, because the check has consumed its own.
    juce::MemoryInputStream in(data, size, false);
    return new juce::CustomTypeface(in);
}

bool isUsableFontFile(const void* data, size_t size)
{
    if (data == nullptr || size < 12 || size > kMaxEntryBytes)
        return false;

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool usable = false;
    // FreeType reads the caller's buffer without copying it, so the face must be closed before
    // data goes away, and before the library. The size limit above keeps the cast to FT_Long in
    // range.
    if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), (FT_Long)size, 0, &face) == 0)
    {
        usable = face->num_charmaps > 0 && face->charmaps != nullptr && face->ascender != face->descender;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return usable;
}

juce::Typeface::Ptr loadFontFileTypeface(const void* data, size_t size)
{
    if (!isUsableFontFile(data, size))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(data, size);
}

} // namespace vj::assetdata
