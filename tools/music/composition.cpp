// The song: thirty orders of 64 rows (7.68 s each at 125 BPM, speed 6), in
// A minor, one pattern per order. Parts are written on one song-long grid of
// absolute rows (order * 64 + row), so echoes and releases may cross pattern
// boundaries; the grid is cut into patterns at the end.
//
// Every melodic part owns two channels and alternates between them: a new
// note starts on the idle channel while the old one gets its key-off on the
// same row, so the old note's release envelope fades out under the new note
// instead of being cut, and no note start or end clicks.
#include "tools/music/make_module.h"

#include <cassert>
#include <cmath>

int g_channel_count = 0;
std::vector<Pattern> g_patterns;
std::vector<std::uint8_t> g_orders;

namespace {

constexpr int k_rows = 64;
constexpr int k_orders = 30;
constexpr int k_bar = 16; // rows per 4/4 bar: one row is a sixteenth note
constexpr int k_channels = 32;

std::vector<Cell> s_grid; // k_orders * k_rows rows of k_channels cells

// A note name such as "A-4" or "G#5" as a semitone index, C-0 = 0.
constexpr int nt(const char* name)
{
    constexpr int k_steps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    const int step = k_steps[name[0] - 'A'];
    return step + (name[1] == '#' ? 1 : 0) + 12 * (name[2] - '0');
}

// A group of channels that one part rotates through. mono parts key off the
// note they leave.
struct Voice {
    int first;
    int count;
    bool mono;
    int next;     // channel offset that the next note takes
    int sounding; // channel offset of the note still held, -1 = none
};

Voice s_kick{0, 2, false, 0, -1};
Voice s_snare{2, 2, false, 0, -1};
Voice s_hat{4, 2, false, 0, -1};
Voice s_open_hat{6, 1, false, 0, -1};
Voice s_crash{7, 1, false, 0, -1};
Voice s_tom{8, 2, false, 0, -1};
Voice s_riser{10, 1, false, 0, -1};
Voice s_impact{11, 1, false, 0, -1};
constexpr int k_first_pitched = 12; // channels below hold the drums, played at their own pitch
Voice s_bass{k_first_pitched, 2, true, 0, -1};
constexpr int k_pad_first = 14; // two banks of four voices, 14..17 and 18..21
Voice s_lead{22, 2, true, 0, -1};
Voice s_lead_echo{24, 2, true, 0, -1};
Voice s_arp{26, 2, true, 0, -1};
Voice s_arp_echo{28, 2, true, 0, -1};
Voice s_bell{30, 2, true, 0, -1};
int s_pad_bank = 0;       // bank of the chord that sounds
bool s_pad_held = false;

// Every call of compose_song starts from the same state.
void reset_voices()
{
    Voice* const all[] = {&s_kick, &s_snare, &s_hat, &s_open_hat, &s_crash, &s_tom, &s_riser, &s_impact,
                          &s_bass, &s_lead, &s_lead_echo, &s_arp, &s_arp_echo, &s_bell};
    for (Voice* v : all) {
        v->next = 0;
        v->sounding = -1;
    }
    s_pad_bank = 0;
    s_pad_held = false;
}

Cell& cell(int row, int channel)
{
    assert(row >= 0 && row < k_orders * k_rows && channel >= 0 && channel < k_channels);
    return s_grid[static_cast<std::size_t>(row * k_channels + channel)];
}

// The song's dynamics: a level per order, in dB, that scales every note's
// volume in that order. The quiet opening and breakdown against the full
// choruses and the finale give the song its range.
constexpr double k_order_db[k_orders] = {
    -8.0, -7.0, -3.0, -4.0, -1.0, -1.0, -0.5, 0.0,   // 0-7: intro, hit, build, groove, first peak
    -7.5, -6.5,                                       // 8-9: breakdown
    -2.5, -2.5, -2.0, -1.5,                           // 10-13: half-time
    -1.0, -1.0, -0.5, -0.5, 0.0, 0.0,                 // 14-19: main theme
    -6.0, -5.5,                                       // 20-21: second breakdown
    0.0, 0.0,                                         // 22-23: drive
    -1.0, -1.0, -0.5, -0.5,                           // 24-27: second theme
    0.0, 0.0,                                         // 28-29: finale and ending
};

double decibels(double db) { return exp_approx(db * 0.11512925464970229); } // 10^(db/20)

// The volume column of a note at absolute row `row`: its dynamics (`volume`,
// 0..64) times the instrument's mix level, its sample's default volume
// (0..64), times the order's level. The column replaces the default in the
// player, so the level is applied here.
std::uint8_t volume_byte(std::uint8_t ins, int volume, int row)
{
    assert(volume >= 0 && volume <= 64);
    assert(ins >= 1 && ins <= g_instruments.size());
    const int level = g_instruments[ins - 1u].sample.volume;
    const double scaled = volume * level / 64.0 * decibels(k_order_db[row / k_rows]);
    return static_cast<std::uint8_t>(0x10 + std::lround(scaled));
}

void key_off(int row, int channel)
{
    Cell& c = cell(row, channel);
    if (c.note == 0) c.note = k_key_off;
}

// The second theme's lift: from order 26 to the third bar of order 27 every
// pitched part plays a whole tone up, in B minor; the last bar of 27 falls
// back to A minor's dominant, so the finale lands at home.
constexpr int k_lift_from = 26 * k_rows, k_lift_to = 27 * k_rows + 3 * k_bar, k_lift = 2;
int key_of(int row) { return row >= k_lift_from && row < k_lift_to ? k_lift : 0; }

// Starts `note` (semitone index) on the voice's next channel at absolute row
// `row`, with `volume` 0..64. A mono voice releases the note it held.
void play(Voice& v, int row, int note, std::uint8_t ins, int volume)
{
    if (v.mono && v.sounding >= 0) key_off(row, v.first + v.sounding);
    const int channel = v.first + v.next;
    Cell& c = cell(row, channel);
    assert(c.note == 0 || c.note == k_key_off);
    if (v.first >= k_first_pitched) note += key_of(row);
    c = Cell{static_cast<std::uint8_t>(note + 1), ins, volume_byte(ins, volume, row)};
    v.sounding = v.next;
    v.next = (v.next + 1) % v.count;
}

// Releases the held note of a mono voice.
void stop(Voice& v, int row)
{
    if (v.sounding >= 0) key_off(row, v.first + v.sounding);
    v.sounding = -1;
}

// A note of a mono voice that ends `length` rows later unless another note
// takes over first.
void line(Voice& v, int row, int note, int length, std::uint8_t ins, int volume)
{
    play(v, row, note, ins, volume);
    const int end = row + length;
    if (end < k_orders * k_rows) key_off(end, v.first + v.sounding);
}

// The lead's vibrato, from the player: it sets in on the third row of a note
// and deepens on the fifth, on every row the note still holds. Speed 7 is
// about 4.4 Hz at six ticks a row; depth 2 and 3 are a few cents either way.
void vibrato(const Voice& v, int row, int length)
{
    const int channel = v.first + v.sounding;
    for (int r = row + 2; r < row + length && r < k_orders * k_rows; ++r) {
        Cell& c = cell(r, channel);
        if (c.note != 0 || c.effect != 0) break; // the channel took a new note or a release
        c.effect = k_fx_vibrato;
        c.parameter = r < row + 4 ? 0x72 : 0x73;
    }
}

void sung_line(Voice& v, int row, int note, int length, std::uint8_t ins, int volume)
{
    line(v, row, note, length, ins, volume);
    if (length > 2) vibrato(v, row, length);
}

// Drums are samples played at their own pitch.
constexpr int k_drum_note = nt("C-4");

void drum(Voice& v, int row, std::uint8_t ins, int volume) { play(v, row, k_drum_note, ins, volume); }

int at(int order, int row) { return order * k_rows + row; }

// Harmony.
struct Chord {
    int bass;   // root, octave 1 or 2
    int pad[4]; // voicing around middle C
};

constexpr Chord k_am{nt("A-1"), {nt("A-3"), nt("C-4"), nt("E-4"), nt("B-4")}};
constexpr Chord k_f{nt("F-1"), {nt("F-3"), nt("A-3"), nt("C-4"), nt("E-4")}};
constexpr Chord k_c{nt("C-2"), {nt("G-3"), nt("C-4"), nt("E-4"), nt("G-4")}};
constexpr Chord k_g{nt("G-1"), {nt("G-3"), nt("B-3"), nt("D-4"), nt("G-4")}};
constexpr Chord k_em{nt("E-1"), {nt("G-3"), nt("B-3"), nt("D-4"), nt("E-4")}};
constexpr Chord k_dm{nt("D-2"), {nt("F-3"), nt("A-3"), nt("C-4"), nt("D-4")}};
constexpr Chord k_e7{nt("E-1"), {nt("G#3"), nt("B-3"), nt("D-4"), nt("E-4")}};
constexpr Chord k_esus{nt("E-1"), {nt("A-3"), nt("B-3"), nt("E-4"), nt("A-4")}};
constexpr Chord k_am_final{nt("A-1"), {nt("A-3"), nt("C-4"), nt("E-4"), nt("A-4")}};

using Progression = const Chord* [4]; // one chord per bar of a pattern

const Progression k_main = {&k_am, &k_f, &k_c, &k_g};        // i VI III VII
const Progression k_intro = {&k_am, &k_em, &k_f, &k_dm};     // i v VI iv
const Progression k_dark = {&k_dm, &k_am, &k_f, &k_e7};      // iv i VI V
const Progression k_half = {&k_f, &k_g, &k_em, &k_am};       // VI VII v i
const Progression k_bridge = {&k_dm, &k_g, &k_c, &k_am};     // iv VII III i
const Progression k_bridge2 = {&k_dm, &k_g, &k_f, &k_e7};    // iv VII VI V, back to the theme
const Progression k_reharm = {&k_f, &k_em, &k_dm, &k_esus};  // the theme over a falling bass
const Progression k_reharm2 = {&k_f, &k_em, &k_dm, &k_e7};
const Progression k_drive = {&k_am, &k_g, &k_f, &k_e7};      // i VII VI V, falling to the dominant
const Progression k_final = {&k_am, &k_f, &k_g, &k_e7};      // the theme's chords, ending on V

// Pads: each chord takes the idle bank of four channels, the other bank is
// released on the same row, so consecutive chords cross-fade.
void pad_chord(int row, const Chord& c, int volume)
{
    const int next = 1 - s_pad_bank;
    for (int i = 0; i < 4; ++i) {
        if (s_pad_held) key_off(row, k_pad_first + 4 * s_pad_bank + i);
        Cell& cl = cell(row, k_pad_first + 4 * next + i);
        const std::uint8_t ins = i % 2 == 0 ? k_ins_pad_left : k_ins_pad_right;
        cl = Cell{static_cast<std::uint8_t>(c.pad[i] + key_of(row) + 1), ins, volume_byte(ins, volume, row)};
    }
    s_pad_bank = next;
    s_pad_held = true;
}

void pad_stop(int row)
{
    for (int i = 0; i < 4; ++i)
        key_off(row, k_pad_first + 4 * s_pad_bank + i);
    s_pad_held = false;
}

void pads(int order, const Progression& p, int volume)
{
    for (int bar = 0; bar < 4; ++bar)
        pad_chord(at(order, bar * k_bar), *p[bar], volume);
}

// Melodies: a row within the phrase, a note and a length in rows.
struct Note {
    int row;
    int note;
    int length;
};

// The first motif: a falling answer around E and C that ends open on A over
// G, so it always asks for the next bar. Four bars.
const std::vector<Note> k_motif = {
    {0, nt("E-5"), 6},  {6, nt("D-5"), 2},  {8, nt("C-5"), 4},  {12, nt("D-5"), 4},
    {16, nt("E-5"), 4}, {20, nt("G-5"), 4}, {24, nt("E-5"), 2}, {26, nt("D-5"), 2}, {28, nt("C-5"), 4},
    {32, nt("A-4"), 6}, {38, nt("C-5"), 2}, {40, nt("B-4"), 4}, {44, nt("G-4"), 4}, {48, nt("A-4"), 12},
};

// The main theme's second half: the motif's first bar climbs to A, then to
// C above, and comes to rest on E. Four bars; the motif is its first half.
const std::vector<Note> k_theme_answer = {
    {0, nt("E-5"), 4},  {4, nt("A-5"), 4},  {8, nt("G-5"), 2},  {10, nt("E-5"), 2}, {12, nt("D-5"), 4},
    {16, nt("E-5"), 4}, {20, nt("G-5"), 2}, {22, nt("A-5"), 2}, {24, nt("C-6"), 4}, {28, nt("B-5"), 4},
    {32, nt("A-5"), 6}, {38, nt("G-5"), 2}, {40, nt("E-5"), 4}, {44, nt("D-5"), 4}, {48, nt("E-5"), 14},
};

// The bridge of the main theme, over iv VII III i: a rising sequence, each
// bar a step higher, that settles on E.
const std::vector<Note> k_bridge_line = {
    {0, nt("F-5"), 6},  {6, nt("E-5"), 2},  {8, nt("D-5"), 4},  {12, nt("A-5"), 4},
    {16, nt("G-5"), 6}, {22, nt("F-5"), 2}, {24, nt("D-5"), 4}, {28, nt("B-4"), 4},
    {32, nt("C-5"), 4}, {36, nt("E-5"), 4}, {40, nt("G-5"), 4}, {44, nt("C-6"), 4},
    {48, nt("B-5"), 6}, {54, nt("A-5"), 2}, {56, nt("E-5"), 8},
};

// Its second half over iv VII VI V climbs an octave higher and hangs on the
// dominant's G sharp, so the theme that follows lands as a return.
const std::vector<Note> k_bridge_turn = {
    {0, nt("A-5"), 6},  {6, nt("G-5"), 2},  {8, nt("F-5"), 4},  {12, nt("D-5"), 4},
    {16, nt("B-5"), 6}, {22, nt("A-5"), 2}, {24, nt("G-5"), 4}, {28, nt("D-5"), 4},
    {32, nt("C-6"), 4}, {36, nt("A-5"), 4}, {40, nt("F-5"), 4}, {44, nt("A-5"), 4},
    {48, nt("G#5"), 8}, {56, nt("B-5"), 4}, {60, nt("E-6"), 4},
};

// The breakdown's line, slow and low over iv i VI V: down from A to C,
// then up again to the leading note.
const std::vector<Note> k_breakdown_line = {
    {0, nt("D-5"), 4},  {4, nt("F-5"), 4},  {8, nt("A-5"), 8},
    {16, nt("G-5"), 4}, {20, nt("E-5"), 4}, {24, nt("C-5"), 8},
    {32, nt("A-4"), 4}, {36, nt("C-5"), 4}, {40, nt("F-5"), 8},
    {48, nt("E-5"), 4}, {52, nt("D-5"), 4}, {56, nt("B-4"), 4}, {60, nt("G#4"), 4},
};

// The drive's riff: quarter notes falling through each chord of i VII VI V.
const std::vector<Note> k_drive_line = {
    {0, nt("A-5"), 4},  {4, nt("G-5"), 4},  {8, nt("E-5"), 4},  {12, nt("C-5"), 4},
    {16, nt("B-4"), 4}, {20, nt("D-5"), 4}, {24, nt("G-5"), 4}, {28, nt("B-5"), 4},
    {32, nt("C-6"), 4}, {36, nt("A-5"), 4}, {40, nt("F-5"), 4}, {44, nt("A-5"), 4},
    {48, nt("G#5"), 8}, {56, nt("B-5"), 8},
};

// The second theme: quick arpeggiated figures over iv i VI V, each bar's
// figure repeated with its top note moved, driving into the E major bar.
const std::vector<Note> k_theme_two = {
    {0, nt("D-5"), 2},  {2, nt("F-5"), 2},  {4, nt("A-5"), 3},  {7, nt("F-5"), 1},  {8, nt("D-5"), 2},
    {10, nt("F-5"), 2}, {12, nt("A-5"), 2}, {14, nt("G-5"), 2},
    {16, nt("E-5"), 2}, {18, nt("A-5"), 2}, {20, nt("C-6"), 3}, {23, nt("A-5"), 1}, {24, nt("E-5"), 2},
    {26, nt("A-5"), 2}, {28, nt("C-6"), 2}, {30, nt("B-5"), 2},
    {32, nt("A-5"), 2}, {34, nt("F-5"), 2}, {36, nt("C-5"), 3}, {39, nt("F-5"), 1}, {40, nt("A-5"), 2},
    {42, nt("C-6"), 2}, {44, nt("A-5"), 2}, {46, nt("F-5"), 2},
    {48, nt("G#5"), 4}, {52, nt("B-5"), 4}, {56, nt("E-5"), 4}, {60, nt("G#5"), 2}, {62, nt("B-5"), 2},
};

// Plays rows [from, to) of a phrase starting at absolute row `start`, every
// row stretched by `stretch` and every note moved by `transpose` semitones.
// The lead's voices sing with the player's vibrato on their longer notes.
void melody(Voice& v, int start, const std::vector<Note>& phrase, std::uint8_t ins, int volume, int transpose = 0,
            int stretch = 1, int from = 0, int to = 1 << 20)
{
    const bool sung = ins == k_ins_lead || ins == k_ins_lead_echo;
    for (const Note& n : phrase) {
        if (n.row < from || n.row >= to) continue;
        const int row = start + (n.row - from) * stretch;
        // Accents on the beats: a phrase breathes instead of droning at one level.
        const int accent = n.row % 4 == 0 ? 0 : -6;
        if (sung) sung_line(v, row, n.note + transpose, n.length * stretch, ins, volume + accent);
        else line(v, row, n.note + transpose, n.length * stretch, ins, volume + accent);
    }
}

// A melody with its dotted-eighth echo (3 rows later) on the echo voice,
// darker and panned to the other side.
void melody_with_echo(int start, const std::vector<Note>& phrase, int volume, int from = 0, int to = 1 << 20)
{
    melody(s_lead, start, phrase, k_ins_lead, volume, 0, 1, from, to);
    melody(s_lead_echo, start + 3, phrase, k_ins_lead_echo, volume - 8, 0, 1, from, to);
}

// Drums, one bar at absolute row r, from its row `first` on.
enum class Beat { four, four_open, half, drive };

// The hats open up through each four-bar phrase, so the band above 5 kHz
// moves with the phrases instead of standing at one level.
// Percent of each hat's volume, bar by bar: from -7 dB to full.
constexpr int k_hat_swell[4] = {45, 62, 80, 100};
int swelled(int volume, int percent) { return volume * percent / 100; }

void drums(int r, Beat beat, int volume, int first = 0)
{
    const int swell = k_hat_swell[r / k_bar % 4];
    for (int i = first; i < k_bar; ++i) {
        const int row = r + i;
        const bool quarter = i % 4 == 0;
        const bool offbeat = i % 4 == 2;
        if (beat == Beat::half) {
            if (i == 0 || i == 10) drum(s_kick, row, k_ins_kick, volume);
            if (i == 8) drum(s_snare, row, k_ins_snare, volume);
            if (i % 2 == 0) drum(s_hat, row, k_ins_closed_hat, quarter ? 46 : 36);
            if (i == 15) drum(s_hat, row, k_ins_closed_hat, 24);
            continue;
        }
        if (quarter) drum(s_kick, row, k_ins_kick, volume);
        if (i == 4 || i == 12) drum(s_snare, row, k_ins_clap, volume);
        if (beat == Beat::drive && offbeat) {
            drum(s_open_hat, row, k_ins_open_hat, swelled(60, swell));
            if (i == 14) drum(s_snare, row, k_ins_snare, 36);
        } else if (beat == Beat::four_open && offbeat) {
            drum(s_open_hat, row, k_ins_open_hat, swelled(44, swell));
        }
        if (!(beat != Beat::four && offbeat)) drum(s_hat, row, k_ins_closed_hat, swelled(i % 2 == 0 ? 52 : 32, swell));
    }
}

// A fill over the second half of the bar at r: kick on the beats, a snare
// roll swelling to the downbeat, toms falling through the last beat.
void fill(int r, bool toms)
{
    drum(s_kick, r, k_ins_kick, 60);
    drum(s_snare, r + 4, k_ins_clap, 58);
    drum(s_hat, r + 2, k_ins_closed_hat, 40);
    drum(s_hat, r + 6, k_ins_closed_hat, 40);
    for (int i = 8; i < k_bar; ++i) {
        if (toms && i >= 12) {
            static const int k_tom_notes[4] = {nt("E-4"), nt("C-4"), nt("A-3"), nt("F-3")};
            play(s_tom, r + i, k_tom_notes[i - 12], k_ins_tom, 52 + (i - 12) * 3);
        } else {
            drum(s_snare, r + i, k_ins_snare, 28 + (i - 8) * 4);
        }
    }
    drum(s_kick, r + 8, k_ins_kick, 58);
}

// A short fill: four sixteenths of snare into the next bar.
void short_fill(int r)
{
    for (int i = 12; i < k_bar; ++i)
        drum(s_snare, r + i, k_ins_snare, 34 + (i - 12) * 6);
}

// Bass lines, one bar at r, from its row `first` on.
enum class Bass { held, groove, half, roll };

void bass(int r, const Chord& c, Bass kind, int volume, int first = 0)
{
    const int root = c.bass;
    const auto b = [&](int row, int note, int length, int vol) {
        if (row >= first) line(s_bass, r + row, note, length, k_ins_bass, vol);
    };
    switch (kind) {
    case Bass::held:
        b(0, root, 15, volume);
        break;
    case Bass::groove: // syncopated, with octave leaps on the offbeats
        b(0, root, 2, volume);
        b(3, root, 1, volume - 10);
        b(6, root + 12, 2, volume - 4);
        b(8, root, 2, volume);
        b(11, root, 1, volume - 10);
        b(14, root + 12, 2, volume - 4);
        break;
    case Bass::half:
        b(0, root, 6, volume);
        b(7, root, 2, volume - 8);
        b(10, root + 7, 4, volume - 4);
        b(14, root + 12, 2, volume - 8);
        break;
    case Bass::roll: // sixteenths between the kicks, hardest on rows 4n+2
        for (int i = 0; i < k_bar; ++i)
            if (i % 4 != 0) b(i, i % 4 == 2 ? root + 12 : root, 1, i % 4 == 2 ? volume : volume - 14);
        break;
    }
}

// Sixteenth-note arpeggio through the chord an octave above the pads, with
// its echo, one bar at r.
void arpeggio(int r, const Chord& c, int volume, bool echo)
{
    static const int k_order[k_bar] = {0, 1, 2, 3, 2, 1, 2, 3, 0, 1, 2, 3, 4, 3, 2, 1};
    for (int i = 0; i < k_bar; ++i) {
        const int idx = k_order[i];
        const int note = idx == 4 ? c.pad[0] + 24 : c.pad[idx] + 12;
        const int vol = i % 4 == 0 ? volume : volume - 8;
        line(s_arp, r + i, note, 1, k_ins_arp, vol);
        if (echo && r + i + 3 < k_orders * k_rows) line(s_arp_echo, r + i + 3, note, 1, k_ins_arp_echo, vol - 6);
    }
}

// Pluck stabs on rows 4n+2, where the tunnel flight darkens: two notes of
// the chord, left and right.
void stabs(int r, const Chord& c, int volume)
{
    for (int i = 2; i < k_bar; i += 4) {
        line(s_arp, r + i, c.pad[3] + 12, 2, k_ins_arp, volume);
        line(s_arp_echo, r + i, c.pad[1] + 12, 2, k_ins_arp_echo, volume);
    }
}

void crash(int row, int volume = 54) { drum(s_crash, row, k_ins_crash, volume); }

// A hit: crash and sub boom together, where a picture changes (the beat
// under it brings the kick).
void hit(int row, int volume)
{
    crash(row, volume);
    drum(s_impact, row, k_ins_impact, volume);
}

// Held notes fade out row by row through the volume column, `db_per_row`
// quieter each row, from the row after `row` until `rows` rows later, where
// they fall silent and are released.
void fade_held(int row, int rows, const std::vector<int>& channels, double db_per_row)
{
    for (int channel : channels) {
        const Cell& start = cell(row, channel);
        assert(start.note != 0 && start.note != k_key_off);
        const double volume = start.volume - 0x10;
        for (int k = 1; k < rows; ++k) {
            Cell& c = cell(row + k, channel);
            assert(c.note == 0 && c.volume == 0);
            c.volume = static_cast<std::uint8_t>(0x10 + std::lround(volume * decibels(-db_per_row * k)));
        }
        Cell& last = cell(row + rows, channel);
        last.volume = 0x10;
        last.note = k_key_off;
    }
}

void compose_order(int o)
{
    const int r0 = at(o, 0);
    const auto bar = [o](int b) { return at(o, b * k_bar); };
    switch (o) {
    case 0: // pads alone, swelling out of silence over a low drone
        crash(r0, 24);
        for (int b = 0; b < 4; ++b) {
            pad_chord(bar(b), *k_intro[b], 22 + 8 * b);
            line(s_bass, bar(b), k_intro[b]->bass, 15, k_ins_bass, 16 + 4 * b);
        }
        break;
    case 1: // the first motif, on the bell
        pads(o, k_main, 46);
        for (int b = 0; b < 4; ++b)
            bass(bar(b), *k_main[b], Bass::held, 32);
        melody(s_bell, r0, k_motif, k_ins_bell, 52);
        break;
    case 2: { // the first hit: a sub boom, the first drums, held on the dominant
        hit(r0, 60);
        const Chord* tension[4] = {&k_dm, &k_dm, &k_esus, &k_e7};
        for (int b = 0; b < 4; ++b) {
            pad_chord(bar(b), *tension[b], 50);
            bass(bar(b), *tension[b], Bass::held, 42);
            drum(s_kick, bar(b), k_ins_kick, 60);
        }
        static const int k_toms[] = {8, 24, 36, 40, 44, 52, 54, 56, 58, 60, 61, 62, 63};
        for (int i : k_toms)
            play(s_tom, r0 + i, i < 48 ? nt("A-3") : nt("C-4") + (i - 48) / 4, k_ins_tom, i < 48 ? 42 : 38 + (i - 48));
        static const Note k_alarm[] = {{0, nt("E-5"), 8}, {8, nt("F-5"), 8}, {16, nt("E-5"), 16},
                                       {32, nt("D-5"), 8}, {40, nt("E-5"), 8}, {48, nt("G#5"), 16}};
        for (const Note& n : k_alarm)
            line(s_bell, r0 + n.row, n.note, n.length, k_ins_bell, 48);
        break;
    }
    case 3: // the build: kick in, hats thickening, the sweep rising into the next hit
        drum(s_riser, at(3, 20), k_ins_riser, 64);
        pads(o, k_main, 44);
        for (int b = 0; b < 4; ++b) {
            bass(bar(b), *k_main[b], Bass::held, 38);
            for (int q = 0; q < 4; ++q)
                drum(s_kick, bar(b) + 4 * q, k_ins_kick, 42 + 5 * b);
            for (int i = 0; i < k_bar; i += b < 2 ? 4 : 2)
                drum(s_hat, bar(b) + i + (b < 2 ? 2 : 0), k_ins_closed_hat, 28 + 5 * b);
        }
        melody(s_lead_echo, r0, k_motif, k_ins_lead_echo, 42, 0, 1, 0, 32);
        break;
    case 4: // a snare roll, four rows of silence, and the hit where scene 1 cuts to scene 2
        pad_chord(r0, k_am, 44);
        bass(bar(0), k_am, Bass::held, 40);
        for (int i = 0; i < k_bar; ++i)
            drum(s_snare, r0 + i, k_ins_snare, 22 + 2 * i + (i % 4 == 0 ? 8 : 0));
        pad_stop(at(4, 16));
        stop(s_bass, at(4, 16));
        hit(at(4, 20), 64);
        pad_chord(at(4, 20), k_am, 38);
        drums(bar(1), Beat::four, 60, 4);
        bass(bar(1), k_am, Bass::groove, 52, 4);
        for (int b = 2; b < 4; ++b) {
            pad_chord(bar(b), *k_main[b], 38);
            drums(bar(b), Beat::four, 60);
            bass(bar(b), *k_main[b], Bass::groove, 52);
        }
        break;
    case 5:
    case 6: // the groove grows: open hats and arpeggios
        crash(r0, 44);
        pads(o, k_main, 38);
        for (int b = 0; b < 4; ++b) {
            const bool last = o == 6 && b == 3;
            if (last) fill(bar(b), true);
            else drums(bar(b), Beat::four_open, 60);
            bass(bar(b), *k_main[b], Bass::groove, 52);
            arpeggio(bar(b), *k_main[b], 40, o == 6);
        }
        if (o == 6) // a counter-line on the bell: the chords' tops
            for (int b = 0; b < 4; ++b)
                line(s_bell, bar(b), k_main[b]->pad[3] + 12, 16, k_ins_bell, 40);
        break;
    case 7: // first peak: the motif on the lead, everything playing
        crash(r0);
        pads(o, k_main, 42);
        for (int b = 0; b < 4; ++b) {
            drums(bar(b), Beat::four_open, 62);
            if (b == 3) short_fill(bar(b));
            bass(bar(b), *k_main[b], Bass::groove, 54);
            arpeggio(bar(b), *k_main[b], 40, true);
        }
        melody_with_echo(r0, k_motif, 56);
        break;
    case 8:
    case 9: // breakdown: drums out, a slow line in the dark, then a sweep back
        if (o == 8) drum(s_impact, r0, k_ins_impact, 40);
        pads(o, k_dark, 46);
        for (int b = 0; b < 4; ++b) {
            bass(bar(b), *k_dark[b], Bass::held, 30);
            for (int i = 0; i < k_bar; i += 4)
                line(s_arp, bar(b) + i, k_dark[b]->pad[(i / 4) % 4] + 12, 2, k_ins_arp_echo, 34);
        }
        if (o == 8) {
            melody(s_bell, r0, k_breakdown_line, k_ins_bell, 46);
        } else {
            drum(s_riser, r0, k_ins_riser, 50);
            melody(s_lead_echo, r0, k_breakdown_line, k_ins_lead_echo, 44);
            for (int i = 32; i < 48; i += 4)
                drum(s_kick, r0 + i, k_ins_kick, 40);
            for (int i = 48; i < 64; ++i)
                drum(s_snare, r0 + i, k_ins_snare, i < 56 ? 20 + (i - 48) * 2 : 36 + (i - 56) * 3);
        }
        break;
    case 10:
    case 11:
    case 12:
    case 13: // half-time: the motif in augmentation over VI VII v i
        if (o == 10) crash(r0);
        if (o == 12) crash(r0, 44);
        pads(o, k_half, 40);
        for (int b = 0; b < 4; ++b) {
            if (o == 13 && b == 3) fill(bar(b), true);
            else drums(bar(b), Beat::half, 60);
            bass(bar(b), *k_half[b], Bass::half, 50);
            if (o >= 12) arpeggio(bar(b), *k_half[b], 34, true);
        }
        // Motif bars 1-2 then 3-4, each played at half speed over a pattern.
        melody(s_lead, r0, k_motif, k_ins_lead, o >= 12 ? 50 : 46, 0, 2, (o % 2) * 32, (o % 2) * 32 + 32);
        if (o >= 12) melody(s_bell, r0, k_motif, k_ins_bell, 36, 12, 2, (o % 2) * 32, (o % 2) * 32 + 32);
        break;
    case 14:
    case 15:
    case 18:
    case 19: { // the main theme, the second time with arpeggios and the bell
        if (o % 2 == 0) crash(r0);
        const bool full = o >= 18;
        pads(o, k_main, 40);
        for (int b = 0; b < 4; ++b) {
            if (o == 19 && b == 3) fill(bar(b), true);
            else {
                drums(bar(b), Beat::four_open, 62);
                if (b == 3 && o == 15) short_fill(bar(b));
            }
            bass(bar(b), *k_main[b], Bass::groove, 54);
            if (full) arpeggio(bar(b), *k_main[b], 34, true);
        }
        const std::vector<Note>& half = o % 2 == 0 ? k_motif : k_theme_answer;
        melody_with_echo(r0, half, 56);
        if (full) melody(s_bell, r0, half, k_ins_bell, 38, 12);
        break;
    }
    case 16:
    case 17: { // the theme's bridge over iv VII III i, then iv VII VI V
        const Progression& p = o == 16 ? k_bridge : k_bridge2;
        if (o == 16) crash(r0);
        pads(o, p, 42);
        for (int b = 0; b < 4; ++b) {
            drums(bar(b), Beat::four_open, 62);
            if (b == 3 && o == 17) short_fill(bar(b));
            bass(bar(b), *p[b], Bass::groove, 54);
            arpeggio(bar(b), *p[b], 32, false);
        }
        melody_with_echo(r0, o == 16 ? k_bridge_line : k_bridge_turn, 56);
        break;
    }
    case 20:
    case 21: { // second breakdown: no drums; the theme on the bell over held pads,
               // its echo darker; in 21 the line moves to the dark echo voice
               // and the pads thin out, as if a filter closed, under the riser
        const Progression& p = o == 20 ? k_reharm : k_reharm2;
        if (o == 20) { // the cut to scene 5 still lands on a downbeat crash
            crash(r0, 48);
            drum(s_impact, r0, k_ins_impact, 44);
        } else {
            drum(s_riser, r0, k_ins_riser, 54);
        }
        for (int b = 0; b < 4; ++b) {
            pad_chord(bar(b), *p[b], o == 20 ? 46 : 44 - 4 * b);
            bass(bar(b), *p[b], Bass::held, o == 20 ? 30 : 28 - 2 * b);
            for (int i = 0; i < k_bar; i += 4)
                line(s_arp, bar(b) + i, p[b]->pad[(i / 4) % 4] + 12, 2, k_ins_arp_echo, o == 20 ? 32 : 28 - 3 * b);
        }
        const std::vector<Note>& half = o == 20 ? k_motif : k_theme_answer;
        if (o == 20) {
            melody(s_bell, r0, half, k_ins_bell, 48);
            melody(s_lead_echo, r0 + 3, half, k_ins_lead_echo, 36);
        } else {
            melody(s_lead_echo, r0, half, k_ins_lead_echo, 42);
            melody(s_bell, r0 + 3, half, k_ins_bell, 30, 12, 1, 0, 32);
        }
        break;
    }
    case 22:
    case 23: // driving: rolling bass, stabs and open hats on rows 4n+2
        if (o == 22) hit(r0, 60);
        else drum(s_riser, r0, k_ins_riser, 48);
        pads(o, k_drive, 42);
        for (int b = 0; b < 4; ++b) {
            if (o == 23 && b == 3) fill(bar(b), true);
            else drums(bar(b), Beat::drive, 64);
            bass(bar(b), *k_drive[b], Bass::roll, 58);
            stabs(bar(b), *k_drive[b], 58);
        }
        if (o == 22) melody(s_lead, r0, k_drive_line, k_ins_lead, 52);
        else melody_with_echo(r0, k_drive_line, 56);
        break;
    case 24:
    case 25:
    case 26:
    case 27: // the second theme, propulsive, over iv i VI V
        if (o == 24 || o == 26) crash(r0);
        pads(o, k_dark, o >= 26 ? 42 : 36);
        for (int b = 0; b < 4; ++b) {
            if (o == 27 && b == 3) fill(bar(b), true);
            else drums(bar(b), o == 24 ? Beat::four : Beat::four_open, 62);
            bass(bar(b), *k_dark[b], Bass::roll, 54);
            if (o >= 26) arpeggio(bar(b), *k_dark[b], 32, false);
        }
        if (o == 24) melody(s_lead, r0, k_theme_two, k_ins_lead, 52);
        else if (o == 25) melody_with_echo(r0, k_theme_two, 54);
        else if (o == 26) { // the line an octave up, its echo below as a canon
            melody(s_lead, r0, k_theme_two, k_ins_lead, 52, 12);
            melody(s_lead_echo, r0 + 3, k_theme_two, k_ins_lead_echo, 46);
        } else { // the line at home, and a counter-line on the bell: the chords' tops, held
            melody_with_echo(r0, k_theme_two, 54);
            for (int b = 0; b < 4; ++b)
                line(s_bell, bar(b), k_dark[b]->pad[3] + 12, 14, k_ins_bell, 44);
        }
        break;
    case 28: // finale: the first motif once more, everything at once, ending on V
        hit(r0, 60);
        pads(o, k_final, 48);
        for (int b = 0; b < 4; ++b) {
            if (b == 3) fill(bar(b), true);
            else drums(bar(b), Beat::drive, 64);
            bass(bar(b), *k_final[b], Bass::groove, 58);
            arpeggio(bar(b), *k_final[b], 40, true);
        }
        melody_with_echo(r0, k_motif, 60);
        melody(s_bell, r0, k_motif, k_ins_bell, 46, 12);
        break;
    case 29: { // ending: home to A minor on the first row, held and fading out
        stop(s_lead, r0);
        stop(s_lead_echo, r0);
        hit(r0, 60);
        drum(s_kick, r0, k_ins_kick, 62);
        pad_chord(r0, k_am_final, 56);
        play(s_bass, r0, nt("A-1"), k_ins_bass, 56);
        play(s_lead, r0, nt("A-4"), k_ins_lead, 50);
        line(s_bell, r0, nt("A-5"), 16, k_ins_bell, 52);
        // The last accent: the chord's fifth chimes above it as the fade begins.
        line(s_bell, at(29, 16), nt("E-6"), 24, k_ins_bell, 44);
        crash(at(29, 16), 28);
        std::vector<int> held;
        for (int i = 0; i < 4; ++i)
            held.push_back(k_pad_first + 4 * s_pad_bank + i);
        held.push_back(s_bass.first + s_bass.sounding);
        held.push_back(s_lead.first + s_lead.sounding);
        // 44 rows, 0.8 dB a row: 35 dB down, the last volume step to silence
        // four rows before the demo ends on row 50.
        fade_held(r0, 46, held, 0.8);
        s_pad_held = false;
        s_bass.sounding = -1;
        s_lead.sounding = -1;
        break;
    }
    default:
        assert(false);
    }
}

// Sidechain: on every kick row the bass under it drops to half its level and
// comes back two rows later, so the kick's low end and the bass's roots take
// turns instead of piling up.
void duck_bass_under_kicks()
{
    for (int channel = s_bass.first; channel < s_bass.first + s_bass.count; ++channel) {
        std::uint8_t held = 0; // volume byte of the bass note sounding, 0 = none
        int restore = -1;
        for (int row = 0; row < k_orders * k_rows; ++row) {
            Cell& c = cell(row, channel);
            if (c.note == k_key_off) held = 0, restore = -1;
            else if (c.note != 0) held = c.volume, restore = -1;
            bool kick = false;
            for (int k = s_kick.first; k < s_kick.first + s_kick.count; ++k)
                kick = kick || (cell(row, k).note != 0 && cell(row, k).instrument == k_ins_kick);
            if (kick && held != 0) {
                c.volume = static_cast<std::uint8_t>(0x10 + (held - 0x10) / 2);
                restore = row + 2;
            } else if (row == restore && held != 0 && c.note == 0 && c.volume == 0) {
                c.volume = held;
                restore = -1;
            }
        }
    }
}

} // namespace

void compose_song()
{
    g_channel_count = k_channels;
    s_grid.assign(static_cast<std::size_t>(k_orders * k_rows * k_channels), Cell{0, 0, 0});
    reset_voices();
    for (int o = 0; o < k_orders; ++o)
        compose_order(o);
    duck_bass_under_kicks();

    g_patterns.clear();
    g_orders.clear();
    for (int o = 0; o < k_orders; ++o) {
        Pattern p{k_rows, {}};
        const auto first = s_grid.begin() + static_cast<std::ptrdiff_t>(at(o, 0) * k_channels);
        p.cells.assign(first, first + k_rows * k_channels);
        g_patterns.push_back(std::move(p));
        g_orders.push_back(static_cast<std::uint8_t>(o));
    }
}
