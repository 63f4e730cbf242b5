// Synthesises the vocal strip's 25 stereo impulse responses at 44100 Hz and
// writes them as mid-side sample tables into a C++ source.
//
//   space_impulse_generator <output .cpp>
//
// Each response is wet signal only: discrete early reflections (rooms, booths
// and chambers; halls get sparse, later ones) followed by a diffuse tail of
// noise split into four bands that decay at their own rates (bass lasts
// longest, the air band shortest), with a density build-up at the start and
// a band limit. Left and right come from independent fixed-seed generators,
// so the channels are decorrelated and the output is the same on every run.
// Every channel of every row is scaled to the same energy, so changing rows
// keeps the wet level roughly steady.

#include "dsp/models/SillanSpaceImpulses.h"
#include "dsp/tables/SampleTableCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kLn1000 = 6.907755278982137; // -60 dB in nepers
constexpr double kEnergyPerChannel = 25.0;
constexpr double kTableScale = 2097152.0; // 2^21: decoded 1.0
constexpr double kEndFadeShare = 0.05;

enum class Character
{
    booth,
    room,
    chamber,
    plate,
    hall,
    cathedral,
};

struct Space
{
    Character character;
    double decayShare; // the mid band reaches -60 dB after this share of the length
    double brightness; // scales the high and air bands' decay times
    double lowCutHz;
    double highCutHz;
    int reflections;
    double firstReflectionMs;
    double reflectionSpanMs;
    double buildUpMs; // density build-up of the tail after the first reflection
};

// One row per stored response, in row order.
constexpr Space kSpaces[kSillanSpaceImpulseCount] = {
    {Character::room, 0.70, 1.00, 90.0, 12000.0, 14, 1.8, 28.0, 6.0},        // small room
    {Character::booth, 0.65, 0.80, 120.0, 9000.0, 10, 0.9, 12.0, 3.0},       // vocal booth
    {Character::room, 0.70, 1.25, 80.0, 15000.0, 16, 2.2, 32.0, 7.0},        // bright small room
    {Character::chamber, 0.75, 1.00, 100.0, 11000.0, 12, 3.0, 30.0, 10.0},   // small chamber
    {Character::booth, 0.65, 1.00, 140.0, 11000.0, 9, 0.7, 10.0, 2.5},       // dry booth
    {Character::room, 0.72, 0.95, 70.0, 12500.0, 18, 3.1, 40.0, 9.0},        // medium room
    {Character::plate, 0.75, 1.20, 150.0, 14000.0, 0, 0.4, 0.0, 1.5},        // small plate
    {Character::room, 0.72, 0.70, 80.0, 8500.0, 16, 2.7, 38.0, 8.0},         // wooden room
    {Character::booth, 0.65, 1.30, 110.0, 14000.0, 10, 1.1, 14.0, 3.0},      // bright booth
    {Character::chamber, 0.75, 0.85, 90.0, 10000.0, 12, 2.5, 26.0, 8.0},     // stone chamber
    {Character::plate, 0.75, 1.40, 180.0, 16000.0, 0, 0.3, 0.0, 1.0},        // bright small plate
    {Character::room, 0.70, 1.05, 85.0, 13000.0, 15, 2.0, 34.0, 7.0},        // studio room
    {Character::room, 0.68, 0.90, 100.0, 11000.0, 12, 1.4, 22.0, 5.0},       // tight room
    {Character::booth, 0.62, 0.90, 150.0, 10000.0, 8, 0.6, 8.0, 2.0},        // tiny booth
    {Character::plate, 0.70, 1.10, 200.0, 13000.0, 0, 0.3, 0.0, 1.0},        // tight plate
    {Character::hall, 0.70, 1.00, 50.0, 11000.0, 10, 14.0, 70.0, 60.0},      // concert hall
    {Character::plate, 0.80, 1.20, 120.0, 14000.0, 0, 0.5, 0.0, 4.0},        // plate
    {Character::hall, 0.70, 1.35, 60.0, 15000.0, 10, 11.0, 60.0, 45.0},      // bright hall
    {Character::plate, 0.75, 1.15, 150.0, 13000.0, 0, 0.4, 0.0, 2.0},        // short plate
    {Character::cathedral, 0.66, 0.85, 40.0, 9000.0, 8, 28.0, 120.0, 110.0}, // cathedral
    {Character::cathedral, 0.66, 0.75, 35.0, 8000.0, 8, 34.0, 150.0, 140.0}, // large cathedral
    {Character::chamber, 0.78, 1.00, 70.0, 11000.0, 14, 6.0, 55.0, 30.0},    // large chamber
    {Character::plate, 0.80, 1.30, 130.0, 15000.0, 0, 0.5, 0.0, 3.0},        // bright plate
    {Character::hall, 0.70, 0.80, 45.0, 9500.0, 10, 16.0, 80.0, 70.0},       // dark hall
    {Character::chamber, 0.78, 1.10, 80.0, 12000.0, 14, 5.0, 45.0, 25.0},    // echo chamber
};

