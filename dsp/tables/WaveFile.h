#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

/** Reader and writer of plain WAV files: 16- or 24-bit integer or 32-bit float samples, mono or
    stereo, 8000 to 192000 Hz. One object handles one file at a time.

    Reading walks the RIFF chunks up to "data"; a file whose chunks run past its end, whose "fmt "
    chunk is too short or whose format is outside the supported set is refused, and getLastError()
    says why. Reads never go beyond the data chunk. Functions return 0 or -1 as indicated.
*/
class WaveFile
{
public:
    WaveFile() = default;
    ~WaveFile();

    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    int openForReading(const char* path);
    /** Parses a whole file held in memory; the memory must outlive the reading. */
    int openFromMemory(const void* data, size_t size);

    /** Reads up to frames frames as floats; right is filled only for stereo files. Returns the
        frames read. */
    int readFloat(float* left, float* right, int frames);
    /** Copies up to frames frames as stored (from a file or from memory); returns the frames read. */
    int readRaw(void* destination, int frames);
    int readRawFromMemory(void* destination, int frames) { return readRaw(destination, frames); }
    void rewind();

    int create(const char* path, int sampleRate, int channels, int bytesPerSample, int frames);
    /** Writes 24-bit samples (files created with 3 bytes per sample); returns the bytes written. */
    int write24(const float* left, const float* right, int frames);
    /** Writes frames as given; returns the frames written. */
    int writeRaw(const void* data, int frames);

    /** For a written file, fixes the RIFF and data sizes to the frames written. -1 when nothing is
        open. */
    int close();

    bool isOpen() const noexcept { return open; }
    int getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    int getBytesPerSample() const noexcept { return bytesPerSample; }
    uint32_t getNumFrames() const noexcept { return numFrames; }
    uint32_t getFramesWritten() const noexcept { return framesWritten; }
    const std::string& getLastError() const noexcept { return lastError; }

private:
    /** Byte access common to files and memory blocks. */
    bool readAt_(uint64_t offset, void* destination, size_t bytes);
    uint64_t sourceSize_() const;
    int parse_();
    int fail_(const char* message);
    size_t readData_(void* destination, size_t bytes);
    int frameBytes_() const noexcept { return bytesPerSample * numChannels; }

    int sampleRate = 0;
    int numChannels = 0;
    int bytesPerSample = 0;
    uint32_t framesWritten = 0;
    FILE* file = nullptr;
    const uint8_t* memory = nullptr;
    size_t memorySize = 0;
    bool open = false;
    bool writing = false;
    uint64_t dataOffset = 0;
    uint64_t dataSize = 0;
    uint64_t position = 0;
    uint32_t numFrames = 0;
    std::string lastError;
};
