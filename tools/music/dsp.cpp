// Sound building blocks for the instrument synthesis: a sine and an
// exponential of our own (polynomials, so no libm rounding can change a
// sample between machines), a xorshift noise source and a one-pole filter.
#include "tools/music/make_module.h"

#include <cassert>
#include <cmath>

double sine_turns(double turns)
{
    double t = turns - std::floor(turns); // [0, 1)
    if (t >= 0.5) t -= 1.0;                // [-0.5, 0.5)
    if (t > 0.25) t = 0.5 - t;             // fold onto [-0.25, 0.25], where the series converges fast
    else if (t < -0.25) t = -0.5 - t;
    const double x = t * 6.283185307179586;
    const double x2 = x * x;
    // Taylor series to x^17: error below 1e-13 on [-pi/2, pi/2].
    double sum = 1.0 / 355687428096000.0;
    sum = sum * -x2 + 1.0 / 1307674368000.0;
    sum = sum * -x2 + 1.0 / 6227020800.0;
    sum = sum * -x2 + 1.0 / 39916800.0;
    sum = sum * -x2 + 1.0 / 362880.0;
    sum = sum * -x2 + 1.0 / 5040.0;
    sum = sum * -x2 + 1.0 / 120.0;
    sum = sum * -x2 + 1.0 / 6.0;
    sum = sum * -x2 + 1.0;
    return sum * x;
}

double exp_approx(double x)
{
    constexpr double ln2 = 0.6931471805599453;
    const double k = std::floor(x / ln2 + 0.5);
    const double r = x - k * ln2; // |r| <= ln2 / 2
    double sum = 1.0;
    for (int n = 14; n >= 1; --n)
        sum = 1.0 + sum * r / n;
    return std::ldexp(sum, static_cast<int>(k));
}

std::vector<double> sine_table(int length)
{
    std::vector<double> t(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        t[static_cast<std::size_t>(i)] = sine_turns(static_cast<double>(i) / length);
    return t;
}

double noise(std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
}

double one_pole_step(OnePole& f, double x)
{
    f.y += f.a * (x - f.y);
    return f.y;
}

double one_pole_coefficient(double hz)
{
    // a = 1 - e^(-2 pi fc / fs): the matched one-pole lowpass.
    return 1.0 - exp_approx(-6.283185307179586 * hz / k_sample_rate);
}

std::vector<std::int16_t> to_pcm(const std::vector<double>& v, double peak)
{
    assert(v.size() >= 2);
    double m = 0.0;
    for (double x : v)
        m = std::fmax(m, std::fabs(x));
    const double scale = m > 0.0 ? peak * 32767.0 / m : 0.0;
    std::vector<std::int16_t> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(v[i] * scale));
    out.front() = 0;
    return out;
}

void add_reverb(std::vector<double>& v, double tail_seconds, double wet)
{
    // Delays of a small bright room at k_sample_rate, mutually prime so that
    // the combs' echoes do not pile up on one another.
    static const int k_comb[4] = {1187, 1279, 1361, 1447};
    static const int k_allpass[2] = {421, 337};
    constexpr double k_feedback = 0.78;
    const std::size_t dry_length = v.size();
    v.resize(dry_length + static_cast<std::size_t>(tail_seconds * k_sample_rate), 0.0);
    std::vector<double> comb_lines[4];
    std::size_t comb_at[4] = {0, 0, 0, 0};
    OnePole damp[4];
    for (int k = 0; k < 4; ++k) {
        comb_lines[k].assign(static_cast<std::size_t>(k_comb[k]), 0.0);
        damp[k] = OnePole{one_pole_coefficient(4500.0), 0.0};
    }
    std::vector<double> allpass_lines[2];
    std::size_t allpass_at[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
        allpass_lines[k].assign(static_cast<std::size_t>(k_allpass[k]), 0.0);
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double x = n < dry_length ? v[n] : 0.0;
        double sum = 0.0;
        for (int k = 0; k < 4; ++k) {
            double& slot = comb_lines[k][comb_at[k]];
            const double out = slot;
            slot = x + k_feedback * one_pole_step(damp[k], out);
            comb_at[k] = (comb_at[k] + 1) % comb_lines[k].size();
            sum += out;
        }
        double y = 0.25 * sum;
        for (int k = 0; k < 2; ++k) {
            double& slot = allpass_lines[k][allpass_at[k]];
            const double delayed = slot;
            slot = y + 0.5 * delayed;
            y = delayed - 0.5 * slot;
            allpass_at[k] = (allpass_at[k] + 1) % allpass_lines[k].size();
        }
        v[n] = x + wet * y;
    }
}
