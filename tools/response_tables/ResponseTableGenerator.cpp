// Fits the biquad response-correction tables and writes them as a C++ source.
//
// For every grid point the generator builds the analog prototype the point
// stands for, then searches the correction factors (natural frequency, zero
// shape, damping) that make the bilinear image of the rebuilt prototype follow
// the analog magnitude response below the Nyquist frequency, in the
// least-squares sense on a logarithmic scale. The rebuild is the library's own
// (rebuildCorrectedPrototype), so the tables fit exactly what the designs do.
// Along the frequency axis each fit starts from the previous point's
// solution; the first point starts from the factors that leave the prototype
// unchanged, and every fit is pulled weakly towards them.
//
// Usage: response_table_generator <output.cpp> [--verbose]   (--verbose: the worst fit per set)

#include "dsp/filters/BilinearTransform.h"
#include "dsp/filters/BiquadCorrection.h"
#include "dsp/maths/Decibels.h"
#include "dsp/tables/ResponseTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace rt = response_tables;
namespace nc = numerator_class;

constexpr double kSampleRate = 48000.0; // the fits depend only on f / fs
constexpr int kFrequencyCount = 40;
constexpr int kMaxUnknowns = 3;

struct GridPoint
{
    double u = 0.0, g = 0.0, z = 0.0, v = 0.0;
};

// The unknowns: log of the natural-frequency factor, the zero parameter (log of
// a factor for the full class, the new zero damping itself for the others) and
// log of the damping factor. The high-pass class has no zero parameter.
struct Unknowns
{
    double values[kMaxUnknowns] = {0.0, 0.0, 0.0};
};

class PointFit
{
public:
    PointFit(int numeratorClass, const GridPoint& point) : class_(numeratorClass)
    {
        const double w0 = M_PI * kSampleRate * std::pow(1000.0, point.u) / 500.0;
        p_.naturalFrequency = w0;
        p_.damping = 0.1 * std::pow(100.0, point.v);
        p_.gain = 1.0;
        double zeroGain = 0.0;
        double num[3] = {0.0, 0.0, 0.0};
        switch (numeratorClass)
        {
        case nc::highpass:
            num[2] = 1.0;
            break;
        case nc::lowpass:
            num[0] = w0 * w0;
            break;
        case nc::bandpass:
            num[1] = w0;
            break;
        case nc::notch:
            zeroGain = std::pow(10.0, point.g / 40.0);
            num[0] = w0 * w0;
            num[2] = zeroGain * zeroGain;
            break;
        case nc::full:
            zeroGain = std::pow(10.0, point.g / 40.0);
            p_.zeroDamping = 0.1 * std::pow(100.0, point.z);
            num[0] = w0 * w0;
            num[1] = p_.zeroDamping * zeroGain * w0;
            num[2] = zeroGain * zeroGain;
            break;
        case nc::linearPlusConstant:
            zeroGain = decibelsToGain(point.g);
            num[0] = w0 * w0;
            num[1] = zeroGain * w0;
            break;
        case nc::quadraticPlusLinear:
            zeroGain = decibelsToGain(point.g);
            num[1] = zeroGain * w0;
            num[2] = 1.0;
            break;
        }
        p_.zeroGain = zeroGain;
        const double den[3] = {w0 * w0, p_.damping * w0, 1.0};
        p_.nyquistMagnitude = std::abs(analog(num, den, M_PI * kSampleRate));
        // The new zero damping that reproduces the prototype's s coefficient.
        identityZero_ = num[1] / (std::sqrt(p_.nyquistMagnitude) * w0);

        // Log-spaced from well below the resonance (or the Nyquist frequency,
        // whichever is lower) to just below the Nyquist frequency.
        const double nyquist = M_PI * kSampleRate;
        const double top = 0.995 * nyquist;
        const double bottom = std::max(std::min(w0, 0.5 * nyquist) / 20.0, 2.0 * M_PI * 2.0);
        double peak = 0.0;
        for (int i = 0; i < kFrequencyCount; ++i)
        {
            const double w = bottom * std::pow(top / bottom, double(i) / (kFrequencyCount - 1));
            const double theta = w / kSampleRate;
            zInverse_[i] = std::polar(1.0, -theta);
            target_[i] = std::abs(analog(num, den, w));
            peak = std::max(peak, target_[i]);
        }
        floor_ = 1e-2 * peak;
        for (int i = 0; i < kFrequencyCount; ++i)
            logTarget_[i] = std::log(target_[i] + floor_);
    }

