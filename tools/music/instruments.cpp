// The module's instruments, each synthesised from nothing: drums from swept
// sines, noise and metallic square clusters; pitched instruments additively,
// from partials that are whole multiples of a loop length, so that every loop
// holds a whole number of periods and plays without a seam.
#include "tools/music/make_module.h"

#include <cassert>
#include <cmath>

std::vector<Instrument> g_instruments;

namespace {

constexpr double k_rate = k_sample_rate;

// Pitched samples hold their tone at a period of 2^m samples, so their note
// sits 1.87 cents below equal temperament: finetune +2 (1.56 cents) puts it back.
constexpr std::int8_t k_pitched_finetune = 2;

// Every sample is stored at this fraction of full scale: the headroom that
// keeps the sum of 32 channels below -1 dBFS in the player's mix.
constexpr double k_master = 0.75;

int seconds_to_samples(double s) { return static_cast<int>(s * k_rate); }

// A linear fade over the last `n` samples, so a one-shot ends in silence.
void fade_tail(std::vector<double>& v, int n)
{
    const int len = static_cast<int>(v.size());
    for (int i = 0; i < n && i < len; ++i)
        v[static_cast<std::size_t>(len - 1 - i)] *= static_cast<double>(i) / n;
}

// A linear fade-in over the first `n` samples.
void fade_head(std::vector<double>& v, int n)
{
    for (int i = 0; i < n && i < static_cast<int>(v.size()); ++i)
        v[static_cast<std::size_t>(i)] *= static_cast<double>(i) / n;
}

// Soft saturation, odd and monotonic on [-1.5, 1.5]: x - 4x^3/27.
double saturate(double x)
{
    const double c = std::fmax(-1.5, std::fmin(1.5, x));
    return c - 4.0 * c * c * c / 27.0;
}

// The first rising zero crossing at or after `from`, within `span` samples:
// where the loop of a periodic tail starts. `span` is at least one period.
std::uint32_t rising_zero_crossing(const std::vector<double>& v, int from, int span)
{
    int best = from;
    double best_value = 1e30;
    for (int i = from; i < from + span; ++i) {
        const double a = v[static_cast<std::size_t>(i - 1)];
        const double b = v[static_cast<std::size_t>(i)];
        if (a < 0.0 && b >= 0.0 && b < best_value) {
            best = i;
            best_value = b;
        }
    }
    assert(best_value < 1e30);
    return static_cast<std::uint32_t>(best);
}

// Subtracts from every sample the mean of the one period centred on it (a
// shorter window at the ends): a saturated, asymmetric wave has a DC offset in
// every cycle, and a bass note stopped anywhere would leave it in the mix.
// Where the sound is periodic with a multiple of `period`, so is the result.
void remove_running_dc(std::vector<double>& v, int period)
{
    const int length = static_cast<int>(v.size());
    std::vector<double> prefix(static_cast<std::size_t>(length) + 1, 0.0);
    for (int n = 0; n < length; ++n)
        prefix[static_cast<std::size_t>(n) + 1] = prefix[static_cast<std::size_t>(n)] + v[static_cast<std::size_t>(n)];
    std::vector<double> out(v.size());
    for (int n = 0; n < length; ++n) {
        const int lo = n - period / 2 < 0 ? 0 : n - period / 2;
        const int hi = n + period / 2 > length ? length : n + period / 2;
        const double mean = (prefix[static_cast<std::size_t>(hi)] - prefix[static_cast<std::size_t>(lo)]) / (hi - lo);
        out[static_cast<std::size_t>(n)] = v[static_cast<std::size_t>(n)] - mean;
    }
    v = std::move(out);
}

// Subtracts a raised-cosine bump over [from, to) that holds the mean of that
// stretch, so that it sums to zero: a kick's first half-cycle or a pluck's
// attack would otherwise push the mix off centre each time it plays. The bump
// is zero, and flat, at both ends, and too slow to hear.
void remove_dc_bump(std::vector<double>& v, int from, int to)
{
    double sum = 0.0;
    for (int n = from; n < to; ++n)
        sum += v[static_cast<std::size_t>(n)];
    const double mean = sum / (to - from);
    for (int n = from; n < to; ++n)
        v[static_cast<std::size_t>(n)] -= mean * (1.0 - sine_turns(0.25 + static_cast<double>(n - from) / (to - from)));
}

Instrument drum(const char* name, std::vector<double> v, double peak, std::uint8_t volume, std::uint8_t pan)
{
    // A 61 ms window: below every drum's lowest tone.
    remove_running_dc(v, 2048);
    remove_dc_bump(v, 0, static_cast<int>(v.size()));
    fade_tail(v, 256); // the window's mean at the very end is not zero
    Instrument ins;
    ins.name = name;
    ins.sample = Sample{name, to_pcm(v, peak * k_master), 0, 0, volume, 0, pan, 24};
    ins.volume_env = {{0, 64}, {1, 64}};
    ins.sustain_point = -1;
    ins.fadeout = 0x400;
    return ins;
}

// A pitched instrument whose tone in `v` is at note `base_note` (0 = C-0) when
// played at k_sample_rate. loop_length 0 makes it a one-shot.
Instrument pitched(const char* name, const std::vector<double>& v, std::uint32_t loop_start,
                   std::uint32_t loop_length, int base_note, std::uint8_t volume, std::uint8_t pan,
                   std::vector<EnvelopePoint> env, int sustain, std::uint16_t fadeout)
{
    Instrument ins;
    ins.name = name;
    const int relative = 24 + 48 - base_note;
    ins.sample = Sample{name, to_pcm(v, 0.95 * k_master), loop_start, loop_length, volume, k_pitched_finetune, pan,
                        static_cast<std::int8_t>(relative)};
    ins.volume_env = std::move(env);
    ins.sustain_point = sustain;
    ins.fadeout = fadeout;
    return ins;
}

std::vector<double> make_kick()
{
    // A short body: its low tail is gone before the bass note under it speaks.
    std::vector<double> v(static_cast<std::size_t>(seconds_to_samples(0.3)));
    std::uint32_t seed = 0x1234567u;
    OnePole click{one_pole_coefficient(3000.0), 0.0};
    double phase = 0.0;
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double t = static_cast<double>(n) / k_rate;
        const double hz = 47.0 + 115.0 * exp_approx(-t / 0.035);
        const double body = sine_turns(phase) * exp_approx(-t / 0.11);
        phase += hz / k_rate;
        const double c = one_pole_step(click, noise(seed)) * exp_approx(-t / 0.003);
        v[n] = saturate(1.25 * body + 0.8 * c);
    }
    fade_tail(v, seconds_to_samples(0.05));
    return v;
}

