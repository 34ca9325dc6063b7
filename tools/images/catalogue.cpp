// The list of files this generator writes into assets/, with the size in bytes
// that each must have.

#include "tools/images/image_gen.h"

namespace {

// Paints each picture in turn and returns the encoded files as names with their bytes in memory.
// The two small helpers wrap the encoders and hand them the required byte count along with the
// picture. The two .bin entries come from their makers as finished bytes and pass through neither
// encoder.
AssetFile bmp(const char* name, const Canvas& picture, std::size_t size) {
    return {name, encode_bmp24(picture, size)};
}

// The encoder is given the name as well as the picture.
AssetFile pcx(const char* name, const IndexedPicture& picture, std::size_t size) {
    return {name, encode_pcx(picture, size, name)};
}

}  // namespace

std::vector<AssetFile> make_all_images() {
    std::vector<AssetFile> files;
    files.push_back(bmp("sprite-glow.bmp", paint_glow_sprite(), 12344));
    // At 320 x 200 the pixels alone take 320 * 200 * 3 = 192000 bytes.
    files.push_back(bmp("scene1-flicker.bmp", paint_flicker_picture(), 192056));
    files.push_back(pcx("scene1-planet.pcx", paint_first_picture(), 36765));
    files.push_back(pcx("scene1-title.pcx", paint_title_picture(), 11711));
    files.push_back(bmp("scene2-backdrop.bmp", paint_backdrop(), 192056));
    files.push_back(pcx("scene2-bands.pcx", paint_band_strip(), 3118));
    files.push_back(pcx("env-texture.pcx", paint_env_texture(), 43573));
    files.push_back(pcx("scene3-strip.pcx", paint_text_strip(), 20219));
    files.push_back(pcx("scene4-overlay.pcx", paint_scene4_overlay(), 7120));
    files.push_back(pcx("scene5-mask.pcx", paint_seam_mask(), 3543));
    files.push_back(pcx("scene5-pulse.pcx", paint_pulse_band(), 7680));
    files.push_back(pcx("scene7-overlay.pcx", paint_scene7_overlay(), 5262));
    files.push_back(pcx("scene8-credits.pcx", paint_credits(), 11033));
    files.push_back({"env-map.bin", make_env_map()});
    files.push_back({"dither-glyphs.bin", make_dither_glyphs()});
    return files;
}
