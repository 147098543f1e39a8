/*
 * Computes real FFTs of power-of-two sizes in double precision. rdft treats the n real samples as
 * n/2 interleaved complex points: bitrv2 reorders them, cft1st, cftmdl and a last radix-4 or
 * radix-2 pass combine them, and rftfsub turns the complex result into the real spectrum. The
 * inverse runs the matching steps in reverse order. OouraFFT::init builds the bit-reversal offsets
 * and the twiddle (makewt) and cosine (makect) tables once per size, and fft and ifft depend on
 * them; AudioFFT only forwards to this back end.
 */
#include "dsp/AudioFFT.h"

#include <cmath>

// Ooura's general-purpose FFT package, radix-4 variant: the real DFT `rdft`
// with its table builders. Arrays follow his conventions: `a` holds the data
// in place, `ip` is the bit-reversal work area (ip[0], ip[1] hold the table
// sizes) and `w` the twiddle and cosine tables.
namespace
{

// Reorders the n/2 complex pairs of a into bit-reversed order, first building in ip the offsets it
// needs. For n = 2048 the loop stops at m = 16, l = 128, with offsets such as ip[1] = 1024, ip[2]
// = 512 and ip[3] = 1536. Here m·8 equals l, so the first branch runs; n = 1024 ends at m = 16, l
// = 64 and takes the second branch.
void bitrv2 (int n, int* ip, double* a)
{
    // Swaps whole complex values: the real part at the even index, the imaginary part at the next.
    const auto swapPair = [a] (int j1, int k1)
    {
        const double xr = a[j1], xi = a[j1 + 1];
        a[j1] = a[k1];
        a[j1 + 1] = a[k1 + 1];
        a[k1] = xr;
        a[k1 + 1] = xi;
    };

    ip[0] = 0;
    int l = n;
    int m = 1;
    while ((m << 3) < l)
    {
        l >>= 1;
        for (int j = 0; j < m; j++)
            ip[m + j] = ip[j] + l;
        m <<= 1;
    }

    const int m2 = 2 * m;
    if ((m << 3) == l)
    {
        for (int k = 0; k < m; k++)
        {
            for (int j = 0; j < k; j++)
            {
                int j1 = 2 * j + ip[k];
                int k1 = 2 * k + ip[j];
                swapPair (j1, k1);
                j1 += m2;
                k1 += 2 * m2;
                swapPair (j1, k1);
                j1 += m2;
                k1 -= m2;
                swapPair (j1, k1);
                j1 += m2;
                k1 += 2 * m2;
                swapPair (j1, k1);
            }
            // For j = k the first and last swaps would be no-ops, and the middle two would cancel,
            // so the one swap needed on that diagonal is done here once.
            const int j1 = 2 * k + m2 + ip[k];
            swapPair (j1, j1 + m2);
        }
    }
    else
    {
        for (int k = 1; k < m; k++)
        {
            for (int j = 0; j < k; j++)
            {
                int j1 = 2 * j + ip[k];
                int k1 = 2 * k + ip[j];
                swapPair (j1, k1);
                j1 += m2;
                k1 += m2;
                swapPair (j1, k1);
            }
        }
    }
}

// Fills w[0..nw) with cosine/sine pairs whose angle grows by delta = (π/4)/nwh per pair index, so
// the table spans a quarter circle. bitrv2 then puts the pairs in bit-reversed order, which the
// stages read in sequence. ip[0] records nw for rdft; ip[1] is overwritten by makect.
void makewt (int nw, int* ip, double* w)
{
    ip[0] = nw;
    ip[1] = 1;
    if (nw > 2)
    {
        const int nwh = nw >> 1;
        const double delta = std::atan (1.0) / nwh;
        w[0] = 1;
        w[1] = 0;
        // The angle delta·nwh is π/4, where cosine and sine are equal, so one value fills both
        // slots.
        w[nwh] = std::cos (delta * nwh);
        w[nwh + 1] = w[nwh];
        if (nwh > 2)
        {
            for (int j = 2; j < nwh; j += 2)
            {
                const double x = std::cos (delta * j);
                const double y = std::sin (delta * j);
                w[j] = x;
                w[j + 1] = y;
                // The mirror entry at nw - j has angle π/2 - delta·j, whose cosine and sine are
                // this angle's sine and cosine, so each pair of trig calls fills two pairs.
                w[nw - j] = y;
                w[nw - j + 1] = x;
            }
            bitrv2 (nw, ip + 2, w);
        }
    }
}

// Stores halved cosines, c[j] = 0.5·cos(delta·j) for 0 < j < nc with delta = (π/4)/nch. The upper
// half is written as the halved sine of the mirror angle, which is the same value. c[0] holds the
// unhalved cos(π/4), and ip[1] = nc gives rdft the table's length.
void makect (int nc, int* ip, double* c)
{
    ip[1] = nc;
    if (nc > 1)
    {
        const int nch = nc >> 1;
        const double delta = std::atan (1.0) / nch;
        c[0] = std::cos (delta * nch);
        c[nch] = 0.5 * c[0];
        for (int j = 1; j < nch; j++)
        {
            c[j] = 0.5 * std::cos (delta * j);
            c[nc - j] = 0.5 * std::sin (delta * j);
        }
    }
}

// First radix-4 stage, with the trivial twiddles of the first two groups.
void cft1st (int n, double* a, const double* w)
{
    // The first group's twiddles are all 1, so it is a plain radix-4 butterfly over the complex
    // points at doubles 0, 2, 4 and 6.
    double x0r = a[0] + a[2], x0i = a[1] + a[3];
    double x1r = a[0] - a[2], x1i = a[1] - a[3];
    double x2r = a[4] + a[6], x2i = a[5] + a[7];
    double x3r = a[4] - a[6], x3i = a[5] - a[7];
    a[0] = x0r + x2r;
    a[1] = x0i + x2i;
    a[4] = x0r - x2r;
    a[5] = x0i - x2i;
    a[2] = x1r - x3i;
    a[3] = x1i + x3r;
    a[6] = x1r + x3i;
    a[7] = x1i - x3r;

    // After bitrv2 reordered the table, w[2] holds cos(π/4) (makewt put it at w[nwh]), so this
    // group's twiddle is a 45-degree rotation made with one multiply.
    double wk1r = w[2];
    x0r = a[8] + a[10];
    x0i = a[9] + a[11];
    x1r = a[8] - a[10];
    x1i = a[9] - a[11];
    x2r = a[12] + a[14];
    x2i = a[13] + a[15];
    x3r = a[12] - a[14];
    x3i = a[13] - a[15];
    a[8] = x0r + x2r;
    a[9] = x0i + x2i;
    a[12] = x2i - x0i;
    a[13] = x0r - x2r;
    x0r = x1r - x3i;
    x0i = x1i + x3r;
    a[10] = wk1r * (x0r - x0i);
    a[11] = wk1r * (x0r + x0i);
    x0r = x3i + x1r;
    x0i = x3r - x1i;
    a[14] = wk1r * (x0i - x0r);
    a[15] = wk1r * (x0i + x0r);

    int k1 = 0;
    for (int j = 16; j < n; j += 16)
    {
        k1 += 2;
        const int k2 = 2 * k1;
        const double wk2r = w[k1], wk2i = w[k1 + 1];
        wk1r = w[k2];
        double wk1i = w[k2 + 1];
        // Triple-angle identities from wk1 (angle θ) and wk2 (angle 2θ): cos3θ = cosθ −
        // 2·sin2θ·sinθ and sin3θ = 2·sin2θ·cosθ − sinθ.
        double wk3r = wk1r - 2 * wk2i * wk1i;
        double wk3i = 2 * wk2i * wk1r - wk1i;

        x0r = a[j] + a[j + 2];
        x0i = a[j + 1] + a[j + 3];
        x1r = a[j] - a[j + 2];
        x1i = a[j + 1] - a[j + 3];
        x2r = a[j + 4] + a[j + 6];
        x2i = a[j + 5] + a[j + 7];
        x3r = a[j + 4] - a[j + 6];
        x3i = a[j + 5] - a[j + 7];
        a[j] = x0r + x2r;
        a[j + 1] = x0i + x2i;
        x0r -= x2r;
        x0i -= x2i;
        a[j + 4] = wk2r * x0r - wk2i * x0i;
        a[j + 5] = wk2r * x0i + wk2i * x0r;
        x0r = x1r - x3i;
        x0i = x1i + x3r;
        a[j + 2] = wk1r * x0r - wk1i * x0i;
        a[j + 3] = wk1r * x0i + wk1i * x0r;
        x0r = x1r + x3i;
        x0i = x1i - x3r;
        a[j + 6] = wk3r * x0r - wk3i * x0i;
        a[j + 7] = wk3r * x0i + wk3i * x0r;

        // The second group of sixteen takes wk1 from the next table pair and uses wk2 turned by 90
        // degrees. That is why a[j + 12] uses (−wk2i, wk2r) and why wk3 is now built from wk2r.
        wk1r = w[k2 + 2];
        wk1i = w[k2 + 3];
        wk3r = wk1r - 2 * wk2r * wk1i;
        wk3i = 2 * wk2r * wk1r - wk1i;
        x0r = a[j + 8] + a[j + 10];
        x0i = a[j + 9] + a[j + 11];
        x1r = a[j + 8] - a[j + 10];
        x1i = a[j + 9] - a[j + 11];
        x2r = a[j + 12] + a[j + 14];
        x2i = a[j + 13] + a[j + 15];
        x3r = a[j + 12] - a[j + 14];
        x3i = a[j + 13] - a[j + 15];
        a[j + 8] = x0r + x2r;
        a[j + 9] = x0i + x2i;
        x0r -= x2r;
        x0i -= x2i;
        a[j + 12] = -wk2i * x0r - wk2r * x0i;
        a[j + 13] = -wk2i * x0i + wk2r * x0r;
        x0r = x1r - x3i;
        x0i = x1i + x3r;
        a[j + 10] = wk1r * x0r - wk1i * x0i;
        a[j + 11] = wk1r * x0i + wk1i * x0r;
        x0r = x1r + x3i;
        x0i = x1i - x3r;
        a[j + 14] = wk3r * x0r - wk3i * x0i;
        a[j + 15] = wk3r * x0i + wk3i * x0r;
    }
}

// One radix-4 butterfly group of span l, used by the middle stages.
inline void butterfly (double* a, int j, int l, double& x1r, double& x1i, double& x3r, double& x3i, double& x0r,
                       double& x0i, double& x2r, double& x2i)
{
    // x0 and x1 are the sum and difference of points j and j + l, x2 and x3 those of j + 2l and j
    // + 3l; every caller passes its locals in this same parameter order.
    const int j1 = j + l, j2 = j1 + l, j3 = j2 + l;
    x0r = a[j] + a[j1];
    x0i = a[j + 1] + a[j1 + 1];
    x1r = a[j] - a[j1];
    x1i = a[j + 1] - a[j1 + 1];
    x2r = a[j2] + a[j3];
    x2i = a[j2 + 1] + a[j3 + 1];
    x3r = a[j2] - a[j3];
    x3i = a[j2 + 1] - a[j3 + 1];
}

// The untwiddled radix-4 butterfly: reads the four points j, j+l, j+2l, j+3l
// and writes their transform back in place.
void radix4 (double* a, int j, int l)
{
    double x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i;
    butterfly (a, j, l, x1r, x1i, x3r, x3i, x0r, x0i, x2r, x2i);
    const int j1 = j + l, j2 = j1 + l, j3 = j2 + l;
    a[j] = x0r + x2r;
    a[j + 1] = x0i + x2i;
    a[j2] = x0r - x2r;
    a[j2 + 1] = x0i - x2i;
    a[j1] = x1r - x3i;
    a[j1 + 1] = x1i + x3r;
    a[j3] = x1r + x3i;
    a[j3 + 1] = x1i - x3r;
}

// A middle radix-4 stage of span l over groups of m = 4l doubles. The first group needs no
// twiddle, and the second uses the 45-degree factor from w[2]. After that, groups come in pairs 2m
// apart, reading wk2 from w[k1] and wk1 from w[k2] and w[k2 + 2] as cft1st does.
void cftmdl (int n, int l, double* a, const double* w)
{
    double x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i;
    const int m = l << 2;

    for (int j = 0; j < l; j += 2)
        radix4 (a, j, l);

    const double wk1r0 = w[2];
    for (int j = m; j < l + m; j += 2)
    {
        const int j1 = j + l, j2 = j1 + l, j3 = j2 + l;
        butterfly (a, j, l, x1r, x1i, x3r, x3i, x0r, x0i, x2r, x2i);
        a[j] = x0r + x2r;
        a[j + 1] = x0i + x2i;
        a[j2] = x2i - x0i;
        a[j2 + 1] = x0r - x2r;
        x0r = x1r - x3i;
        x0i = x1i + x3r;
        a[j1] = wk1r0 * (x0r - x0i);
        a[j1 + 1] = wk1r0 * (x0r + x0i);
        x0r = x3i + x1r;
        x0i = x3r - x1i;
        a[j3] = wk1r0 * (x0i - x0r);
        a[j3 + 1] = wk1r0 * (x0i + x0r);
    }

    int k1 = 0;
    const int m2 = 2 * m;
    for (int k = m2; k < n; k += m2)
    {
        k1 += 2;
        const int k2 = 2 * k1;
        const double wk2r = w[k1], wk2i = w[k1 + 1];
        double wk1r = w[k2], wk1i = w[k2 + 1];
        double wk3r = wk1r - 2 * wk2i * wk1i;
        double wk3i = 2 * wk2i * wk1r - wk1i;

        for (int j = k; j < l + k; j += 2)
        {
            const int j1 = j + l, j2 = j1 + l, j3 = j2 + l;
            butterfly (a, j, l, x1r, x1i, x3r, x3i, x0r, x0i, x2r, x2i);
            a[j] = x0r + x2r;
            a[j + 1] = x0i + x2i;
            x0r -= x2r;
            x0i -= x2i;
            a[j2] = wk2r * x0r - wk2i * x0i;
            a[j2 + 1] = wk2r * x0i + wk2i * x0r;
            x0r = x1r - x3i;
            x0i = x1i + x3r;
            a[j1] = wk1r * x0r - wk1i * x0i;
            a[j1 + 1] = wk1r * x0i + wk1i * x0r;
            x0r = x1r + x3i;
            x0i = x1i - x3r;
            a[j3] = wk3r * x0r - wk3i * x0i;
            a[j3 + 1] = wk3r * x0i + wk3i * x0r;
        }

        wk1r = w[k2 + 2];
        wk1i = w[k2 + 3];
        wk3r = wk1r - 2 * wk2r * wk1i;
        wk3i = 2 * wk2r * wk1r - wk1i;

        for (int j = k + m; j < l + (k + m); j += 2)
        {
            const int j1 = j + l, j2 = j1 + l, j3 = j2 + l;
            butterfly (a, j, l, x1r, x1i, x3r, x3i, x0r, x0i, x2r, x2i);
            a[j] = x0r + x2r;
            a[j + 1] = x0i + x2i;
            x0r -= x2r;
            x0i -= x2i;
            a[j2] = -wk2i * x0r - wk2r * x0i;
            a[j2 + 1] = -wk2i * x0i + wk2r * x0r;
            x0r = x1r - x3i;
            x0i = x1i + x3r;
            a[j1] = wk1r * x0r - wk1i * x0i;
            a[j1 + 1] = wk1r * x0i + wk1i * x0r;
            x0r = x1r + x3i;
            x0i = x1i - x3r;
            a[j3] = wk3r * x0r - wk3i * x0i;
            a[j3 + 1] = wk3r * x0i + wk3i * x0r;
        }
    }
}

// The complex transform's stages up to the last, shared by both directions.
int cftStages (int n, double* a, const double* w)
{
    // For n = 2048, cft1st leaves l = 8, cftmdl runs with l = 8, 32 and 128, and 512 is returned
    // because 4·512 is not below n. For n ≤ 8 no stage runs and 2 is returned.
    int l = 2;
    if (n > 8)
    {
        cft1st (n, a, w);
        l = 8;
        while ((l << 2) < n)
        {
            cftmdl (n, l, a, w);
            l <<= 2;
        }
    }
    return l;
}

void cftfsub (int n, double* a, const double* w)
{
    const int l = cftStages (n, a, w);
    double x0r, x0i;

    // For n = 2048, l = 512 and 4l = n, so the last stage is radix-4. For n = 1024, l is also 512,
    // and a radix-2 pass combines points j and j + 512.
    if ((l << 2) == n)
    {
        for (int j = 0; j < l; j += 2)
            radix4 (a, j, l);
    }
    else
    {
        for (int j = 0; j < l; j += 2)
        {
            const int j1 = j + l;
            x0r = a[j] - a[j1];
            x0i = a[j + 1] - a[j1 + 1];
            a[j] += a[j1];
            a[j + 1] += a[j1 + 1];
            a[j1] = x0r;
            a[j1 + 1] = x0i;
        }
    }
}

void cftbsub (int n, double* a, const double* w)
{
    const int l = cftStages (n, a, w);
    double x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i;

    // The same two final passes as cftfsub, with the signs of the imaginary parts flipped, as
    // rdft's inverse path needs after rftbsub.
    if ((l << 2) == n)
    {
        for (int j = 0; j < l; j += 2)
        {
            const int j1 = j + l, j2 = j1 + l, j3 = j2 + l;
            x0r = a[j] + a[j1];
            x0i = -a[j + 1] - a[j1 + 1];
            x1r = a[j] - a[j1];
            x1i = -a[j + 1] + a[j1 + 1];
            x2r = a[j2] + a[j3];
            x2i = a[j2 + 1] + a[j3 + 1];
            x3r = a[j2] - a[j3];
            x3i = a[j2 + 1] - a[j3 + 1];
            a[j] = x0r + x2r;
            a[j + 1] = x0i - x2i;
            a[j2] = x0r - x2r;
            a[j2 + 1] = x0i + x2i;
            a[j1] = x1r - x3i;
            a[j1 + 1] = x1i - x3r;
            a[j3] = x1r + x3i;
            a[j3 + 1] = x1i + x3r;
        }
    }
    else
    {
        for (int j = 0; j < l; j += 2)
        {
            const int j1 = j + l;
            x0r = a[j] - a[j1];
            x0i = -a[j + 1] + a[j1 + 1];
            a[j] += a[j1];
            a[j + 1] = -a[j + 1] - a[j1 + 1];
            a[j1] = x0r;
            a[j1 + 1] = x0i;
        }
    }
}

// Turns the complex transform into the real spectrum by combining each bin j/2 with its mirror n/2
// − j/2. delta = 2π/n and ks = 1 for every size, so kk = j/2: for n = 2048 the first pass pairs
// doubles 2 and 2046, bins 1 and 1023. wkr = 0.5 − c[nc − kk] and wki = c[kk] are half-scaled sine
// and cosine of 2π·kk/n.
void rftfsub (int n, double* a, int nc, const double* c)
{
    const int m = n >> 1;
    const int ks = 2 * nc / m;
    int kk = 0;
    for (int j = 2; j < m; j += 2)
    {
        const int k = n - j;
        kk += ks;
        const double wkr = 0.5 - c[nc - kk];
        const double wki = c[kk];
        const double xr = a[j] - a[k];
        const double xi = a[j + 1] + a[k + 1];
        const double yr = wkr * xr - wki * xi;
        const double yi = wkr * xi + wki * xr;
        a[j] -= yr;
        a[j + 1] -= yi;
        a[k] += yr;
        a[k + 1] -= yi;
    }
}

void rftbsub (int n, double* a, int nc, const double* c)
{
    // The loop writes negated imaginary parts, and a[1] and a[m + 1] (bin n/4's imaginary part,
    // which the loop never reaches) are negated to match.
    a[1] = -a[1];
    const int m = n >> 1;
    const int ks = 2 * nc / m;
    int kk = 0;
    for (int j = 2; j < m; j += 2)
    {
        const int k = n - j;
        kk += ks;
        const double wkr = 0.5 - c[nc - kk];
        const double wki = c[kk];
        const double xr = a[j] - a[k];
        const double xi = a[j + 1] + a[k + 1];
        const double yr = wkr * xr + wki * xi;
        const double yi = wkr * xi - wki * xr;
        a[j] -= yr;
        a[j + 1] = yi - a[j + 1];
        a[k] += yr;
        a[k + 1] = yi - a[k + 1];
    }
    a[m + 1] = -a[m + 1];
}

// Real DFT: isgn >= 0 forward (a[2k] = R[k], a[2k+1] = I[k] with a positive
// sine kernel, a[1] = R[n/2]); isgn < 0 the unscaled inverse of that layout.
void rdft (int n, int isgn, double* a, int* ip, double* w)
{
    // These are the table sizes makewt and makect stored, so init must have run; w + nw is where
    // makect's cosine table begins.
    const int nw = ip[0];
    const int nc = ip[1];

    if (isgn >= 0)
    {
        if (n > 4)
        {
            bitrv2 (n, ip + 2, a);
            cftfsub (n, a, w);
            rftfsub (n, a, nc, w + nw);
        }
        else if (n == 4)
        {
            cftfsub (n, a, w);
        }
        // After the complex pass, a[0] and a[1] hold the sums of the even and odd samples; their
        // sum is bin 0, and their difference, bin n/2, goes into a[1].
        const double xi = a[0] - a[1];
        a[0] += a[1];
        a[1] = xi;
    }
    else
    {
        // Undoes that packing: a[1] becomes half the difference of bin 0 and bin n/2, and a[0]
        // becomes half their sum.
        a[1] = 0.5 * (a[0] - a[1]);
        a[0] -= a[1];
        if (n > 4)
        {
            rftbsub (n, a, nc, w + nw);
            bitrv2 (n, ip + 2, a);
            cftbsub (n, a, w);
        }
        else if (n == 4)
        {
            cftfsub (n, a, w);
        }
    }
}

} // namespace

