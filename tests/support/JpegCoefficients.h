/*
 * Reads a JPEG held in memory into plain copies of its quantised coefficient blocks, quantisation
 * tables, comments and density, so that a test can compare them after libjpeg's state is gone.
 */
#pragma once

// The DCT coefficients of a JPEG file as libjpeg reads them, for tests that check which blocks
// a save kept. libjpeg's default error handler ends the process: the files are the tests' own.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <span>
#include <string>
#include <vector>

namespace fixtures {

struct TCoefficients {
    struct TComponent {
        int H = 1, V = 1;
        int Wb = 0, Hb = 0; // width_in_blocks, height_in_blocks
        std::array<std::uint16_t, 64> Table{};
        std::vector<JCOEF> Blocks;
        // Blocks holds a component's blocks row by row, 64 coefficients each; block (2, 1) of a
        // component 10 blocks wide starts at (1 × 10 + 2) × 64 = 768.
        const JCOEF* Block(int X, int Y) const { return &Blocks[(std::size_t(Y) * Wb + X) * 64]; }
        JCOEF* Block(int X, int Y) { return &Blocks[(std::size_t(Y) * Wb + X) * 64]; }
    };
    int Width = 0, Height = 0;
    bool Progressive = false;
    std::vector<TComponent> Components;
    std::vector<std::string> Comments;
    int DensityUnit = 0, XDensity = 0, YDensity = 0;
};

inline TCoefficients ReadCoefficients(std::span<const std::uint8_t> Data) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, Data.data(), static_cast<unsigned long>(Data.size()));
    // Every COM marker is kept, up to 0xFFFF bytes, so the marker loop below can read the
    // comments.
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    // Reads the coefficients without decoding pixels; arrays holds one block array per component,
    // owned by libjpeg until the decompress object is destroyed.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
    TCoefficients result;
    result.Width = int(info.image_width), result.Height = int(info.image_height);
    result.Progressive = info.progressive_mode;
    result.DensityUnit = info.density_unit;
    result.XDensity = info.X_density, result.YDensity = info.Y_density;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& comp = info.comp_info[c];
        TCoefficients::TComponent target;
        target.H = comp.h_samp_factor, target.V = comp.v_samp_factor;
        target.Wb = int(comp.width_in_blocks), target.Hb = int(comp.height_in_blocks);
        std::copy_n(comp.quant_table->quantval, 64, target.Table.begin());
        for (int y = 0; y < target.Hb; ++y) {
            JBLOCKROW row = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info),
                                                            arrays[c], JDIMENSION(y), 1, FALSE)[0];
            // Copies Wb blocks of 64 coefficients from the row; &row[Wb][0] is the end of the last
            // block.
            target.Blocks.insert(target.Blocks.end(), &row[0][0], &row[target.Wb][0]);
        }
        result.Components.push_back(std::move(target));
    }
    // (exiv2 rewrites a comment with a terminating zero: not counted.)
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        std::string text(reinterpret_cast<const char*>(m->data), m->data_length);
        // Trailing zero bytes are dropped so that a rewritten comment compares equal to its text.
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        result.Comments.push_back(text);
    }
    // Runs only after every block and marker has been copied out, since destroying frees libjpeg's
    // memory.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return result;
}

} // namespace fixtures
