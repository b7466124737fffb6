/*
 * Decodes a JPEG held in memory with libjpeg into packed 8-bit RGB rows from the top, and reports
 * the decoded size through the two reference parameters.
 */
#include "JpegDecoder.h"

#include <cstdio>

#include <jpeglib.h>

std::vector<uint8_t> DecodeJpeg(const std::string& bytes, uint32_t& width, uint32_t& height) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Asking for RGB before the decompressor starts makes libjpeg convert greyscale or YCbCr
    // input, so every output row is width × 3 bytes.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    while (info.output_scanline < height) {
        // Each scanline is written straight into its place in the vector: for a width of 32, row 5
        // starts at byte 480.
        JSAMPROW row = rgb.data() + size_t{info.output_scanline} * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rgb;
}
