/*
 * Reads and writes WAV audio through one object that is closed, reading or writing. Both ways of
 * opening for reading end in parse_(), which walks the chunks and sets the format, the data range
 * and the read position; later reads go through readData_() and readAt_(), which hide whether the
 * bytes come from a file or from memory. create() writes a provisional 44-byte header, the write
 * functions append samples and count frames, and close() goes back to store the sizes that count
 * gives. The flags open and writing decide which calls are accepted.
 */
#include "dsp/tables/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr size_t kHeaderBytes = 44;
constexpr size_t kFormatBytesRead = 64;
constexpr size_t kWorkBytes = 4096;

uint32_t readLe32(const uint8_t* p) noexcept
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

uint16_t readLe16(const uint8_t* p) noexcept
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

void writeLe32(uint8_t* p, uint32_t v) noexcept
{
    for (int k = 0; k < 4; ++k)
        p[k] = (uint8_t)(v >> (8 * k));
}

void writeLe16(uint8_t* p, uint32_t v) noexcept
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

float sampleToFloat(const uint8_t* p, int bytesPerSample) noexcept
{
    switch (bytesPerSample)
    {
    case 2:
        return (float)(int16_t)readLe16(p) * (1.0f / 32768.0f);
    // The three bytes fill the top of the word so that their sign bit lands in bit 31, and the
    // scale is 2^-31 to match: bytes 00 00 40 give 0x40000000, which becomes 0.5.
    case 3:
        return (float)(int32_t)(((uint32_t)p[0] << 8) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 24)) *
               (1.0f / 2147483648.0f);
    default:
    {
        const uint32_t bits = readLe32(p);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    }
}

/** value x 2^23 as an integer, wrapping (not clipping) like the stored 24 bits do; NaN gives 0. */
int32_t to24BitInteger(float value) noexcept
{
    const double scaled = (double)value * 8388608.0;

    // Converting a double outside the int32_t range is undefined, so such values are pinned first.
    // The negated comparison also catches NaN, which compares false with everything.
    if (!(std::abs(scaled) < 2147483648.0))
        return std::isnan(scaled) ? 0 : (scaled < 0 ? INT32_MIN : INT32_MAX);

    return (int32_t)scaled;
}
} // namespace

WaveFile::~WaveFile()
{
    close();
}

// Releases whatever an attempt to open has acquired, so that the object can be used again, and
// returns -1 for callers to pass on.
int WaveFile::fail_(const char* message)
{
    lastError = message;

    if (file != nullptr)
        std::fclose(file);

    file = nullptr;
    memory = nullptr;
    memorySize = 0;
    open = false;
    writing = false;
    return -1;
}

uint64_t WaveFile::sourceSize_() const
{
    if (memory != nullptr)
        return memorySize;

    if (std::fseek(file, 0, SEEK_END) != 0)
        return 0;

    const long size = std::ftell(file);
    return size > 0 ? (uint64_t)size : 0;
}

bool WaveFile::readAt_(uint64_t offset, void* destination, size_t bytes)
{
    if (memory != nullptr)
    {
        // Testing offset first keeps memorySize - offset from wrapping, and the subtraction avoids
        // the overflow that offset + bytes could have.
        if (offset > memorySize || bytes > memorySize - offset)
            return false;

        std::memcpy(destination, memory + offset, bytes);
        return true;
    }

    // Each read seeks first, so the file's own position does not matter between calls, and a
    // partial read counts as a failure.
    return std::fseek(file, (long)offset, SEEK_SET) == 0 && std::fread(destination, 1, bytes, file) == bytes;
}