    int unknownCount() const { return class_ == nc::highpass ? 2 : 3; }

    Unknowns identity() const
    {
        Unknowns x;
        if (class_ != nc::highpass && class_ != nc::full)
            x.values[1] = identityZero_;
        return x;
    }

    // The table values of a solution: T0, T1 (, T2).
    std::array<double, 3> tableValues(const Unknowns& x) const
    {
        const CorrectionFactors f = factors(x);
        if (class_ == nc::highpass)
            return {f.naturalFrequency, f.damping, 0.0};
        return {f.naturalFrequency, f.zero, f.damping};
    }

    // Levenberg-Marquardt from the start values, with a pull towards the
    // identity factors: where the response hardly depends on a factor (a flat
    // valley of the cost) the factor stays near 1 instead of drifting, so the
    // tables stay smooth and extrapolate tamely.
    Unknowns solve(const Unknowns& start) const
    {
        const int n = unknownCount();
        const Unknowns anchor = identity();
        Unknowns x = start;
        double residuals[kFrequencyCount + kMaxUnknowns];
        double cost = evaluate(x, anchor, residuals);
        double lambda = 1e-3;
        for (int iteration = 0; iteration < 60; ++iteration)
        {
            double jacobian[kFrequencyCount + kMaxUnknowns][kMaxUnknowns];
            const int m = residualCount();
            for (int k = 0; k < n; ++k)
            {
                Unknowns probe = x;
                const double h = 1e-6 * std::max(1.0, std::fabs(x.values[k]));
                probe.values[k] += h;
                double shifted[kFrequencyCount + kMaxUnknowns];
                evaluate(probe, anchor, shifted);
                for (int i = 0; i < m; ++i)
                    jacobian[i][k] = (shifted[i] - residuals[i]) / h;
            }
            double jtj[kMaxUnknowns][kMaxUnknowns] = {};
            double jtr[kMaxUnknowns] = {};
            for (int i = 0; i < m; ++i)
                for (int a = 0; a < n; ++a)
                {
                    jtr[a] += jacobian[i][a] * residuals[i];
                    for (int b = 0; b < n; ++b)
                        jtj[a][b] += jacobian[i][a] * jacobian[i][b];
                }

            bool improved = false;
            for (int attempt = 0; attempt < 12 && !improved; ++attempt)
            {
                double system[kMaxUnknowns][kMaxUnknowns + 1];
                for (int a = 0; a < n; ++a)
                {
                    for (int b = 0; b < n; ++b)
                        system[a][b] = jtj[a][b] + (a == b ? lambda * (jtj[a][a] + 1e-12) : 0.0);
                    system[a][n] = -jtr[a];
                }
                Unknowns step;
                if (!solveLinear(system, n, step))
                {
                    lambda *= 10.0;
                    continue;
                }
                Unknowns candidate = x;
                for (int k = 0; k < n; ++k)
                    candidate.values[k] += step.values[k];
                double candidateResiduals[kFrequencyCount + kMaxUnknowns];
                const double candidateCost = evaluate(candidate, anchor, candidateResiduals);
                if (std::isfinite(candidateCost) && candidateCost < cost)
                {
                    const double gain = cost - candidateCost;
                    x = candidate;
                    cost = candidateCost;
                    std::copy(candidateResiduals, candidateResiduals + m, residuals);
                    lambda = std::max(lambda * 0.3, 1e-9);
                    improved = true;
                    if (gain < 1e-14 * (1.0 + cost))
                        return x;
                }
                else
                    lambda *= 10.0;
            }
            if (!improved)
                break;
        }
        return x;
    }

    // The largest deviation of the corrected design from the analog response, in dB.
    double worstErrorDb(const Unknowns& x) const
    {
        double worst = 0.0;
        const double* d = digitalMagnitudes(x);
        for (int i = 0; i < kFrequencyCount; ++i)
            worst = std::max(worst, std::fabs(20.0 * std::log10((d[i] + floor_) / (target_[i] + floor_))));
        return worst;
    }

private:
    static std::complex<double> analog(const double* num, const double* den, double w)
    {
        const std::complex<double> s(0.0, w);
        return (num[0] + s * (num[1] + s * num[2])) / (den[0] + s * (den[1] + s * den[2]));
    }

    int residualCount() const { return kFrequencyCount + unknownCount(); }