// Decay time of the low, mid, high and air bands relative to the mid band.
struct BandDecay
{
    double low, high, air;
};

BandDecay bandDecay(Character character)
{
    switch (character)
    {
    case Character::booth:
        return {0.9, 0.60, 0.40};
    case Character::room:
        return {1.15, 0.65, 0.40};
    case Character::chamber:
        return {1.10, 0.75, 0.50};
    case Character::plate:
        return {0.80, 0.90, 0.70};
    case Character::hall:
        return {1.30, 0.60, 0.35};
    case Character::cathedral:
        return {1.40, 0.50, 0.30};
    }
    return {1.0, 1.0, 1.0};
}

// A 64-bit linear congruential generator (Knuth's MMIX constants): the same
// numbers on every platform and compiler.
struct Generator
{
    std::uint64_t state;

    double uniform()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0);
    }

    double bipolar() { return uniform() * 2.0 - 1.0; }
};

double onePole(double hz)
{
    return 1.0 - std::exp(-2.0 * kPi * hz / kRate);
}

struct Lowpass
{
    double coefficient;
    double state = 0.0;

    explicit Lowpass(double hz) : coefficient(onePole(hz)) {}
    double operator()(double x) { return state += (x - state) * coefficient; }
};

std::vector<double> synthesiseChannel(const Space& space, int length, std::uint64_t seed)
{
    Generator generator{seed};
    std::vector<double> out(static_cast<size_t>(length), 0.0);
    const double seconds = length / kRate;
    const double midDecay = space.decayShare * seconds;
    const BandDecay relative = bandDecay(space.character);
    const double rates[4] = {kLn1000 / (midDecay * relative.low), kLn1000 / midDecay,
                             kLn1000 / (midDecay * relative.high * space.brightness),
                             kLn1000 / (midDecay * relative.air * space.brightness)};

    // Early reflections: sparse taps with random signs, falling with time.
    const double first = space.firstReflectionMs * 1e-3;
    for (int i = 0; i < space.reflections; ++i)
    {
        const double spread = generator.uniform();
        const double time = first + space.reflectionSpanMs * 1e-3 * spread * spread;
        const int at = std::min(length - 1, static_cast<int>(time * kRate));
        const double sign = generator.uniform() < 0.5 ? -1.0 : 1.0;
        out[static_cast<size_t>(at)] +=
            sign * (0.5 + 0.5 * generator.uniform()) * std::exp(-rates[1] * time) * 2.5;
    }

    // The diffuse tail: complementary one-pole splits keep the band sum flat.
    Lowpass split1(250.0), split2(2500.0), split3(8000.0);
    const double tailStart = space.reflections > 0 ? first + 0.3 * space.reflectionSpanMs * 1e-3 : first;
    const double buildUp = space.buildUpMs * 1e-3;
    const double step[4] = {std::exp(-rates[0] / kRate), std::exp(-rates[1] / kRate),
                            std::exp(-rates[2] / kRate), std::exp(-rates[3] / kRate)};
    double envelope[4] = {1.0, 1.0, 1.0, 1.0};
    for (int n = 0; n < length; ++n)
    {
        const double white = generator.bipolar();
        const double low = split1(white);
        const double rest = white - low;
        const double mid = split2(rest);
        const double top = rest - mid;
        const double high = split3(top);
        const double air = top - high;
        const double tail = low * envelope[0] + mid * envelope[1] + high * envelope[2] + air * envelope[3];
        for (int b = 0; b < 4; ++b)
            envelope[b] *= step[b];
        const double t = n / kRate;
        const double density = t < tailStart ? 0.0 : 1.0 - std::exp(-(t - tailStart) / buildUp);
        out[static_cast<size_t>(n)] += tail * density;
    }

    // Band limit: two one-pole highpasses and two one-pole lowpasses.
    Lowpass rumble1(space.lowCutHz), rumble2(space.lowCutHz), top1(space.highCutHz), top2(space.highCutHz);
    for (double& x : out)
    {
        const double highpassed = x - rumble1(x);
        const double twice = highpassed - rumble2(highpassed);
        x = top2(top1(twice));
    }

    // A short fade so the stored end is silent.
    const int fade = std::max(1, static_cast<int>(length * kEndFadeShare));
    for (int i = 0; i < fade; ++i)
    {
        const double weight = 0.5 + 0.5 * std::cos(kPi * (i + 1) / fade);
        out[static_cast<size_t>(length - fade + i)] *= weight;
    }
    return out;
}

