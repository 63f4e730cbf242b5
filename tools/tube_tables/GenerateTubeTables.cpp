// Computes the triode transfer-curve tables of the DSP library from Koren's
// triode model (N. Koren, "Improved VT models for Spice simulations", Glass
// Audio 5/1996):
//
//   E1 = (Vpk / kp) ln(1 + exp(kp (1/mu + Vgk / sqrt(kvb + Vpk^2))))
//   Ip = 2 E1^ex / kg1   (E1 > 0, else 0)
//
// with the published parameter sets of the 12AX7 and the 12AU7. Every curve
// is a chain of cubic Hermite segments through the solved operating points.
//
//   tube_table_generator <output .cpp> <output curve file>
//
// writes the normalised curve families and the curve index table as C++
// sources, and the load-dependent plate curves as the binary curve file
// (little-endian float32, four per segment).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct Triode
{
    const char* name;
    double mu, ex, kg1, kp, kvb;
};

constexpr Triode k12AX7{"12AX7", 100.0, 1.4, 1060.0, 600.0, 300.0};
constexpr Triode k12AU7{"12AU7", 21.5, 1.3, 1180.0, 84.0, 300.0};

double plateCurrent(const Triode& t, double vpk, double vgk)
{
    if (vpk <= 0.0)
        return 0.0;
    const double z = t.kp * (1.0 / t.mu + vgk / std::sqrt(t.kvb + vpk * vpk));
    const double softplus = z > 30.0 ? z : std::log1p(std::exp(z));
    const double e1 = vpk / t.kp * softplus;
    return e1 > 0.0 ? 2.0 * std::pow(e1, t.ex) / t.kg1 : 0.0;
}

// A common-cathode stage: plate resistor ra to the supply v, cathode resistor
// rk to ground, and a load rl through a coupling capacitor charged to the
// quiescent plate voltage vq (rl <= 0: no load). Returns the plate voltage
// for the grid voltage vg, solving the plate current by bisection.
struct Stage
{
    const Triode& tube;
    double v, ra, rk, rl, vq;

    double plateVoltage(double vg) const
    {
        const double load = rl > 0.0 ? 1.0 / rl : 0.0;
        const double g = 1.0 / ra + load;
        const double source = v / ra + vq * load;
        double lo = 0.0, hi = source / (1.0 + rk * g);
        for (int i = 0; i < 48; ++i)
        {
            const double ia = 0.5 * (lo + hi);
            const double va = (source - ia) / g;
            const double vk = ia * rk;
            if (ia - plateCurrent(tube, va - vk, vg - vk) > 0.0)
                hi = ia;
            else
                lo = ia;
        }
        return (source - 0.5 * (lo + hi)) / g;
    }
};

double quiescentPlateVoltage(const Triode& tube, double v, double ra, double rk)
{
    return Stage{tube, v, ra, rk, 0.0, 0.0}.plateVoltage(0.0);
}

struct Segment
{
    double c0, c1, c2, c3;
};

// Hermite segments through values y[i] at x0 + i h, slopes from central
// differences; coefficients in the local offset t (0 <= t < h).
std::vector<Segment> localSegments(const std::vector<double>& y, double h)
{
    const size_t n = y.size() - 1;
    std::vector<double> m(y.size());
    for (size_t i = 0; i <= n; ++i)
    {
        const size_t a = i == 0 ? 0 : i - 1, b = i == n ? n : i + 1;
        m[i] = (y[b] - y[a]) / (static_cast<double>(b - a) * h);
    }
    std::vector<Segment> s(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double d = (y[i + 1] - y[i]) / h;
        s[i] = {(m[i] + m[i + 1] - 2.0 * d) / (h * h), (3.0 * d - 2.0 * m[i] - m[i + 1]) / h, m[i], y[i]};
    }
    return s;
}

// The same segments re-expanded about absolute positions: segment i starts at
// x0 + i h, p(x) = local(x - start).
std::vector<Segment> absoluteSegments(const std::vector<double>& y, double x0, double h)
{
    std::vector<Segment> s = localSegments(y, h);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double o = -(x0 + static_cast<double>(i) * h);
        const Segment l = s[i];
        s[i] = {l.c0, 3.0 * l.c0 * o + l.c1, 3.0 * l.c0 * o * o + 2.0 * l.c1 * o + l.c2,
                ((l.c0 * o + l.c1) * o + l.c2) * o + l.c3};
    }
    return s;
}

// ---- Normalised curve families --------------------------------------------

constexpr int kSegments = 128;
constexpr double kWidth = 0.115;
constexpr double kLow = -7.36;
constexpr int kRowTableSize = 33;
constexpr int kRowBase = 65;

