// The generator of the demo's music module: every instrument is synthesised
// here, the song is composed here, and both are written out as one
// FastTracker II extended module (version 0x0104).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every sample is stored at 8363 * 2^(k/12) Hz for a whole k, so that a
// relative note alone (finetune only for the tuning of integer periods) makes
// note names sound at their pitch.
struct Sample {
    std::string name;              // at most 22 characters
    std::vector<std::int16_t> pcm; // 16-bit signed, mono
    std::uint32_t loop_start;      // in samples; loop_length 0 = one-shot
    std::uint32_t loop_length;     // in samples, forward loop
    std::uint8_t volume;           // 0..64; the composition scales every note's volume by it
    std::int8_t finetune;          // 1/128 semitone
    std::uint8_t panning;          // 0 = left, 128 = centre, 255 = right
    std::int8_t relative_note;     // semitones added to the played note
};

struct EnvelopePoint {
    std::uint16_t tick;  // ticks from note start
    std::uint16_t value; // 0..64
};

struct Instrument {
    std::string name;                      // at most 22 characters
    Sample sample;                         // one sample for the whole keyboard
    std::vector<EnvelopePoint> volume_env; // 2..12 points, ticks ascending
    int sustain_point;                     // index into volume_env, -1 = none
    std::uint16_t fadeout;                 // volume lost per tick after key-off, 1/65536
};

// One cell of a pattern. note: 0 = none, 1..96 = C-0..B-7, 97 = key-off.
// instrument: 0 = none, else 1-based. volume: 0 = none, else 0x10..0x50 (set
// volume 0..64). effect and parameter: 0 and 0 = none; the only effect used is
// vibrato (k_fx_vibrato, parameter speed * 16 + depth), which changes no
// timing, so the song times the same in every player.
struct Cell {
    std::uint8_t note;
    std::uint8_t instrument;
    std::uint8_t volume;
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
};

constexpr std::uint8_t k_fx_vibrato = 0x4;

struct Pattern {
    int rows;                // 1..256
    std::vector<Cell> cells; // rows * g_channel_count, row-major
};

constexpr std::uint8_t k_key_off = 97;
constexpr int k_speed = 6;   // ticks per row
constexpr int k_tempo = 125; // BPM: a tick is 2.5/125 s = 20 ms, a row 0.12 s

extern int g_channel_count;                 // channels of the song, even, written by compose_song
extern std::vector<Instrument> g_instruments; // instrument i+1 of the module, written by synthesise_instruments
extern std::vector<Pattern> g_patterns;      // written by compose_song
extern std::vector<std::uint8_t> g_orders;   // pattern index per song position, written by compose_song

// Instrument numbers as the patterns name them (1-based, the module's order).
enum InstrumentId : std::uint8_t {
    k_ins_kick = 1,
    k_ins_snare,
    k_ins_clap,
    k_ins_closed_hat,
    k_ins_open_hat,
    k_ins_crash,
    k_ins_tom,
    k_ins_riser,
    k_ins_impact,
    k_ins_bass,
    k_ins_pad_left,
    k_ins_pad_right,
    k_ins_lead,
    k_ins_lead_echo,
    k_ins_arp,
    k_ins_arp_echo,
    k_ins_bell,
    k_instrument_count = k_ins_bell
};

// Sound building blocks (dsp.cpp). Everything is plain IEEE double
// arithmetic with no library transcendental, so the samples are the same bytes
// on every machine and at every optimisation level.
constexpr int k_sample_rate = 33452;          // 8363 * 4 Hz: relative note 24 plays it unchanged at C-4
double sine_turns(double turns);              // sin(2 pi turns)
double exp_approx(double x);                  // e^x, relative error below 1e-12 for |x| < 700
std::vector<double> sine_table(int length);   // sin(2 pi i / length) for i in [0, length)
double noise(std::uint32_t& state);           // white noise in [-1, 1); state must be non-zero
struct OnePole {                              // y += a (x - y): a lowpass; x - y is the matching highpass
    double a;
    double y;
};
double one_pole_step(OnePole& f, double x);   // returns the lowpass output
double one_pole_coefficient(double hz);       // a for a cutoff of hz at k_sample_rate
// A short room baked onto a one-shot: `v` grows by `tail_seconds` of reverb
// (four damped combs into two allpasses) mixed in at `wet` against the dry
// sound, which keeps its level.
void add_reverb(std::vector<double>& v, double tail_seconds, double wet);
// Scales to a peak of `peak` (0..1 of full scale), forces the first sample to
// zero (a note starts from silence) and converts to 16-bit.
std::vector<std::int16_t> to_pcm(const std::vector<double>& v, double peak);

// Fills g_instruments with k_instrument_count instruments, in InstrumentId order.
void synthesise_instruments();
// Fills g_channel_count, g_patterns and g_orders; reads the instruments'
// default volumes as their mix levels, so synthesise_instruments comes first.
void compose_song();
// Serialises the globals above into the bytes of an .xm file.
std::vector<std::uint8_t> encode_module();
// All three in order: the module's complete bytes.
std::vector<std::uint8_t> build_module();
