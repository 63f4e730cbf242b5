/*
 * Builds WAV images in memory, opens them directly or through a temporary file, and checks what
 * the reader accepts, returns and refuses. Other tests create files with the writer, close them
 * and inspect the header bytes or read the samples back. WavImage assembles chunks in call order
 * and lets the declared size differ from the body, which is how damaged files are made. Closing
 * before reading back matters, because close corrects the sizes in the header.
 */
#include "dsp/tables/WaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// WAV fields are little-endian, so the low byte goes first whatever the host's byte order.
void put16(Bytes& b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

void putId(Bytes& b, const char* id)
{
    b.insert(b.end(), id, id + 4);
}

uint32_t get32(const Bytes& b, size_t at)
{
    return (uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) |
           ((uint32_t)b[at + 3] << 24);
}

/** A WAV image built chunk by chunk; the RIFF size is not looked at by the reader. */
struct WavImage
{
    Bytes bytes;

    WavImage(const char* form = "WAVE")
    {
        putId(bytes, "RIFF");
        put32(bytes, 0);
        putId(bytes, form);
    }

    // The declared size is written as given, but padding follows the real body. The pad byte is
    // not counted in the size, so a reader has to skip it by itself.
    WavImage& chunk(const char* id, const Bytes& body, uint32_t declaredSize, bool pad = true)
    {
        putId(bytes, id);
        put32(bytes, declaredSize);
        bytes.insert(bytes.end(), body.begin(), body.end());

        if (pad && body.size() % 2 == 1)
            bytes.push_back(0);

        return *this;
    }

    WavImage& chunk(const char* id, const Bytes& body) { return chunk(id, body, (uint32_t)body.size()); }

    WavImage& format(int channels, int rate, int bits, size_t extraBytes = 0)
    {
        Bytes body;
        // Tag 3 is IEEE float and tag 1 is integer PCM. The plain body is 16 bytes long, and extra
        // zero bytes imitate longer variants of the chunk.
        put16(body, bits == 32 ? 3 : 1);
        put16(body, (uint32_t)channels);
        put32(body, (uint32_t)rate);
        put32(body, (uint32_t)(rate * channels * bits / 8));
        put16(body, (uint32_t)(channels * bits / 8));
        put16(body, (uint32_t)bits);
        body.resize(body.size() + extraBytes, 0);
        return chunk("fmt ", body);
    }
};

Bytes pcm16(std::initializer_list<int> samples)
{
    Bytes b;

    for (int s : samples)
        put16(b, (uint32_t)(uint16_t)(int16_t)s);

    return b;
}

class WaveFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test name keeps the folders apart when tests run in parallel as separate processes.
        folder = std::filesystem::temp_directory_path() /
                 ("wavefile-tests-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }

    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string write(const std::string& name, const Bytes& bytes)
    {
        const auto path = (folder / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        return path;
    }

    Bytes read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder;
};

struct RejectCase
{
    const char* what;
    Bytes bytes;
};

TEST_F(WaveFileTest, MalformedOrUnsupportedFilesAreRefusedWithAnError)
{
    const Bytes oneFrame = pcm16({1000});

    WavImage shortFmt;
    // Two bytes less than the 16 that a format chunk needs.
    shortFmt.chunk("fmt ", Bytes(14, 1)).chunk("data", oneFrame);

    WavImage chunkPastEnd;
    chunkPastEnd.format(1, 48000, 16).chunk("LIST", Bytes(4, 0), 0x7ffffff0);

    WavImage dataPastEnd;
    dataPastEnd.format(1, 48000, 16).chunk("data", oneFrame, 1000);

    WavImage hugeData;
    // As a signed 32-bit number this size is -1, and added to an offset in 32 bits it would wrap
    // around, so a bounds check must survive both.
    hugeData.format(1, 48000, 16).chunk("data", oneFrame, 0xffffffff);

    // The rates 7999 and 192001 lie just outside the accepted range. Each image is copied out of
    // its temporary WavImage before that object dies.
    const RejectCase cases[] = {
        {"8-bit samples", WavImage().format(1, 48000, 8).chunk("data", Bytes(4, 0x80)).bytes},
        {"three channels", WavImage().format(3, 48000, 16).chunk("data", pcm16({1, 2, 3})).bytes},
        {"rate below 8000", WavImage().format(1, 7999, 16).chunk("data", oneFrame).bytes},
        {"rate above 192000", WavImage().format(2, 192001, 24).chunk("data", Bytes(6, 0)).bytes},
        {"not WAVE", WavImage("AVI ").format(1, 48000, 16).chunk("data", oneFrame).bytes},
        {"shorter than a header", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A'}},
        {"no chunks", WavImage().bytes},
        {"no data chunk", WavImage().format(1, 48000, 16).bytes},
        {"data before fmt", WavImage().chunk("data", oneFrame).format(1, 48000, 16).bytes},
        {"fmt chunk too short", shortFmt.bytes},
        {"chunk past the end", chunkPastEnd.bytes},
        {"data past the end", dataPastEnd.bytes},
        {"data size 0xffffffff", hugeData.bytes},
        {"empty data", WavImage().format(1, 48000, 16).chunk("data", {}).bytes},
        {"truncated chunk header",
         [&]
         {
             auto b = WavImage().format(1, 48000, 16).bytes;
             // Five of the eight bytes of a chunk header.
             b.insert(b.end(), {'d', 'a', 't', 'a', 2});
             return b;
         }()},
    };

    // Both ways of opening must refuse the same bytes and leave the object closed, so that a later
    // close reports -1.
    for (const auto& c : cases)
    {
        WaveFile fromMemory;
        EXPECT_EQ(fromMemory.openFromMemory(c.bytes.data(), c.bytes.size()), -1) << c.what;
        EXPECT_FALSE(fromMemory.isOpen()) << c.what;
        EXPECT_FALSE(fromMemory.getLastError().empty()) << c.what;

        WaveFile fromFile;
        EXPECT_EQ(fromFile.openForReading(write("bad.wav", c.bytes).c_str()), -1) << c.what;
        EXPECT_FALSE(fromFile.isOpen()) << c.what;
        EXPECT_EQ(fromFile.close(), -1) << c.what;
    }
}

TEST_F(WaveFileTest, AMissingFileCannotBeOpened)
{
    WaveFile wav;
    EXPECT_EQ(wav.openForReading((folder / "missing.wav").c_str()), -1);
    EXPECT_EQ(wav.getLastError(), "cannot open the file");
}

TEST_F(WaveFileTest, Reads192kStereo24BitFromFileAndMemory)
{
    Bytes data;

    // Samples alternate left and right; 0x400000 / 2^23 = 0.5, and the last two are the 24-bit
    // extremes.
    for (int32_t s : {0x400000, -0x400000, 0x7fffff, -0x800000})
    {
        data.push_back((uint8_t)s);
        data.push_back((uint8_t)(s >> 8));
        data.push_back((uint8_t)(s >> 16));
    }

    // A plain auto copies the bytes. A reference would dangle, since chunk returns a reference to
    // a temporary that ends with this statement.
    const auto image = WavImage().format(2, 192000, 24).chunk("data", data).bytes;

    for (bool memory : {false, true})
    {
        WaveFile wav;
        const int opened = memory ? wav.openFromMemory(image.data(), image.size())
                                  : wav.openForReading(write("hi.wav", image).c_str());
        ASSERT_EQ(opened, 0) << wav.getLastError();
        EXPECT_EQ(wav.getSampleRate(), 192000);
        EXPECT_EQ(wav.getNumChannels(), 2);
        EXPECT_EQ(wav.getBytesPerSample(), 3);
        EXPECT_EQ(wav.getNumFrames(), 2u);

        float left[4] = {}, right[4] = {};
        // Asking for four frames yields the two that exist, and the next read returns 0 at the end
        // of the data.
        ASSERT_EQ(wav.readFloat(left, right, 4), 2);
        EXPECT_FLOAT_EQ(left[0], 0.5f);
        EXPECT_FLOAT_EQ(right[0], -0.5f);
        EXPECT_FLOAT_EQ(left[1], 8388607.0f / 8388608.0f);
        EXPECT_FLOAT_EQ(right[1], -1.0f);
        EXPECT_EQ(wav.readFloat(left, right, 4), 0);

        wav.rewind();
        uint8_t raw[12];
        // The buffer holds two frames of six bytes although ten are asked for; this relies on the
        // reader stopping at the end of the data.
        ASSERT_EQ(memory ? wav.readRawFromMemory(raw, 10) : wav.readRaw(raw, 10), 2);
        EXPECT_EQ(std::memcmp(raw, data.data(), 12), 0);
        EXPECT_EQ(wav.close(), 0);
    }
}

TEST_F(WaveFileTest, SkipsOtherChunksWithPaddingAndLongFormatChunks)
{
    const auto image = WavImage()
                           .chunk("LIST", Bytes(5, 'x')) // odd size: one pad byte follows
                           .format(1, 44100, 16, 30)     // 46-byte fmt
                           .chunk("junk", Bytes(200, 0))
                           .chunk("data", pcm16({16384, -32768, 32767}))
                           .bytes;

    WaveFile wav;
    ASSERT_EQ(wav.openFromMemory(image.data(), image.size()), 0) << wav.getLastError();

    float left[3], right[3] = {7.0f, 7.0f, 7.0f};
    ASSERT_EQ(wav.readFloat(left, right, 3), 3);
    EXPECT_FLOAT_EQ(left[0], 0.5f);
    EXPECT_FLOAT_EQ(left[1], -1.0f);
    EXPECT_FLOAT_EQ(left[2], 32767.0f / 32768.0f);
    EXPECT_EQ(right[0], 7.0f) << "mono files leave the right channel alone";
}

TEST_F(WaveFileTest, AFormatChunkLongerThan64BytesIsReadAndSkippedWhole)
{
    const auto image = WavImage()
                           .format(1, 8000, 32, 100)
                           .chunk("data",
                                  []
                                  {
                                      Bytes b;
                                      const float value = -0.25f;
                                      uint32_t bits;
                                      std::memcpy(&bits, &value, 4);
                                      put32(b, bits);
                                      return b;
                                  }())
                           .bytes;

    WaveFile wav;
    ASSERT_EQ(wav.openFromMemory(image.data(), image.size()), 0) << wav.getLastError();

    float sample = 0.0f;
    // A null right pointer is accepted for a mono file.
    ASSERT_EQ(wav.readFloat(&sample, nullptr, 1), 1);
    EXPECT_EQ(sample, -0.25f);
}

TEST_F(WaveFileTest, APartialLastFrameIsNeverRead)
{
    const auto image = WavImage().format(2, 48000, 16).chunk("data", pcm16({1, 2, 3})).bytes;

    WaveFile wav;
    ASSERT_EQ(wav.openFromMemory(image.data(), image.size()), 0);
    // Six bytes hold one whole frame of four and half of another, which is not counted.
    EXPECT_EQ(wav.getNumFrames(), 1u);

    int16_t raw[4] = {};
    EXPECT_EQ(wav.readRawFromMemory(raw, 4), 1);
    // The third sample belongs to the incomplete frame, so its slot keeps the initial zero.
    EXPECT_EQ(raw[2], 0);
}

TEST_F(WaveFileTest, OpeningASecondFileWhileOneIsOpenIsRefusedAndKeepsTheFirst)
{
    const auto image = WavImage().format(1, 48000, 16).chunk("data", pcm16({8192})).bytes;

    WaveFile wav;
    ASSERT_EQ(wav.openForReading(write("a.wav", image).c_str()), 0);
    EXPECT_EQ(wav.openFromMemory(image.data(), image.size()), -1);
    EXPECT_EQ(wav.create((folder / "b.wav").c_str(), 48000, 1, 2, 1), -1);

    float sample = 0.0f;
    // Neither refusal may move the read position: the first frame is still next, and 8192 / 32768
    // = 0.25.
    EXPECT_EQ(wav.readFloat(&sample, nullptr, 1), 1);
    EXPECT_FLOAT_EQ(sample, 0.25f);
}

TEST_F(WaveFileTest, CreatedFilesCarryTheFormatTagOfTheirSampleSize)
{
    const std::pair<int, uint32_t> cases[] = {{4, 3}, {2, 1}, {3, 1}};
    // One object serves all three files in turn, which works because each is closed before the
    // next is created.
    WaveFile wav;

    for (const auto& [bytes, tag] : cases)
    {
        const auto path = (folder / ("tag" + std::to_string(bytes) + ".wav")).string();
        ASSERT_EQ(wav.create(path.c_str(), 44100, 2, bytes, 0), 0);
        ASSERT_EQ(wav.close(), 0);

        const auto header = read(path);
        ASSERT_EQ(header.size(), 44u);
        // The format body starts at 12 + 8 = 20, after the RIFF header and the chunk's own header.
        // The tag comes first, the byte rate 8 bytes in and the bits per sample 14 bytes in.
        EXPECT_EQ(header[20] | (header[21] << 8), (int)tag) << bytes;
        EXPECT_EQ(header[34] | (header[35] << 8), bytes * 8);
        EXPECT_EQ(get32(header, 28), (uint32_t)(bytes * 44100 * 2));
    }
}

TEST_F(WaveFileTest, Written24BitFilesReadBackAndCloseFixesTheSizes)
{
    const auto path = (folder / "out.wav").string();
    const float left[] = {0.0f, 0.5f, -0.5f, 0.999f, -1.0f};
    // The last value is smaller than one 24-bit step, about 1.19e-7, so it may come back as zero
    // or as one step.
    const float right[] = {0.25f, -0.25f, 0.125f, 0.0f, 1.0e-7f};

    WaveFile writer;
    ASSERT_EQ(writer.create(path.c_str(), 96000, 2, 3, 100), 0); // declares more frames than written
    // The result is in bytes, 5 frames * 2 channels * 3 bytes = 30, whereas writeRaw below reports
    // frames.
    EXPECT_EQ(writer.write24(left, right, 5), 30);
    EXPECT_EQ(writer.getFramesWritten(), 5u);
    ASSERT_EQ(writer.close(), 0);

    const auto bytes = read(path);
    ASSERT_EQ(bytes.size(), 44u + 30u);
    // The RIFF size counts everything after its own field: the 44-byte header less 8, plus the
    // data. The 100 declared frames would have meant 600 data bytes.
    EXPECT_EQ(get32(bytes, 4), 30u + 36u);
    EXPECT_EQ(get32(bytes, 40), 30u);

    WaveFile reader;
    ASSERT_EQ(reader.openForReading(path.c_str()), 0) << reader.getLastError();
    float l[5], r[5];
    ASSERT_EQ(reader.readFloat(l, r, 5), 5);

    for (int n = 0; n < 5; ++n)
    {
        EXPECT_NEAR(l[n], left[n], 1.0 / 8388608.0) << n;
        EXPECT_NEAR(r[n], right[n], 1.0 / 8388608.0) << n;
    }
}

TEST_F(WaveFileTest, Write24NeedsA24BitFileAndWriteRawCopiesFrames)
{
    const auto path = (folder / "raw.wav").string();
    const int16_t frames[] = {1, -1, 300, -300};
    const float sample = 0.5f;

    WaveFile wav;
    // Refused because no file is open; the same call further down is refused because the open file
    // has 16-bit samples.
    EXPECT_EQ(wav.write24(&sample, nullptr, 1), 0);
    ASSERT_EQ(wav.create(path.c_str(), 22050, 2, 2, 2), 0);
    EXPECT_EQ(wav.write24(&sample, nullptr, 1), 0);
    EXPECT_EQ(wav.writeRaw(frames, 2), 2);
    ASSERT_EQ(wav.close(), 0);

    WaveFile reader;
    ASSERT_EQ(reader.openForReading(path.c_str()), 0) << reader.getLastError();
    int16_t back[4] = {};
    // The first two frames equal those passed to writeRaw, so the refused write24 left nothing in
    // front of them.
    ASSERT_EQ(reader.readRaw(back, 2), 2);
    EXPECT_EQ(std::memcmp(back, frames, sizeof(frames)), 0);
}

TEST_F(WaveFileTest, CreateRefusesUnsupportedFormatsAndUnwritablePaths)
{
    WaveFile wav;
    EXPECT_EQ(wav.create((folder / "x.wav").c_str(), 48000, 3, 2, 0), -1);
    EXPECT_EQ(wav.create((folder / "x.wav").c_str(), 48000, 1, 1, 0), -1);
    // The parent folders do not exist and create is not expected to make them. The earlier
    // refusals must leave the object closed, or this call would fail just for finding a file open.
    EXPECT_EQ(wav.create((folder / "no" / "such" / "x.wav").c_str(), 48000, 1, 2, 0), -1);
    EXPECT_FALSE(wav.isOpen());
}

} // namespace