// Snare and clap end in a short room, so the backbeat has air around it.
std::vector<double> make_snare()
{
    std::vector<double> v(static_cast<std::size_t>(seconds_to_samples(0.32)));
    std::uint32_t seed = 0x2468aceu;
    OnePole low{one_pole_coefficient(1400.0), 0.0};
    OnePole top{one_pole_coefficient(9000.0), 0.0};
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double t = static_cast<double>(n) / k_rate;
        const double tone = (sine_turns(182.0 * t) + 0.6 * sine_turns(331.0 * t)) * exp_approx(-t / 0.045);
        const double w = one_pole_step(top, noise(seed));
        const double hiss = (w - one_pole_step(low, w)) * exp_approx(-t / 0.11);
        v[n] = 0.55 * tone + 1.1 * hiss;
    }
    fade_tail(v, seconds_to_samples(0.04));
    add_reverb(v, 0.45, 0.35);
    fade_tail(v, seconds_to_samples(0.15));
    return v;
}

std::vector<double> make_clap()
{
    std::vector<double> v(static_cast<std::size_t>(seconds_to_samples(0.38)));
    std::uint32_t seed = 0x13579bdu;
    OnePole low{one_pole_coefficient(850.0), 0.0};
    OnePole top{one_pole_coefficient(3200.0), 0.0};
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double t = static_cast<double>(n) / k_rate;
        double env = 0.0;
        for (int b = 0; b < 3; ++b) {
            const double tb = t - 0.011 * b;
            if (tb >= 0.0 && tb < 0.011) env = std::fmax(env, exp_approx(-tb / 0.0035));
        }
        if (t >= 0.033) env = std::fmax(env, 0.9 * exp_approx(-(t - 0.033) / 0.085));
        const double w = one_pole_step(top, noise(seed));
        v[n] = (w - one_pole_step(low, w)) * env;
    }
    fade_head(v, 8);
    fade_tail(v, seconds_to_samples(0.04));
    add_reverb(v, 0.5, 0.4);
    fade_tail(v, seconds_to_samples(0.15));
    return v;
}