bool appendTable(std::vector<std::uint32_t>& words, const std::vector<double>& left,
                 const std::vector<double>& right, double leftScale, double rightScale)
{
    const int length = static_cast<int>(left.size());
    float rate = static_cast<float>(kRate);
    std::uint32_t rateBits = 0;
    static_assert(sizeof(rateBits) == sizeof(rate));
    std::memcpy(&rateBits, &rate, sizeof(rate));
    words.push_back(kSampleTableMidSide);
    words.push_back(static_cast<std::uint32_t>(length));
    words.push_back(rateBits);

    SampleTableEncoder encoder;
    for (int start = 0; start < length; start += kSampleTableBlock)
    {
        std::int32_t l[kSampleTableBlock] = {}, r[kSampleTableBlock] = {};
        for (int i = 0; i < kSampleTableBlock && start + i < length; ++i)
        {
            l[i] = static_cast<std::int32_t>(std::lround(left[static_cast<size_t>(start + i)] * leftScale));
            r[i] = static_cast<std::int32_t>(std::lround(right[static_cast<size_t>(start + i)] * rightScale));
            // Mid-side storage keeps L - R even.
            if (((l[i] - r[i]) & 1) != 0)
                r[i] += 1;
        }
        std::uint32_t block[2 * kSampleTableMaxBlockWords];
        const int written = encoder.encodeMidSide(block, l, r);
        if (written == 0)
            return false;
        words.insert(words.end(), block, block + written);
    }
    return true;
}

double energy(const std::vector<double>& samples)
{
    double sum = 0.0;
    for (double x : samples)
        sum += x * x;
    return sum;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: space_impulse_generator <output .cpp>\n");
        return 2;
    }

    std::vector<std::uint32_t> words;
    SillanSpaceImpulseRow rows[kSillanSpaceImpulseCount] = {};
    for (int row = 0; row < kSillanSpaceImpulseCount; ++row)
    {
        const int length = kSillanSpaceImpulseLengths[row];
        const std::uint64_t seed =
            0x5AC3D1E7ULL + 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(row + 1);
        const std::vector<double> left = synthesiseChannel(kSpaces[row], length, seed);
        const std::vector<double> right = synthesiseChannel(kSpaces[row], length, ~seed);
        const double leftScale = kTableScale * std::sqrt(kEnergyPerChannel / energy(left));
        const double rightScale = kTableScale * std::sqrt(kEnergyPerChannel / energy(right));
        rows[row].offset = static_cast<std::uint32_t>(words.size());
        if (!appendTable(words, left, right, leftScale, rightScale))
        {
            std::fprintf(stderr, "space_impulse_generator: row %d does not fit the sample-table format\n",
                         row);
            return 1;
        }
        rows[row].words = static_cast<std::uint32_t>(words.size()) - rows[row].offset;
    }

    std::FILE* file = std::fopen(argv[1], "w");
    if (file == nullptr)
    {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(file, "// Generated by tools/space_impulses/GenerateSpaceImpulses.cpp; do not edit.\n");
    std::fprintf(file, "#include \"dsp/models/SillanSpaceImpulses.h\"\n\n");
    std::fprintf(file, "const SillanSpaceImpulseRow kSillanSpaceImpulseRows[kSillanSpaceImpulseCount] = {\n");
    for (const SillanSpaceImpulseRow& row : rows)
        std::fprintf(file, "{%uu,%uu},\n", row.offset, row.words);
    std::fprintf(file, "};\n\nconst std::uint32_t kSillanSpaceImpulseWords[%zu] = {\n", words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        std::fprintf(file, "0x%x,%s", words[i], i % 24 == 23 ? "\n" : "");
    std::fprintf(file, "};\n");
    if (std::fclose(file) != 0)
    {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