    CorrectionFactors factors(const Unknowns& x) const
    {
        CorrectionFactors f;
        f.naturalFrequency = std::exp(x.values[0]);
        f.damping = std::exp(x.values[class_ == nc::highpass ? 1 : 2]);
        if (class_ == nc::full)
            f.zero = std::exp(x.values[1]);
        else if (class_ != nc::highpass)
            f.zero = std::fabs(x.values[1]);
        return f;
    }

    const double* digitalMagnitudes(const Unknowns& x) const
    {
        AnalogBiquadParameters corrected = p_;
        applyCorrectionFactors(corrected, class_, factors(x));
        double analogDen[3], analogNum[3], digitalDen[3], digitalNum[3];
        rebuildCorrectedPrototype(corrected, class_, analogDen, analogNum);
        bilinearTransform(kSampleRate, analogDen, analogNum, digitalDen, digitalNum, 2);
        for (int i = 0; i < kFrequencyCount; ++i)
        {
            const std::complex<double> zi = zInverse_[i];
            const auto h = (digitalNum[0] + zi * (digitalNum[1] + zi * digitalNum[2])) /
                           (digitalDen[0] + zi * (digitalDen[1] + zi * digitalDen[2]));
            magnitudes_[i] = std::abs(h);
        }
        return magnitudes_;
    }

    double evaluate(const Unknowns& x, const Unknowns& anchor, double* residuals) const
    {
        const double* d = digitalMagnitudes(x);
        double cost = 0.0;
        for (int i = 0; i < kFrequencyCount; ++i)
        {
            residuals[i] = std::log(d[i] + floor_) - logTarget_[i];
            cost += residuals[i] * residuals[i];
        }
        constexpr double pull = 0.03;
        for (int k = 0; k < unknownCount(); ++k)
        {
            residuals[kFrequencyCount + k] = pull * (x.values[k] - anchor.values[k]);
            cost += residuals[kFrequencyCount + k] * residuals[kFrequencyCount + k];
        }
        return cost;
    }

    static bool solveLinear(double system[kMaxUnknowns][kMaxUnknowns + 1], int n, Unknowns& out)
    {
        for (int col = 0; col < n; ++col)
        {
            int pivot = col;
            for (int row = col + 1; row < n; ++row)
                if (std::fabs(system[row][col]) > std::fabs(system[pivot][col]))
                    pivot = row;
            if (!(std::fabs(system[pivot][col]) > 1e-300))
                return false;
            for (int c = 0; c <= n; ++c)
                std::swap(system[col][c], system[pivot][c]);
            for (int row = 0; row < n; ++row)
            {
                if (row == col)
                    continue;
                const double factor = system[row][col] / system[col][col];
                for (int c = col; c <= n; ++c)
                    system[row][c] -= factor * system[col][c];
            }
        }
        for (int k = 0; k < n; ++k)
            out.values[k] = system[k][n] / system[k][k];
        return std::isfinite(out.values[0]) && std::isfinite(out.values[1]) && std::isfinite(out.values[2]);
    }

    int class_;
    AnalogBiquadParameters p_;
    double identityZero_ = 0.0;
    double floor_ = 0.0;
    std::complex<double> zInverse_[kFrequencyCount];
    double target_[kFrequencyCount];
    double logTarget_[kFrequencyCount];
    mutable double magnitudes_[kFrequencyCount];
};

// One table set: the u axis and the other axes (outermost first, u excluded).
struct SetLayout
{
    const char* name;
    int numeratorClass;
    int tableCount;
    const double* u;
    int uCount;
    std::vector<std::pair<const double*, int>> others; // in storage order after u
    char otherAxes[3];                                 // which coordinate each other axis is: 'g', 'z', 'v'
};

struct SetResult
{
    std::vector<std::vector<double>> tables;
    double worstErrorDb = 0.0;
};