int WaveFile::parse_()
{
    uint8_t header[12];

    if (!readAt_(0, header, sizeof(header)))
        return fail_("too short for a WAV file");

    if (std::memcmp(header + 8, "WAVE", 4) != 0)
        return fail_("not a WAVE file");

    const uint64_t total = sourceSize_();
    uint64_t offset = sizeof(header);
    // Zeroed so that a file whose data chunk comes before any fmt chunk fails the format check
    // after the loop.
    sampleRate = numChannels = bytesPerSample = 0;

    for (;;)
    {
        uint8_t chunk[8];

        if (offset + sizeof(chunk) > total || !readAt_(offset, chunk, sizeof(chunk)))
            return fail_("no data chunk");

        const uint64_t size = readLe32(chunk + 4);
        const uint64_t body = offset + sizeof(chunk);

        // The test above guarantees body <= total, so this subtraction cannot wrap.
        if (size > total - body)
            return fail_("a chunk runs past the end of the file");

        if (std::memcmp(chunk, "data", 4) == 0)
        {
            dataOffset = body;
            dataSize = size;
            break;
        }

        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            uint8_t format[kFormatBytesRead] = {};

            if (size < 16)
                return fail_("fmt chunk too short");

            // The chunk size comes from the file, so the copy is capped at the buffer; the fields
            // used below end at byte 16, which the size test has ensured.
            if (!readAt_(body, format, (size_t)std::min<uint64_t>(size, kFormatBytesRead)))
                return fail_("unreadable fmt chunk");

            numChannels = readLe16(format + 2);
            // The cap keeps a huge rate positive as an int, and the range check below then refuses
            // it.
            sampleRate = (int)std::min<uint32_t>(readLe32(format + 4), 0x7fffffff);
            bytesPerSample = readLe16(format + 14) / 8;
        }

        // Chunks are padded to an even size.
        offset = body + size + (size & 1);
    }

    if (bytesPerSample < 2 || bytesPerSample > 4 || numChannels < 1 || numChannels > 2 || sampleRate < 8000 ||
        sampleRate > 192000)
        return fail_("unsupported sample format, channel count or sample rate");

    if (dataSize == 0)
        return fail_("empty data chunk");

    // The division drops an incomplete last frame: 10 data bytes of 16-bit stereo give 2 frames,
    // and the last 2 bytes are never read.
    numFrames = (uint32_t)(dataSize / (uint64_t)frameBytes_());
    position = dataOffset;
    framesWritten = 0;
    writing = false;
    open = true;
    lastError.clear();
    return 0;
}

int WaveFile::openForReading(const char* path)
{
    if (open)
    {
        // Set directly instead of through fail_(), which would close the file that is in use.
        lastError = "a file is already open";
        return -1;
    }

    file = std::fopen(path, "rb");

    if (file == nullptr)
        return fail_("cannot open the file");

    return parse_();
}

int WaveFile::openFromMemory(const void* data, size_t size)
{
    if (open)
    {
        lastError = "a file is already open";
        return -1;
    }

    if (data == nullptr)
        return fail_("no data");

    memory = static_cast<const uint8_t*>(data);
    memorySize = size;
    return parse_();
}

size_t WaveFile::readData_(void* destination, size_t bytes)
{
    const uint64_t end = dataOffset + (uint64_t)numFrames * (uint64_t)frameBytes_();
    // Taking min(end, position) makes the remainder 0 rather than a wrapped value once the
    // position reaches the end. Both lie on frame boundaries, so a clipped request still holds
    // whole frames.
    const size_t available = (size_t)std::min<uint64_t>(bytes, end - std::min(end, position));

    if (available == 0 || !readAt_(position, destination, available))
        return 0;

    // The position moves only after a successful read, so a failed one can be repeated from the
    // same place.
    position += available;
    return available;
}

int WaveFile::readRaw(void* destination, int frames)
{
    if (!open || writing || frames <= 0)
        return 0;

    return (int)(readData_(destination, (size_t)frames * (size_t)frameBytes_()) / (size_t)frameBytes_());
}

int WaveFile::readFloat(float* left, float* right, int frames)
{
    if (!open || writing || frames <= 0)
        return 0;

    uint8_t work[kWorkBytes];
    const int frameBytes = frameBytes_();
    // Rounded down so that no frame is split between passes: 24-bit stereo has 6-byte frames, so a
    // pass takes 682 frames, 4092 of the 4096 bytes.
    const int framesPerPass = (int)(sizeof(work) / (size_t)frameBytes);
    int done = 0;

    while (done < frames)
    {
        const int wanted = std::min(framesPerPass, frames - done);
        const int got = (int)(readData_(work, (size_t)wanted * (size_t)frameBytes) / (size_t)frameBytes);

        for (int f = 0; f < got; ++f)
        {
            const uint8_t* frame = work + f * frameBytes;
            left[done + f] = sampleToFloat(frame, bytesPerSample);

            if (numChannels == 2 && right != nullptr)
                right[done + f] = sampleToFloat(frame + bytesPerSample, bytesPerSample);
        }

        done += got;

        // A short pass means the data has ended or a read failed; either way the caller gets the
        // frames converted so far.
        if (got < wanted)
            break;
    }

    return done;
}

void WaveFile::rewind()
{
    if (open && !writing)
        position = dataOffset;
}