// Six detuned square waves, the cluster that makes cymbals sound metallic,
// high-passed together with noise.
std::vector<double> make_metal(double seconds, double decay, double highpass_hz, double noise_mix, std::uint32_t seed)
{
    static const double k_partials[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    std::vector<double> v(static_cast<std::size_t>(seconds_to_samples(seconds)));
    OnePole low1{one_pole_coefficient(highpass_hz), 0.0};
    OnePole low2{one_pole_coefficient(highpass_hz), 0.0};
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double t = static_cast<double>(n) / k_rate;
        double m = 0.0;
        for (double hz : k_partials)
            m += sine_turns(hz * 1.45 * t) >= 0.0 ? 1.0 : -1.0;
        const double x = m / 6.0 + noise_mix * noise(seed);
        const double h1 = x - one_pole_step(low1, x);
        const double h2 = h1 - one_pole_step(low2, h1);
        v[n] = h2 * exp_approx(-t / decay);
    }
    fade_head(v, 16);
    fade_tail(v, seconds_to_samples(std::fmin(0.03, seconds / 4)));
    return v;
}

std::vector<double> make_tom()
{
    std::vector<double> v(static_cast<std::size_t>(seconds_to_samples(0.5)));
    std::uint32_t seed = 0x5eed5u;
    OnePole soft{one_pole_coefficient(2500.0), 0.0};
    double phase = 0.0;
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double t = static_cast<double>(n) / k_rate;
        const double hz = 130.0 + 90.0 * exp_approx(-t / 0.04);
        v[n] = sine_turns(phase) * exp_approx(-t / 0.17) + 0.25 * one_pole_step(soft, noise(seed)) * exp_approx(-t / 0.01);
        phase += hz / k_rate;
    }
    fade_head(v, 8);
    fade_tail(v, seconds_to_samples(0.05));
    return v;
}

// Noise through a lowpass that opens from 250 Hz to 9 kHz over four bars,
// swelling in level: the sweep into a section.
std::vector<double> make_riser()
{
    std::vector<double> v(static_cast<std::size_t>(seconds_to_samples(4.0 * 16 * 0.12)));
    std::uint32_t seed = 0xabcdefu;
    OnePole a{0.0, 0.0};
    OnePole b{0.0, 0.0};
    const double len = static_cast<double>(v.size());
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double x = static_cast<double>(n) / len;
        const double cutoff = 250.0 * exp_approx(x * 3.58); // 250 Hz .. 9 kHz
        a.a = b.a = one_pole_coefficient(cutoff);
        const double s = one_pole_step(b, one_pole_step(a, noise(seed)));
        v[n] = s * (0.05 + 0.95 * x * x) / std::sqrt(cutoff / 250.0) * 4.0;
    }
    fade_head(v, 64);
    fade_tail(v, seconds_to_samples(0.02));
    return v;
}

// A falling sub boom under a noise burst: the hit that opens the drums.
std::vector<double> make_impact()
{
    std::vector<double> v(static_cast<std::size_t>(seconds_to_samples(2.6)));
    std::uint32_t seed = 0x77777u;
    OnePole lp{one_pole_coefficient(1800.0), 0.0};
    double phase = 0.0;
    for (std::size_t n = 0; n < v.size(); ++n) {
        const double t = static_cast<double>(n) / k_rate;
        const double hz = 36.0 + 40.0 * exp_approx(-t / 0.12);
        const double boom = sine_turns(phase) * exp_approx(-t / 0.8);
        phase += hz / k_rate;
        const double burst = one_pole_step(lp, noise(seed)) * (0.6 * exp_approx(-t / 0.05) + 0.15 * exp_approx(-t / 0.6));
        v[n] = saturate(1.2 * boom + burst);
    }
    fade_tail(v, seconds_to_samples(0.3));
    return v;
}

// A pitched tone from a sum of harmonics of a period of `period` samples,
// each harmonic's amplitude given by `amp(h, n)` for n before `freeze` and
// frozen at its value there afterwards, so that from `freeze` on the tone is
// exactly periodic. The result is `length` samples long.
template <class Amp>
std::vector<double> harmonic_tone(int period, int harmonics, int length, int freeze, Amp amp)
{
    const std::vector<double> table = sine_table(period);
    std::vector<double> v(static_cast<std::size_t>(length), 0.0);
    std::uint32_t seed = 0x9e3779b9u;
    for (int h = 1; h <= harmonics; ++h) {
        // Fixed random phases per harmonic: no peaky sum of aligned sines.
        const int offset = static_cast<int>((noise(seed) + 1.0) * 0.5 * period) % period;
        const double frozen = amp(h, freeze);
        for (int n = 0; n < length; ++n) {
            const double a = n < freeze ? amp(h, n) : frozen;
            v[static_cast<std::size_t>(n)] += a * table[static_cast<std::size_t>((h * n + offset) % period)];
        }
    }
    return v;
}

