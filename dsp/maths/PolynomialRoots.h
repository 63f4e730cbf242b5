#pragma once

#include "dsp/maths/Polynomial.h"

// Root finding for the polynomials of analog filter designs. Roots go into
// separate real and imaginary arrays; a real root has an imaginary part of
// exactly 0 and a complex pair takes two consecutive entries, the one with the
// positive imaginary part first. Nothing here allocates.

/** The degree() roots of a trimmed polynomial into real[0..degree-1] and
    imaginary[0..degree-1] (room for 7 each): closed forms up to degree 3, the
    eigenvalues of the companion matrix above. Returns false when the
    eigenvalue iteration did not converge; the roots it did not find are then
    left at 0. A constant polynomial has no roots and writes nothing. */
bool findPolynomialRoots(const Polynomial& polynomial, double* real, double* imaginary) noexcept;

/** x^2 + b x + c by the plain formula; the larger real root (or the root with
    the positive imaginary part) first. */
void solveQuadratic(double b, double c, double* real, double* imaginary) noexcept;

/** x^3 + a x^2 + b x + c: Newton's method from x = -30 for one real root
    (accepted when |p| <= 0.01 within 10 evaluations) and the quadratic of the
    deflated polynomial; the closed form when Newton does not settle. */
void solveCubic(double a, double b, double c, double* real, double* imaginary) noexcept;

/** x^3 + a x^2 + b x + c by the trigonometric / Cardano closed form. */
void solveCubicClosedForm(double a, double b, double c, double* real, double* imaginary) noexcept;

/** Eigenvalues of a general real n x n matrix stored column by column with
    leading dimension nm (overwritten), by balancing, reduction to upper
    Hessenberg form with stabilised elementary similarity transformations and
    the Francis double-shift QR iteration (the EISPACK path RG = BALANC,
    ELMHES, HQR, eigenvalues only). Eigenvalue k is stored in entry k, the
    position where it deflated. integerWork and doubleWork hold n entries.
    errorCode: 0 on success, 10 n when n > nm, else the 1-based index of the
    eigenvalue that did not converge within 30 n iterations (the entries above
    it are found; the others are not written); n, with nothing written, when
    the matrix holds an infinite or NaN entry. */
void realMatrixEigenvalues(int nm, int n, double* matrix, double* real, double* imaginary, int* integerWork,
                           double* doubleWork, int& errorCode) noexcept;