SetResult fitSet(const SetLayout& layout)
{
    int innerSize = 1;
    for (const auto& axis : layout.others)
        innerSize *= axis.second;
    const size_t size = static_cast<size_t>(layout.uCount) * static_cast<size_t>(innerSize);
    SetResult result;
    result.tables.assign(static_cast<size_t>(layout.tableCount), std::vector<double>(size, 1.0));

    const unsigned threadCount = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<double> worst(threadCount, 0.0);
    auto work = [&](unsigned thread)
    {
        for (int inner = static_cast<int>(thread); inner < innerSize; inner += static_cast<int>(threadCount))
        {
            GridPoint point;
            int rest = inner;
            for (int a = static_cast<int>(layout.others.size()) - 1; a >= 0; --a)
            {
                const auto& axis = layout.others[static_cast<size_t>(a)];
                const double value = axis.first[rest % axis.second];
                rest /= axis.second;
                switch (layout.otherAxes[a])
                {
                case 'g':
                    point.g = value;
                    break;
                case 'z':
                    point.z = value;
                    break;
                default:
                    point.v = value;
                    break;
                }
            }
            Unknowns previous;
            for (int i = 0; i < layout.uCount; ++i)
            {
                point.u = layout.u[i];
                const PointFit fit(layout.numeratorClass, point);
                const Unknowns start = i == 0 ? fit.identity() : previous;
                const Unknowns solution = fit.solve(start);
                previous = solution;
                const auto values = fit.tableValues(solution);
                const size_t index =
                    static_cast<size_t>(i) * static_cast<size_t>(innerSize) + static_cast<size_t>(inner);
                for (int t = 0; t < layout.tableCount; ++t)
                    result.tables[static_cast<size_t>(t)][index] = values[static_cast<size_t>(t)];
                // Points whose resonance lies above the Nyquist frequency fit
                // only its skirt; report the audible range.
                if (point.u <= 0.85)
                    worst[thread] = std::max(worst[thread], fit.worstErrorDb(solution));
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < threadCount; ++t)
        threads.emplace_back(work, t);
    for (auto& t : threads)
        t.join();
    result.worstErrorDb = *std::max_element(worst.begin(), worst.end());
    return result;
}

bool writeSet(std::FILE* out, const SetLayout& layout, const SetResult& result)
{
    const size_t size = result.tables[0].size();
    if (std::fprintf(out, "const double %s[%d][%zu] = {\n", layout.name, layout.tableCount, size) < 0)
        return false;
    for (const auto& table : result.tables)
    {
        std::fputs("{", out);
        for (size_t i = 0; i < table.size(); ++i)
        {
            if (!std::isfinite(table[i]))
                return false;
            std::fprintf(out, "%a,%s", table[i], i % 8 == 7 ? "\n" : "");
        }
        std::fputs("},\n", out);
    }
    return std::fputs("};\n\n", out) >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool verbose = argc == 3 && std::string(argv[2]) == "--verbose";
    if (argc != 2 && !verbose)
    {
        std::fprintf(stderr, "usage: %s <output.cpp> [--verbose]\n", argv[0]);
        return 2;
    }
    using Axis = std::pair<const double*, int>;
    const Axis g{rt::gZero.data(), int(rt::gZero.size())};
    const std::vector<SetLayout> layouts = {
        {"highpass", nc::highpass, 2, rt::uFine.data(), 51, {{rt::vHighpass.data(), 25}}, {'v'}},
        {"lowpass", nc::lowpass, 3, rt::uFine.data(), 51, {{rt::vLowpass.data(), 31}}, {'v'}},
        {"bandpass", nc::bandpass, 3, rt::uCoarse.data(), 26, {{rt::vCoarse.data(), 11}}, {'v'}},
        {"notch", nc::notch, 3, rt::uCoarse.data(), 26, {g, {rt::vCoarse.data(), 11}}, {'g', 'v'}},
        {"linearPlusConstant",
         nc::linearPlusConstant,
         3,
         rt::uCoarse.data(),
         26,
         {g, {rt::vCoarse.data(), 11}},
         {'g', 'v'}},
        {"quadraticPlusLinear",
         nc::quadraticPlusLinear,
         3,
         rt::uCoarse.data(),
         26,
         {g, {rt::vCoarse.data(), 11}},
         {'g', 'v'}},
        {"general",
         nc::full,
         3,
         rt::uCoarse.data(),
         26,
         {g, {rt::zGeneral.data(), 13}, {rt::vGeneral.data(), 13}},
         {'g', 'z', 'v'}},
    };

    const std::string path = argv[1];
    const std::string temporary = path + ".partial";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr)
    {
        std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
        return 1;
    }
    std::fputs("// Generated by response_table_generator; do not edit.\n"
               "#include \"dsp/tables/ResponseTables.h\"\n\nnamespace response_tables\n{\n\n",
               out);
    bool ok = true;
    for (const auto& layout : layouts)
    {
        const SetResult result = fitSet(layout);
        if (verbose)
            std::printf("%-20s worst fit error below u = 0.85: %.3f dB\n", layout.name, result.worstErrorDb);
        ok = ok && writeSet(out, layout, result);
    }
    std::fputs("} // namespace response_tables\n", out);
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::fprintf(stderr, "failed to write %s\n", path.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