Instrument make_bass()
{
    constexpr int period = 512; // C-2 at k_sample_rate
    constexpr int freeze = 6000;
    // After the pluck the filter keeps breathing, one slow swell per loop
    // (32 periods, 0.49 s), so a held note does not freeze into one cycle.
    constexpr int loop_length = 32 * period;
    const double settled = 3.2 + 22.0 * exp_approx(-freeze / 1800.0);
    const auto amp = [settled](int h, int n) {
        const double swell = n < freeze ? 0.0 : 0.5 - 0.5 * sine_turns(0.25 + static_cast<double>(n - freeze) / loop_length);
        // in harmonics: a plucked filter closing, then opening a little and closing again
        const double cutoff = n < freeze ? 3.2 + 22.0 * exp_approx(-n / 1800.0) : settled + 2.2 * swell;
        const double r = h / cutoff;
        const double saw = (h % 2 == 1 ? 1.0 : 0.7) / h;
        return (h == 1 ? saw + 0.6 : saw) / (1.0 + r * r * r);
    };
    // Room for the loop to start a period after the freeze, where the
    // running mean reads only the periodic part, and for the mean's window
    // past the loop's end.
    const int length = freeze + 3 * period + loop_length;
    std::vector<double> v = harmonic_tone(period, 64, length, length, amp);
    for (double& x : v)
        x = saturate(x);
    remove_running_dc(v, period);
    fade_head(v, 64);
    const std::uint32_t loop = rising_zero_crossing(v, freeze + period, period);
    v.resize(loop + loop_length);
    return pitched("bass", v, loop, loop_length, 24, 50, 128, {{0, 64}, {3, 58}, {6, 0}}, 1, 0x800);
}

// Detuned saw voices, whole numbers of cycles per 65536 samples, so the
// chorus of all of them repeats exactly once per loop (1.96 s).
Instrument make_pad(const char* name, const int (&detune)[4], std::uint8_t pan, std::uint32_t seed_value)
{
    constexpr int loop_length = 65536;
    constexpr int base_bin = 512; // C-4
    constexpr int attack = 2048;
    const std::vector<double> table = sine_table(loop_length);
    const int length = attack + 256 + loop_length;
    std::vector<double> v(static_cast<std::size_t>(length), 0.0);
    std::uint32_t seed = seed_value;
    for (int d : detune) {
        for (int h = 1; h <= 34; ++h) {
            const double r = h / 5.0;
            const double a = 1.0 / (h * (1.0 + r * r));
            const long long bin = static_cast<long long>(h) * (base_bin + d);
            const long long offset = static_cast<long long>((noise(seed) + 1.0) * 0.5 * loop_length);
            for (int n = 0; n < length; ++n)
                v[static_cast<std::size_t>(n)] += a * table[static_cast<std::size_t>((bin * n + offset) % loop_length)];
        }
    }
    fade_head(v, attack);
    const std::uint32_t loop = rising_zero_crossing(v, attack, 256);
    v.resize(loop + loop_length);
    remove_dc_bump(v, 0, static_cast<int>(loop));
    return pitched(name, v, loop, loop_length, 48, 34, pan, {{0, 0}, {12, 40}, {40, 64}, {70, 0}}, 2, 0x200);
}

// Saw and square blended, bright at the attack. The vibrato is the player's
// (the patterns' vibrato effect), so its rate is the same at every pitch;
// the sample holds a steady pitch whose brightness rises and falls twice per
// 65536-sample loop (about once a second).
Instrument make_lead(const char* name, double brightness, std::uint8_t volume, std::uint8_t pan)
{
    constexpr int loop_length = 65536;
    constexpr int period = 64; // C-5
    constexpr int freeze = 8192;
    const int length = freeze + period + loop_length;
    std::vector<double> v(static_cast<std::size_t>(length), 0.0);
    for (int h = 1; h <= 16; ++h) {
        const double base = (h % 2 == 1 ? 1.0 : 0.45) / h;
        for (int n = 0; n < length; ++n) {
            const double sway = n < freeze ? 0.0 : 0.5 - 0.5 * sine_turns(0.25 + 2.0 * (n - freeze) / loop_length);
            const double cutoff = brightness * (1.0 + 1.5 * exp_approx(-std::fmin(n, freeze) / 2500.0) + 0.45 * sway);
            const double r = h / cutoff;
            v[static_cast<std::size_t>(n)] += base / (1.0 + r * r) * sine_turns(static_cast<double>(h) * n / period);
        }
    }
    fade_head(v, 96);
    const std::uint32_t loop = rising_zero_crossing(v, freeze, period);
    v.resize(loop + loop_length);
    remove_dc_bump(v, 0, static_cast<int>(loop));
    return pitched(name, v, loop, loop_length, 60, volume, pan, {{0, 64}, {8, 50}, {14, 0}}, 1, 0x600);
}

