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
Voice s_bass{12, 2, true, 0, -1};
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

// The volume column of a note: its dynamics (`volume`, 0..64) times the
// instrument's mix level, its sample's default volume (0..64). The column
// replaces the default in the player, so the level is applied here.
std::uint8_t volume_byte(std::uint8_t ins, int volume)
{
    assert(volume >= 0 && volume <= 64);
    assert(ins >= 1 && ins <= g_instruments.size());
    const int level = g_instruments[ins - 1u].sample.volume;
    return static_cast<std::uint8_t>(0x10 + (volume * level + 32) / 64);
}

void key_off(int row, int channel)
{
    Cell& c = cell(row, channel);
    if (c.note == 0) c.note = k_key_off;
}

// Starts `note` (semitone index) on the voice's next channel at absolute row
// `row`, with `volume` 0..64. A mono voice releases the note it held.
void play(Voice& v, int row, int note, std::uint8_t ins, int volume)
{
    if (v.mono && v.sounding >= 0) key_off(row, v.first + v.sounding);
    const int channel = v.first + v.next;
    Cell& c = cell(row, channel);
    assert(c.note == 0 || c.note == k_key_off);
    c = Cell{static_cast<std::uint8_t>(note + 1), ins, volume_byte(ins, volume)};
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
const Progression k_dark = {&k_dm, &k_am, &k_f, &k_e7};      // iv i VI V
const Progression k_half = {&k_f, &k_g, &k_em, &k_am};       // VI VII v i
const Progression k_reharm = {&k_f, &k_em, &k_dm, &k_esus};  // the theme over a falling bass
const Progression k_reharm2 = {&k_f, &k_em, &k_dm, &k_e7};

// Pads: each chord takes the idle bank of four channels, the other bank is
// released on the same row, so consecutive chords cross-fade.
void pad_chord(int row, const Chord& c, int volume)
{
    const int next = 1 - s_pad_bank;
    for (int i = 0; i < 4; ++i) {
        if (s_pad_held) key_off(row, k_pad_first + 4 * s_pad_bank + i);
        Cell& cl = cell(row, k_pad_first + 4 * next + i);
        const std::uint8_t ins = i % 2 == 0 ? k_ins_pad_left : k_ins_pad_right;
        cl = Cell{static_cast<std::uint8_t>(c.pad[i] + 1), ins, volume_byte(ins, volume)};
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

// The ending: up from C to F, back down to B, and home to A.
const std::vector<Note> k_coda = {
    {0, nt("C-5"), 6},  {6, nt("D-5"), 2},  {8, nt("E-5"), 4},  {12, nt("F-5"), 4},
    {16, nt("E-5"), 6}, {22, nt("D-5"), 2}, {24, nt("B-4"), 4}, {28, nt("D-5"), 4},
};

// Plays rows [from, to) of a phrase starting at absolute row `start`, every
// row stretched by `stretch` and every note moved by `transpose` semitones.
void melody(Voice& v, int start, const std::vector<Note>& phrase, std::uint8_t ins, int volume, int transpose = 0,
            int stretch = 1, int from = 0, int to = 1 << 20)
{
    for (const Note& n : phrase) {
        if (n.row < from || n.row >= to) continue;
        const int row = start + (n.row - from) * stretch;
        // Accents on the beats: a phrase breathes instead of droning at one level.
        const int accent = n.row % 4 == 0 ? 0 : -6;
        line(v, row, n.note + transpose, n.length * stretch, ins, volume + accent);
    }
}

// A melody with its dotted-eighth echo (3 rows later) on the echo voice,
// darker and panned to the other side.
void melody_with_echo(int start, const std::vector<Note>& phrase, int volume, int from = 0, int to = 1 << 20)
{
    melody(s_lead, start, phrase, k_ins_lead, volume, 0, 1, from, to);
    melody(s_lead_echo, start + 3, phrase, k_ins_lead_echo, volume - 8, 0, 1, from, to);
}

// Drums, one bar at absolute row r.
enum class Beat { four, four_open, half, drive };

void drums(int r, Beat beat, int volume)
{
    for (int i = 0; i < k_bar; ++i) {
        const int row = r + i;
        const bool quarter = i % 4 == 0;
        const bool offbeat = i % 4 == 2;
        if (beat == Beat::half) {
            if (i == 0 || i == 10) drum(s_kick, row, k_ins_kick, volume);
            if (i == 8) drum(s_snare, row, k_ins_snare, volume - 4);
            if (i % 2 == 0) drum(s_hat, row, k_ins_closed_hat, quarter ? 40 : 30);
            if (i == 15) drum(s_hat, row, k_ins_closed_hat, 18);
            continue;
        }
        if (quarter) drum(s_kick, row, k_ins_kick, volume);
        if (i == 4 || i == 12) drum(s_snare, row, k_ins_clap, volume - 8);
        if (beat == Beat::drive && offbeat) {
            drum(s_open_hat, row, k_ins_open_hat, 60);
            if (i == 14) drum(s_snare, row, k_ins_snare, 30);
        } else if (beat == Beat::four_open && offbeat) {
            drum(s_open_hat, row, k_ins_open_hat, 40);
        }
        if (!(beat != Beat::four && offbeat)) drum(s_hat, row, k_ins_closed_hat, i % 2 == 0 ? 38 : 22);
    }
}

// A fill over the second half of the bar at r: kick on the beats, a snare
// roll swelling to the downbeat, toms falling through the last beat.
void fill(int r, bool toms)
{
    drum(s_kick, r, k_ins_kick, 60);
    drum(s_snare, r + 4, k_ins_clap, 52);
    drum(s_hat, r + 2, k_ins_closed_hat, 34);
    drum(s_hat, r + 6, k_ins_closed_hat, 34);
    for (int i = 8; i < k_bar; ++i) {
        if (toms && i >= 12) {
            static const int k_tom_notes[4] = {nt("E-4"), nt("C-4"), nt("A-3"), nt("F-3")};
            play(s_tom, r + i, k_tom_notes[i - 12], k_ins_tom, 52 + (i - 12) * 3);
        } else {
            drum(s_snare, r + i, k_ins_snare, 24 + (i - 8) * 4);
        }
    }
    drum(s_kick, r + 8, k_ins_kick, 58);
}

// A short fill: four sixteenths of snare into the next bar.
void short_fill(int r)
{
    for (int i = 12; i < k_bar; ++i)
        drum(s_snare, r + i, k_ins_snare, 30 + (i - 12) * 6);
}

// Bass lines, one bar at r.
enum class Bass { held, groove, half, roll };

void bass(int r, const Chord& c, Bass kind, int volume)
{
    const int root = c.bass;
    const auto b = [&](int row, int note, int length, int vol) { line(s_bass, r + row, note, length, k_ins_bass, vol); };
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

// Pluck stabs on rows 4n+2: the accent of the tunnel flight.
void stabs(int r, const Chord& c, int volume)
{
    for (int i = 2; i < k_bar; i += 4) {
        line(s_arp, r + i, c.pad[3] + 12, 2, k_ins_arp, volume);
        line(s_arp_echo, r + i, c.pad[1] + 12, 2, k_ins_arp_echo, volume);
    }
}

void section_start(int order)
{
    drum(s_crash, at(order, 0), k_ins_crash, 50);
}

void compose_order(int o)
{
    const int r0 = at(o, 0);
    const auto bar = [o](int b) { return at(o, b * k_bar); };
    switch (o) {
    case 0: // pads alone, swelling out of silence over a held low A
        for (int b = 0; b < 4; ++b) {
            pad_chord(bar(b), *k_main[b], 20 + 8 * b);
            line(s_bass, bar(b), k_main[b]->bass, 15, k_ins_bass, 14 + 4 * b);
        }
        break;
    case 1: // the first motif, on the bell
        pads(o, k_main, 46);
        for (int b = 0; b < 4; ++b)
            bass(bar(b), *k_main[b], Bass::held, 30);
        melody(s_bell, r0, k_motif, k_ins_bell, 50);
        break;
    case 2: { // the hit: a sub boom, the first drums, held on the dominant
        drum(s_impact, r0, k_ins_impact, 64);
        section_start(o);
        const Chord* tension[4] = {&k_dm, &k_dm, &k_esus, &k_e7};
        for (int b = 0; b < 4; ++b) {
            pad_chord(bar(b), *tension[b], 50);
            bass(bar(b), *tension[b], Bass::held, 40);
            drum(s_kick, bar(b), k_ins_kick, 60);
        }
        static const int k_toms[] = {8, 24, 36, 40, 44, 52, 54, 56, 58, 60, 61, 62, 63};
        for (int i : k_toms)
            play(s_tom, r0 + i, i < 48 ? nt("A-3") : nt("C-4") + (i - 48) / 4, k_ins_tom, i < 48 ? 40 : 36 + (i - 48));
        static const Note k_alarm[] = {{0, nt("E-5"), 8}, {8, nt("F-5"), 8}, {16, nt("E-5"), 16},
                                       {32, nt("D-5"), 8}, {40, nt("E-5"), 8}, {48, nt("G#5"), 16}};
        for (const Note& n : k_alarm)
            line(s_bell, r0 + n.row, n.note, n.length, k_ins_bell, 46);
        break;
    }
    case 3: // the build: kick in, hats thickening, the sweep rising
        drum(s_riser, r0, k_ins_riser, 64);
        pads(o, k_main, 44);
        for (int b = 0; b < 4; ++b) {
            bass(bar(b), *k_main[b], Bass::held, 36);
            for (int q = 0; q < 4; ++q)
                drum(s_kick, bar(b) + 4 * q, k_ins_kick, 40 + 5 * b);
            for (int i = 0; i < k_bar; i += b < 2 ? 4 : 2)
                drum(s_hat, bar(b) + i + (b < 2 ? 2 : 0), k_ins_closed_hat, 20 + 5 * b);
            if (b == 3)
                for (int i = 0; i < k_bar; ++i)
                    drum(s_snare, bar(b) + i, k_ins_snare, 14 + 3 * i);
        }
        melody(s_lead_echo, r0, k_motif, k_ins_lead_echo, 40, 0, 1, 0, 32);
        break;
    case 4:
    case 5:
    case 6: // the groove enters and grows: bass, then open hats and arpeggios
        section_start(o);
        pads(o, k_main, 38);
        for (int b = 0; b < 4; ++b) {
            const bool last = o == 6 && b == 3;
            if (last) fill(bar(b), true);
            else drums(bar(b), o == 4 ? Beat::four : Beat::four_open, 60);
            bass(bar(b), *k_main[b], Bass::groove, 50);
            if (o >= 5) arpeggio(bar(b), *k_main[b], 40, o == 6);
        }
        if (o == 6) melody(s_bell, r0, k_motif, k_ins_bell, 40, 12, 1, 0, 48);
        break;
    case 7: // first peak: the motif on the lead, everything playing
        section_start(o);
        pads(o, k_main, 40);
        for (int b = 0; b < 4; ++b) {
            drums(bar(b), Beat::four_open, 62);
            if (b == 3) short_fill(bar(b));
            bass(bar(b), *k_main[b], Bass::groove, 52);
            arpeggio(bar(b), *k_main[b], 38, true);
        }
        melody_with_echo(r0, k_motif, 52);
        break;
    case 8:
    case 9: // breakdown: drums out, the motif in the dark, then a sweep back
        if (o == 8) {
            section_start(o);
            drum(s_impact, r0, k_ins_impact, 44);
        }
        pads(o, k_dark, 50);
        for (int b = 0; b < 4; ++b) {
            bass(bar(b), *k_dark[b], Bass::held, 34);
            for (int i = 0; i < k_bar; i += 2)
                line(s_arp, bar(b) + i, k_dark[b]->pad[(i / 2) % 4] + 12, 2, k_ins_arp_echo, 40);
        }
        if (o == 8) {
            melody(s_bell, r0, k_motif, k_ins_bell, 48, 0, 1, 0, 32);
            melody(s_lead_echo, r0 + 32, k_motif, k_ins_lead_echo, 44, 0, 1, 32, 64);
        } else {
            drum(s_riser, r0, k_ins_riser, 56);
            melody(s_bell, r0, k_motif, k_ins_bell, 46, 12, 1, 0, 32);
            for (int i = 32; i < 48; i += 4)
                drum(s_kick, r0 + i, k_ins_kick, 44);
            for (int i = 48; i < 64; ++i)
                drum(s_snare, r0 + i, k_ins_snare, i < 56 ? 20 + (i - 48) * 2 : 36 + (i - 56) * 3);
        }
        break;
    case 10:
    case 11:
    case 12:
    case 13: // half-time: the motif in augmentation over VI VII v i
        if (o == 10) section_start(o);
        pads(o, k_half, 40);
        for (int b = 0; b < 4; ++b) {
            if (o == 13 && b == 3) fill(bar(b), true);
            else drums(bar(b), Beat::half, 60);
            bass(bar(b), *k_half[b], Bass::half, 50);
            if (o >= 12) arpeggio(bar(b), *k_half[b], 34, true);
        }
        // Motif bars 1-2 then 3-4, each played at half speed over a pattern.
        melody(s_lead, r0, k_motif, k_ins_lead, o >= 12 ? 48 : 44, 0, 2, (o % 2) * 32, (o % 2) * 32 + 32);
        if (o >= 12) melody(s_bell, r0, k_motif, k_ins_bell, 36, 12, 2, (o % 2) * 32, (o % 2) * 32 + 32);
        break;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19: { // the main theme, the arrangement filling up each time round
        if (o % 2 == 0) section_start(o);
        pads(o, k_main, 40);
        for (int b = 0; b < 4; ++b) {
            if (o == 19 && b == 3) fill(bar(b), true);
            else {
                drums(bar(b), Beat::four_open, 62);
                if (b == 3 && o % 2 == 1) short_fill(bar(b));
            }
            bass(bar(b), *k_main[b], Bass::groove, 52);
            if (o >= 16) arpeggio(bar(b), *k_main[b], 34, o >= 18);
        }
        const std::vector<Note>& half = o % 2 == 0 ? k_motif : k_theme_answer;
        melody_with_echo(r0, half, 54);
        if (o >= 18) melody(s_bell, r0, half, k_ins_bell, 38, 12);
        break;
    }
    case 20:
    case 21: { // variation: the theme on the pluck over a falling bass
        const Progression& p = o == 20 ? k_reharm : k_reharm2;
        section_start(o);
        pads(o, p, 44);
        for (int b = 0; b < 4; ++b) {
            if (o == 21 && b == 3) fill(bar(b), false);
            else drums(bar(b), o == 20 ? Beat::four : Beat::four_open, 58);
            bass(bar(b), *p[b], Bass::groove, 48);
        }
        melody(s_arp, r0, o == 20 ? k_motif : k_theme_answer, k_ins_arp, 54);
        melody(s_bell, r0, o == 20 ? k_motif : k_theme_answer, k_ins_bell, 36, 12);
        // A slow counter-line on the lead: one note a bar, the chord's top.
        for (int b = 0; b < 4; ++b)
            line(s_lead_echo, bar(b), p[b]->pad[3] + 12, 14, k_ins_lead_echo, 46);
        break;
    }
    case 22:
    case 23: // driving: rolling bass, offbeat stabs and open hats on rows 4n+2
        if (o == 22) section_start(o);
        else drum(s_riser, r0, k_ins_riser, 48);
        pads(o, k_main, 34);
        for (int b = 0; b < 4; ++b) {
            if (o == 23 && b == 3) fill(bar(b), true);
            else drums(bar(b), Beat::drive, 62);
            bass(bar(b), *k_main[b], Bass::roll, 56);
            stabs(bar(b), *k_main[b], 50);
        }
        if (o == 23) melody(s_lead_echo, r0, k_motif, k_ins_lead_echo, 40, 12, 1, 0, 16);
        break;
    case 24:
    case 25:
    case 26:
    case 27: // the second theme, propulsive, over iv i VI V
        if (o == 24 || o == 26) section_start(o);
        pads(o, k_dark, o >= 26 ? 42 : 36);
        for (int b = 0; b < 4; ++b) {
            if (o == 27 && b == 3) fill(bar(b), true);
            else drums(bar(b), o == 24 ? Beat::four : Beat::four_open, 62);
            bass(bar(b), *k_dark[b], Bass::roll, 52);
            if (o >= 26) arpeggio(bar(b), *k_dark[b], 32, false);
        }
        if (o == 24) melody(s_lead, r0, k_theme_two, k_ins_lead, 50);
        else melody_with_echo(r0, k_theme_two, 52);
        if (o == 27) melody(s_bell, r0, k_theme_two, k_ins_bell, 34, 12);
        break;
    case 28: // finale: the first motif once more, everything at once
        section_start(o);
        drum(s_impact, r0, k_ins_impact, 40);
        pads(o, k_main, 44);
        for (int b = 0; b < 4; ++b) {
            drums(bar(b), Beat::four_open, 62);
            if (b == 3) short_fill(bar(b));
            bass(bar(b), *k_main[b], Bass::groove, 54);
            arpeggio(bar(b), *k_main[b], 34, true);
        }
        melody_with_echo(r0, k_motif, 56);
        melody(s_bell, r0, k_motif, k_ins_bell, 40, 12);
        break;
    case 29: { // ending: VI, VII, and home to A minor on row 32
        const Chord* cadence[2] = {&k_f, &k_g};
        for (int b = 0; b < 2; ++b) {
            pad_chord(bar(b), *cadence[b], 44);
            drums(bar(b), Beat::four_open, 60);
            bass(bar(b), *cadence[b], Bass::groove, 50);
            arpeggio(bar(b), *cadence[b], 30, true);
        }
        short_fill(bar(1));
        melody_with_echo(r0, k_coda, 54);
        const int home = r0 + 32;
        pad_chord(home, k_am_final, 52);
        drum(s_crash, home, k_ins_crash, 54);
        drum(s_impact, home, k_ins_impact, 56);
        drum(s_kick, home, k_ins_kick, 62);
        line(s_bass, home, nt("A-1"), 10, k_ins_bass, 54);
        line(s_lead, home, nt("A-4"), 10, k_ins_lead, 52);
        stop(s_lead_echo, home);
        line(s_bell, home, nt("A-5"), 30, k_ins_bell, 48);
        pad_stop(home + 10);
        break;
    }
    default:
        assert(false);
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