int WaveFile::create(const char* path, int rate, int channels, int bytes, int frames)
{
    if (open)
    {
        lastError = "a file is already open";
        return -1;
    }

    if (channels < 1 || channels > 2 || bytes < 2 || bytes > 4 || rate <= 0 || frames < 0)
    {
        lastError = "unsupported sample format, channel count or sample rate";
        return -1;
    }

    // Computed in 64 bits so that the limit test sees the true size. The 36 is the part of the
    // header that the RIFF size covers, 44 bytes less the first 8. The test comes before fopen,
    // whose "wb" mode would empty an existing file.
    const uint64_t data = (uint64_t)frames * (uint64_t)bytes * (uint64_t)channels;

    if (data + 36 > 0xffffffffu)
    {
        lastError = "too many frames for a WAV file";
        return -1;
    }

    file = std::fopen(path, "wb");

    if (file == nullptr)
        return fail_("cannot create the file");

    uint8_t header[kHeaderBytes];
    std::memcpy(header, "RIFF", 4);
    // This size and the data size at offset 40 describe the requested frames and hold only until
    // close() replaces them.
    writeLe32(header + 4, (uint32_t)data + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    writeLe32(header + 16, 16);
    // Format tag 3 marks IEEE float samples and 1 integer PCM.
    writeLe16(header + 20, bytes == 4 ? 3 : 1);
    writeLe16(header + 22, (uint32_t)channels);
    writeLe32(header + 24, (uint32_t)rate);
    writeLe32(header + 28, (uint32_t)(bytes * rate * channels));
    writeLe16(header + 32, (uint32_t)(channels * bytes));
    writeLe16(header + 34, (uint32_t)(bytes * 8));
    std::memcpy(header + 36, "data", 4);
    writeLe32(header + 40, (uint32_t)data);

    if (std::fwrite(header, 1, sizeof(header), file) != sizeof(header))
        return fail_("cannot write the header");

    sampleRate = rate;
    numChannels = channels;
    bytesPerSample = bytes;
    numFrames = 0;
    framesWritten = 0;
    writing = true;
    open = true;
    lastError.clear();
    return 0;
}

int WaveFile::write24(const float* left, const float* right, int frames)
{
    if (!open || !writing || bytesPerSample != 3 || frames <= 0)
        return 0;

    uint8_t work[kWorkBytes];
    const int frameBytes = frameBytes_();
    const int framesPerPass = (int)(sizeof(work) / (size_t)frameBytes);

    for (int done = 0; done < frames;)
    {
        const int count = std::min(framesPerPass, frames - done);
        uint8_t* out = work;

        for (int f = 0; f < count; ++f)
        {
            for (int channel = 0; channel < numChannels; ++channel)
            {
                // A stereo file given no right channel gets the left one in both.
                const float* source = channel == 0 || right == nullptr ? left : right;
                // Only the low 24 bits are stored, so a full-scale 1.0 becomes 0x800000 and reads
                // back as -1.0; callers must limit their signal beforehand.
                const auto value = (uint32_t)to24BitInteger(source[done + f]);
                *out++ = (uint8_t)value;
                *out++ = (uint8_t)(value >> 8);
                *out++ = (uint8_t)(value >> 16);
            }
        }

        const size_t bytes = (size_t)(out - work);

        // Only completed passes are reported and counted in framesWritten, although part of this
        // one may have reached the file.
        if (std::fwrite(work, 1, bytes, file) != bytes)
            return (int)((size_t)done * (size_t)frameBytes);

        framesWritten += (uint32_t)count;
        done += count;
    }

    return frames * frameBytes;
}

int WaveFile::writeRaw(const void* data, int frames)
{
    if (!open || !writing || frames <= 0)
        return 0;

    const size_t frameBytes = (size_t)frameBytes_();
    // With a whole frame as the element size, fwrite's result counts complete frames only.
    const size_t written = std::fwrite(data, frameBytes, (size_t)frames, file);
    framesWritten += (uint32_t)written;
    return (int)written;
}

int WaveFile::close()
{
    if (!open)
        return -1;

    int result = 0;

    if (writing)
    {
        const uint32_t data = framesWritten * (uint32_t)frameBytes_();
        uint8_t size[4];

        writeLe32(size, data + 36);
        // A failure turns result into -1, which later OR operations cannot clear, and the file is
        // still closed below.
        result |= std::fseek(file, 4, SEEK_SET) != 0 || std::fwrite(size, 1, 4, file) != 4 ? -1 : 0;
        writeLe32(size, data);
        result |= std::fseek(file, 40, SEEK_SET) != 0 || std::fwrite(size, 1, 4, file) != 4 ? -1 : 0;
    }

    // fclose flushes buffered data, so a write error may first show here. A memory source has no
    // file to close.
    if (file != nullptr && std::fclose(file) != 0)
        result = -1;

    file = nullptr;
    memory = nullptr;
    memorySize = 0;
    open = false;
    writing = false;
    return result;
}
