#pragma once

#include "vj/gui/box/ScaledImage.h"

#include <juce_core/juce_core.h>

namespace vj
{

/** Guards for asset bytes that come from outside (archive entries of installed files): every
    read is bounded, and image and typeface data are checked before JUCE's decoders see them, so
    that a damaged or hostile file yields an empty asset instead of a huge allocation or a crash. */
namespace assetdata
{
/** Largest entry that an archive reader loads into memory. */
constexpr size_t kMaxEntryBytes = 64u * 1024u * 1024u;
/** Largest decoded image side and area accepted. */
constexpr int kMaxImageSide = 16384;
constexpr juce::int64 kMaxImagePixels = 64 * 1024 * 1024;

/** Appends the rest of the stream to the block; false when it holds more than maxBytes. */
bool readBounded(juce::InputStream& stream, juce::MemoryBlock& block, size_t maxBytes = kMaxEntryBytes);

/** Strict UTF-8 (no overlong forms, surrogates or codes above U+10FFFF). JUCE's text code
    can read past the end of strings that hold malformed sequences. */
bool isWellFormedUtf8(const char* text, size_t size);

/** The archive name of an entry, or an empty text when the entry is missing or its name is not
    well-formed UTF-8 (such entries are skipped). */
juce::String getZipEntryName(const juce::ZipFile& zip, int index);

/** Reads entry index of the archive; false for a bad index, an unreadable or oversized entry. */
bool readZipEntry(juce::ZipFile& zip, int index, juce::MemoryBlock& block);

/** Whether encoded image data declares a picture within the size limits. Data in no format that
    JUCE decodes passes, since the decoders reject it anyway. */
bool hasAcceptableImageSize(const void* data, size_t size);

bool isPngData(const void* data, size_t size);

/** Decodes PNG data into a premultiplied ARGB image; null for anything else, for damaged data
    and for pictures beyond the size limits. */
juce::Image decodePng(const void* data, size_t size);

/** Decodes PNG data as decodePng does, and JPEG or GIF data (whose header passes the size
    check) with JUCE's decoders. */
juce::Image decodeImage(const void* data, size_t size);

/** decodeImage of the rest of a stream (bounded), or of a whole file. */
juce::Image decodeImage(juce::InputStream& stream);
juce::Image decodeImageFile(const juce::File& file);

/** Whether data is a complete, well-formed serialised juce::CustomTypeface. */
bool isValidSerialisedTypeface(const void* data, size_t size);

/** A typeface from serialised juce::CustomTypeface data, or null when the data is malformed. */
juce::Typeface::Ptr loadSerialisedTypeface(const void* data, size_t size);

/** Whether font file data (TrueType or OpenType) opens as a face with a character map. */
bool isUsableFontFile(const void* data, size_t size);

/** A typeface from font file data (TrueType or OpenType), or null when it is not usable. */
juce::Typeface::Ptr loadFontFileTypeface(const void* data, size_t size);
} // namespace assetdata

} // namespace vj