namespace audiofft
{

namespace detail
{
// A call with the current size returns at once, so repeated init allocates nothing. For n = 2048,
// ip gets 2 + 45 = 47 ints and w gets 1024 doubles: the first 512 hold makewt's twiddles (nw =
// 512) and the last 512 makect's cosines (nc = 512).
void OouraFFT::init (size_t newSize)
{
    if (newSize == size)
        return;

    ip.assign (2 + (size_t) std::sqrt ((double) newSize), 0);
    w.assign (newSize / 2, 0.0);
    buffer.assign (newSize, 0.0);
    size = newSize;

    const int quarter = (int) (newSize / 4);
    makewt (quarter, ip.data(), w.data());
    makect (quarter, ip.data(), w.data() + quarter);
}

void OouraFFT::fft (const float* data, float* re, float* im)
{
    // re and im must hold half + 1 values each. The forward kernel has a positive sine, so
    // negating the imaginary parts gives the usual e^(−iωt) spectrum. buffer[1] carries bin half's
    // real part, and bins 0 and half have no imaginary part for real input.
    const size_t half = size / 2;
    for (size_t n = 0; n < size; ++n)
        buffer[n] = (double) data[n];

    rdft ((int) size, +1, buffer.data(), ip.data(), w.data());

    for (size_t k = 0; k < half; ++k)
    {
        re[k] = (float) buffer[2 * k];
        im[k] = (float) -buffer[2 * k + 1];
    }
    re[half] = (float) buffer[1];
    im[0] = 0.0f;
    im[half] = 0.0f;
}

void OouraFFT::ifft (float* data, const float* re, const float* im)
{
    const size_t half = size / 2;
    for (size_t k = 0; k < half; ++k)
    {
        // Packs the spectrum back into rdft's layout, negating the imaginary parts again and
        // putting bin half's real part in buffer[1]; im[0] and im[half] are never read.
        buffer[2 * k] = (double) re[k];
        buffer[2 * k + 1] = (double) -im[k];
    }
    buffer[1] = (double) re[half];

    rdft ((int) size, -1, buffer.data(), ip.data(), w.data());

    // The inverse rdft is unscaled and leaves each sample n/2 times too large; multiplying by 2/n
    // gives ifft(fft(x)) == x.
    const double scale = 2.0 / (double) size;
    for (size_t n = 0; n < size; ++n)
        data[n] = (float) (buffer[n] * scale);
}
} // namespace detail

// The new back end has size 0 and empty tables; init must run before fft or ifft.
AudioFFT::AudioFFT()
    : implementation (std::make_unique<detail::OouraFFT>())
{
}

} // namespace audiofft