struct Family
{
    const Triode& tube;
    double gridVoltsPerUnit; // grid volts per unit of the normalised input
};

// 0 at cut-off, 1 at saturation over kLow .. -kLow: how far the plate has
// fallen from its cut-off voltage, as a share of its whole swing.
std::vector<double> normalisedCurve(const Family& f, double loadOhms)
{
    const double v = 250.0, ra = 100000.0, rk = 1500.0;
    const double vq = quiescentPlateVoltage(f.tube, v, ra, rk);
    const Stage stage{f.tube, v, ra, rk, loadOhms, vq};
    std::vector<double> y(kSegments + 1);
    for (int i = 0; i <= kSegments; ++i)
        y[static_cast<size_t>(i)] = -stage.plateVoltage(f.gridVoltsPerUnit * (kLow + i * kWidth));
    const double lo = y.front(), hi = y.back();
    for (double& value : y)
        value = (value - lo) / (hi - lo);
    return y;
}

// Row i (operating point at i/32 of the span from the saturated to the
// cut-off plate voltage) holds 65 + the shift, in segments, that puts the
// operating point where the curve reaches 1 - i/32.
std::vector<int> rowTable(const std::vector<double>& y)
{
    std::vector<int> rows(kRowTableSize);
    for (int i = 0; i < kRowTableSize; ++i)
    {
        const double target = std::clamp(1.0 - i / 32.0, 0.01, 0.99);
        size_t k = 0;
        while (k + 1 < y.size() && y[k + 1] < target)
            ++k;
        const double frac = (target - y[k]) / (y[k + 1] - y[k]);
        const double position = kLow + (static_cast<double>(k) + frac) * kWidth;
        rows[static_cast<size_t>(i)] = kRowBase + static_cast<int>(std::lround(position / kWidth));
    }
    return rows;
}

// ---- Load-dependent plate curves ------------------------------------------

struct Configuration
{
    double ra, rk;
};

const Configuration kConfigurations[] = {
    {100000, 820},  {100000, 1000},  {100000, 1500},  {100000, 2200},  {100000, 2700}, {100000, 3300},
    {100000, 4700}, {100000, 10000}, {100000, 22000}, {100000, 39000}, {150000, 1500}, {150000, 2200},
    {220000, 1500}, {220000, 1800},  {220000, 2200},  {220000, 2700},  {220000, 3300},
};
constexpr int kSupplySteps = 6;
constexpr int kLoadSteps = 10;
constexpr double kInputLow = -12.0;
constexpr int kMaxSegments = 160;

struct Entry
{
    int offset, count, k;
    double gain, inputCapacitance, quiescent;
};

double loadOhms(int l)
{
    return 100000.0 * (l + 1);
}

// Writes one curve's segments to the file and returns its index entry.
Entry plateCurve(const Configuration& c, double v, double rl, int offset, std::FILE* file)
{
    const double vq = quiescentPlateVoltage(k12AX7, v, c.ra, c.rk);
    const Stage stage{k12AX7, v, c.ra, c.rk, rl, vq};
    const double small = 0.01;
    const double gain = (stage.plateVoltage(-small) - stage.plateVoltage(small)) / (2.0 * small);

    // The curve ends where its slope has fallen to 1 % of the small-signal
    // gain: the plate has bottomed out.
    double top = 1.0;
    while (top < 300.0 &&
           (stage.plateVoltage(top - 0.05) - stage.plateVoltage(top + 0.05)) / 0.1 > 0.01 * gain)
        top += 1.0;
    const double span = top - kInputLow;
    int k = 1;
    while (k < 8 && span / (0.25 * k) > kMaxSegments - 1)
        k *= 2;
    const double h = 0.25 * k;
    const int curved = std::min(static_cast<int>(std::ceil(span / h)), kMaxSegments - 1);

    std::vector<double> y(static_cast<size_t>(curved) + 1);
    for (int i = 0; i <= curved; ++i)
        y[static_cast<size_t>(i)] = stage.plateVoltage(kInputLow + i * h);
    std::vector<Segment> s = localSegments(y, h);
    // A flat last segment holds the end value, so the curve meets the value
    // used beyond its upper bound.
    s.push_back({0.0, 0.0, 0.0, y.back()});
    for (const Segment& g : s)
    {
        const float f[4] = {static_cast<float>(g.c0), static_cast<float>(g.c1), static_cast<float>(g.c2),
                            static_cast<float>(g.c3)};
        std::fwrite(f, sizeof(float), 4, file);
    }
    const double inputCapacitance = (gain + 1.0) * 2.4e-12 + 2.3e-12;
    return {offset, static_cast<int>(s.size()), k, gain, inputCapacitance, vq};
}

