// The picture generator: float canvases, shapes, a stroke font, noise, and the
// BMP and PCX writers that turn finished pictures into the embedded files.
// Everything here is deterministic: integer hashing for noise, our own sine,
// and only IEEE-exact float operations (+ - * / sqrt) besides, so the same
// bytes come out on every run and every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Colour with channels in 0..1 (display values, no gamma curve applied).
struct Rgb {
    float r, g, b;
};

// A picture being painted: width x height colours, rows top to bottom.
struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;
};

// Per-pixel coverage 0..1 of a shape, the same size as the canvas it paints.
struct Mask {
    int width, height;
    std::vector<float> cover;
};

// A palette picture: one index per pixel, rows top to bottom, and 256 colours.
struct IndexedPicture {
    int width, height;
    std::vector<std::uint8_t> indices;
    std::vector<Rgb> palette;  // up to 256 entries; missing ones are black
};

// One generated file of assets/: its name there and its bytes.
struct AssetFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// ---- numbers -----------------------------------------------------------
constexpr double kPi = 3.14159265358979323846;
double sine(double x);
double cosine(double x);
float clamp01(float v);
float smoothstep(float edge0, float edge1, float x);
Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb c, float k);
Rgb rgb8(int r, int g, int b);  // from 0..255 values
// Colour at t along stops given as (position, colour) with rising positions.
struct Stop {
    float at;
    Rgb colour;
};
Rgb gradient(const std::vector<Stop>& stops, float t);

// Integer hash of a lattice point, 0..1; the base of all noise.
float hash01(std::int32_t x, std::int32_t y, std::uint32_t seed);
// Smooth value noise, 0..1, with lattice spacing 1.
float value_noise(float x, float y, std::uint32_t seed);
// Sum of `octaves` noise layers, each of double frequency and half weight, 0..1.
float fractal_noise(float x, float y, int octaves, std::uint32_t seed);

// ---- canvases and masks --------------------------------------------------
Canvas make_canvas(int width, int height, Rgb fill);
Mask make_mask(int width, int height);
Rgb& pixel(Canvas& canvas, int x, int y);
// Lays colour over the canvas where the mask covers it, by its coverage times alpha.
void paint(Canvas& canvas, const Mask& mask, Rgb colour, float alpha = 1.0f);
// Adds colour times coverage times amount (light), clamped at 1 per channel.
void add_light(Canvas& canvas, const Mask& mask, Rgb colour, float amount);
// Gaussian-like blur of a mask: three box passes of the given radius each way.
Mask blurred(const Mask& mask, int radius);
void clamp_canvas(Canvas& canvas);

// Shapes into a mask (coverage only grows, so shapes merge):
// a capsule of half-width `radius` around a segment, anti-aliased.
void stroke_segment(Mask& mask, float x0, float y0, float x1, float y1, float radius);
void fill_disc(Mask& mask, float cx, float cy, float radius);
void fill_rect(Mask& mask, float x0, float y0, float x1, float y1);
void stroke_ring(Mask& mask, float cx, float cy, float radius, float half_width);
// Coverage above `level` becomes 1, below 0: hard-edged shapes for small palettes.
void harden(Mask& mask, float level);

// ---- the stroke font -------------------------------------------------------
// Glyphs are polylines on a grid 4 units wide and 6 tall (y down), drawn as
// capsules; capitals, digits and a little punctuation. Each advances by its
// own ink width plus 2 units, a space by 4. With `snap` every point of a
// stroke moves to the centre of its pixel: small hard-edged text then has
// one stroke weight on every line, wherever the line starts.
float text_width(const std::string& text, float unit);
void draw_text(Mask& mask, const std::string& text, float x, float y, float unit,
               float half_width, bool snap = false);
// Centred on column cx; y is the top of the capitals.
void draw_text_centred(Mask& mask, const std::string& text, float cx, float y,
                       float unit, float half_width, bool snap = false);

// ---- palettes and files ----------------------------------------------------
// Appends `count` colours running from a to b (both ends included).
void add_ramp(std::vector<Rgb>& palette, Rgb a, Rgb b, int count);
// Each pixel takes the index of the nearest palette colour as the demo decodes it.
IndexedPicture quantize(const Canvas& canvas, const std::vector<Rgb>& palette);
// The 6-bit DAC level of a palette colour channel, and the byte stored for it.
int palette_level(float c);
std::uint8_t palette_byte(float c);

std::vector<std::uint8_t> encode_bmp24(const Canvas& canvas, std::size_t file_size);
// Bytes of the shortest run-length encoding of the picture, header and trailer included.
std::size_t pcx_shortest_size(const IndexedPicture& picture);
// The PCX file of exactly file_size bytes; throws std::runtime_error, naming the
// file, when the picture's shortest encoding does not fit.
std::vector<std::uint8_t> encode_pcx(const IndexedPicture& picture, std::size_t file_size,
                                     const std::string& name);

// ---- the pictures ------------------------------------------------------------
// The colours shared by every picture, so the demo has one look.
extern const Rgb kNight, kDusk, kViolet, kMagenta, kCoral, kAmber, kCyan, kIvory;

// The demo's name in its title lettering, centred on column cx, and the
// palette entries it needs (black first). The title and the closing card
// draw it at the same size, so it has one look.
constexpr float kTitleLogoUnit = 7.0f;
void paint_logo(Canvas& canvas, float cx, float top, float unit);
std::vector<Rgb> logo_palette();

Canvas paint_glow_sprite();
Canvas paint_flicker_picture();
IndexedPicture paint_first_picture();
IndexedPicture paint_title_picture();
Canvas paint_backdrop();
IndexedPicture paint_band_strip();
IndexedPicture paint_env_texture();
IndexedPicture paint_text_strip();
IndexedPicture paint_scene4_overlay();
IndexedPicture paint_seam_mask();
IndexedPicture paint_pulse_band();
IndexedPicture paint_scene7_overlay();
IndexedPicture paint_credits();
std::vector<std::uint8_t> make_env_map();
std::vector<std::uint8_t> make_dither_glyphs();

// Every file of assets/ that this generator owns, in a fixed order.
std::vector<AssetFile> make_all_images();