// A plucked square: brightness and level decay together, 0.55 s to silence.
Instrument make_pluck(const char* name, double brightness, std::uint8_t volume, std::uint8_t pan)
{
    constexpr int period = 64; // C-5
    const int length = seconds_to_samples(0.55);
    const auto amp = [brightness](int h, int n) {
        const double cutoff = 1.5 + brightness * exp_approx(-n / 2600.0);
        const double r = h / cutoff;
        return (h % 2 == 1 ? 1.0 : 0.3) / h / (1.0 + r * r) * exp_approx(-n / 5200.0);
    };
    std::vector<double> v = harmonic_tone(period, 16, length, length, amp);
    fade_head(v, 48);
    fade_tail(v, seconds_to_samples(0.05));
    add_reverb(v, 0.4, 0.3);
    fade_tail(v, seconds_to_samples(0.12));
    remove_dc_bump(v, 0, static_cast<int>(v.size()));
    return pitched(name, v, 0, 0, 60, volume, pan, {{0, 64}, {1, 64}}, -1, 0x400);
}

// Inharmonic partials of a struck bar, each dying at its own rate.
Instrument make_bell()
{
    struct Partial {
        double ratio, amp, decay;
    };
    static const Partial k_partials[] = {
        {1.0, 1.0, 1.5}, {2.0, 0.35, 0.9}, {2.76, 0.3, 0.55}, {4.07, 0.16, 0.3}, {5.4, 0.1, 0.18}, {0.5, 0.12, 1.2}};
    const int length = seconds_to_samples(2.2);
    std::vector<double> v(static_cast<std::size_t>(length), 0.0);
    for (const Partial& p : k_partials) {
        const double hz = p.ratio * k_rate / 64.0; // C-5 for ratio 1
        for (int n = 0; n < length; ++n) {
            const double t = n / k_rate;
            v[static_cast<std::size_t>(n)] += p.amp * sine_turns(hz * t) * exp_approx(-t / p.decay);
        }
    }
    fade_head(v, 24);
    fade_tail(v, seconds_to_samples(0.1));
    add_reverb(v, 0.9, 0.3);
    fade_tail(v, seconds_to_samples(0.25));
    remove_dc_bump(v, 0, static_cast<int>(v.size()));
    return pitched("bell", v, 0, 0, 60, 64, 150, {{0, 64}, {1, 64}}, -1, 0x300);
}

} // namespace

void synthesise_instruments()
{
    // Drums that carry the groove (snare, clap, hats) are stored louder than
    // the master headroom: they are short, and their peaks seldom meet.
    g_instruments.clear();
    g_instruments.push_back(drum("kick", make_kick(), 0.97, 60, 128));
    g_instruments.push_back(drum("snare", make_snare(), 1.3, 64, 112));
    g_instruments.push_back(drum("clap", make_clap(), 1.3, 64, 148));
    g_instruments.push_back(drum("closed hat", make_metal(0.14, 0.03, 6500.0, 0.5, 0x1111u), 1.3, 64, 200));
    g_instruments.push_back(drum("open hat", make_metal(0.6, 0.16, 6000.0, 0.6, 0x2222u), 1.2, 44, 60));
    g_instruments.push_back(drum("crash", make_metal(2.4, 0.7, 4000.0, 1.2, 0x3333u), 1.1, 44, 84));
    g_instruments.push_back(drum("tom", make_tom(), 0.95, 50, 96));
    g_instruments.push_back(drum("riser", make_riser(), 0.9, 30, 128));
    g_instruments.push_back(drum("impact", make_impact(), 0.97, 58, 128));
    g_instruments.push_back(make_bass());
    static const int k_left_detune[4] = {-3, -1, 0, 2};
    static const int k_right_detune[4] = {-2, 0, 1, 3};
    g_instruments.push_back(make_pad("pad left", k_left_detune, 24, 0x51u));
    g_instruments.push_back(make_pad("pad right", k_right_detune, 232, 0x73u));
    g_instruments.push_back(make_lead("lead", 7.0, 40, 104));
    g_instruments.push_back(make_lead("lead echo", 3.5, 28, 208));
    g_instruments.push_back(make_pluck("arp", 9.0, 56, 56));
    g_instruments.push_back(make_pluck("arp echo", 5.0, 44, 204));
    g_instruments.push_back(make_bell());
    assert(g_instruments.size() == k_instrument_count);
}