void writeSegments(std::FILE* out, const char* name, const std::vector<Segment>& s)
{
    std::fprintf(out, "const TubeCurveSegment %s[%zu] = {\n", name, s.size());
    for (const Segment& g : s)
        std::fprintf(out, "    {%.9gf, %.9gf, %.9gf, %.9gf},\n", g.c0, g.c1, g.c2, g.c3);
    std::fprintf(out, "};\n\n");
}

void writeRows(std::FILE* out, const char* name, const std::vector<int>& rows)
{
    std::fprintf(out, "const int %s[%d] = {", name, kRowTableSize);
    for (size_t i = 0; i < rows.size(); ++i)
        std::fprintf(out, "%s%d", i ? ", " : "", rows[i]);
    std::fprintf(out, "};\n\n");
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: tube_table_generator <output .cpp> <output curve file>\n");
        return 2;
    }
    const std::string sourcePath = std::string(argv[1]) + ".tmp";
    const std::string curvePath = std::string(argv[2]) + ".tmp";
    std::FILE* out = std::fopen(sourcePath.c_str(), "w");
    std::FILE* curves = std::fopen(curvePath.c_str(), "wb");
    if (out == nullptr || curves == nullptr)
    {
        std::fprintf(stderr, "tube_table_generator: cannot write the outputs\n");
        return 1;
    }
    std::fprintf(out, "// Generated by tools/tube_tables/GenerateTubeTables.cpp; do not edit.\n\n"
                      "#include \"dsp/saturation/TubeCurve.h\"\n"
                      "#include \"dsp/saturation/TubeTableStage.h\"\n\nnamespace\n{\n");

    // Family 0: 12AX7 without load (the loaded stage uses the same curve);
    // family 1: 12AU7, with a second curve for a 100 kOhm load.
    const Family families[] = {{k12AX7, 0.6}, {k12AU7, 3.0}};
    const char* names[][3] = {{"kFamily0", "kFamily0Loaded", "kFamily0Rows"},
                              {"kFamily1", "kFamily1Loaded", "kFamily1Rows"}};
    for (int f = 0; f < 2; ++f)
    {
        const std::vector<double> y = normalisedCurve(families[f], 0.0);
        writeSegments(out, names[f][0], absoluteSegments(y, kLow, kWidth));
        if (f == 1)
            writeSegments(out, names[f][1],
                          absoluteSegments(normalisedCurve(families[f], 100000.0), kLow, kWidth));
        writeRows(out, names[f][2], rowTable(y));
    }
    std::fprintf(out, "const TubeCurveFamily kFamilies[kTubeCurveFamilyCount] = {\n"
                      "    {\"12AX7\", kFamily0, kFamily0, kFamily0Rows},\n"
                      "    {\"12AU7\", kFamily1, kFamily1Loaded, kFamily1Rows},\n};\n\n");

    std::fprintf(out, "const TubeModelIndexEntry kIndex[kTubeModelIndexSize] = {\n");
    int offset = 0;
    int entries = 0;
    for (const Configuration& c : kConfigurations)
        for (int s = 0; s < kSupplySteps; ++s)
            for (int l = 0; l < kLoadSteps; ++l)
            {
                const Entry e = plateCurve(c, 240.0 + 40.0 * s, loadOhms(l), offset, curves);
                std::fprintf(out, "    {%d, %d, %d, %.6gf, %.6gf, %.6gf},\n", e.offset, e.count, e.k, e.gain,
                             e.inputCapacitance, e.quiescent);
                offset += e.count * 16;
                ++entries;
            }
    std::fprintf(
        out,
        "};\n} // namespace\n\n"
        "const TubeCurveFamily* tubeCurveFamily(int index) noexcept\n{\n"
        "    return index >= 0 && index < kTubeCurveFamilyCount ? &kFamilies[index] : nullptr;\n}\n\n"
        "const TubeModelIndexEntry* tubeModelIndexEntry(int index) noexcept\n{\n"
        "    return index >= 0 && index < kTubeModelIndexSize ? &kIndex[index] : nullptr;\n}\n\n"
        "int tubeCurveFileSize() noexcept\n{\n    return %d;\n}\n",
        offset);
    const bool ok = std::fclose(out) == 0 && std::fclose(curves) == 0 && entries == 1020;
    if (!ok || std::rename(sourcePath.c_str(), argv[1]) != 0 || std::rename(curvePath.c_str(), argv[2]) != 0)
    {
        std::fprintf(stderr, "tube_table_generator: writing the outputs failed\n");
        return 1;
    }
    return 0;
}
