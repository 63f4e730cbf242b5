#pragma once

/** In-place single-precision real FFT of a power-of-two length n, in the
    packed layout of the split-radix real DFT packages:

      X[0] = R[0], X[1] = R[n/2], X[2k] = R[k], X[2k+1] = I[k] (0 < k < n/2)
      R[k] = sum x[j] cos(2 pi j k / n), I[k] = sum x[j] sin(2 pi j k / n)

    The sine enters with a plus sign, so the packed spectrum is the complex
    conjugate of the usual DFT; products of two packed spectra still transform
    back to circular convolutions. The inverse, unscaled, returns n/2 times
    the signal; FFTransform::inverse applies the 2/n.

    The real transform runs as a complex FFT of the n/2 points (x[2m], x[2m+1])
    followed by the split into the real spectrum. The complex FFT is a radix-4
    decimation in time after a bit-reversal permutation, with a last radix-2
    pass when log2(n/2) is odd. The staged form cuts the same work into
    stageCount(n) calls: stage 0 permutes and runs the first pass, every later
    stage runs one pass, and the last forward stage also splits, so only it
    leaves a finished spectrum. It lets a long transform be spread over many
    audio blocks.

    Work area: entry 0 the size the twiddles were built for, entry 1 the size
    of the split table, then the bit-reversal table of half the bits of n/2.
    Table: n/4 floats of twiddles (cos, sin of 2 pi k / (n/2) for the first
    quarter turn), then n/4 floats of the split table (0.5 cos of pi k / (n/2),
    whose mirrored entries give the sine). */

/** Entries of the work area for a transform of n points. */
int fftWorkAreaSize(int n) noexcept;

/** Stages of the staged transform of n >= 16 points: 1 + the smallest s >= 1
    with 8 * 4^s >= n. */
int fftStageCount(int n) noexcept;

/** The whole transform: direction >= 0 forward, < 0 inverse without scaling.
    Builds the tables when the work area says they were built for a smaller
    size; data holds n floats. */
void realFFT(int n, int direction, float* data, int* workArea, float* table) noexcept;

/** One stage of the staged transform (n >= 16). Stages run in order
    0 .. fftStageCount(n) - 1 on the same data; together they equal realFFT. */
void realFFTStage(int n, int direction, float* data, int* workArea, float* table, int stage) noexcept;

/** One transform size with its tables, built and warmed up in the
    constructor, so the transform calls allocate and write nothing but the
    data. One object serves any number of buffers of its size, one call at a
    time per thread. */
class FFTransform
{
public:
    /** n: a power of two, at least 4. */
    explicit FFTransform(int n);
    ~FFTransform();

    FFTransform(const FFTransform&) = delete;
    FFTransform& operator=(const FFTransform&) = delete;

    int size() const noexcept { return n_; }
    int stageCount() const noexcept { return fftStageCount(n_); }
    float scale() const noexcept { return scale_; }

    void forward(float* data) noexcept;
    /** The inverse, scaled by 2/n. */
    void inverse(float* data) noexcept;
    void forwardStage(float* data, int stage) noexcept;
    /** Stage 0 first scales the n values by 2/n. */
    void inverseStage(float* data, int stage) noexcept;

    int* workArea() noexcept { return workArea_; }
    float* table() noexcept { return table_; }

private:
    int n_;
    int* workArea_;
    float scale_;
    float* table_;
};
