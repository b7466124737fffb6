/*
 * Encodes packed RGB pixels as JPEG with libjpeg into memory. JpegBytes checks the sizes, then
 * Compress runs the library with an error handler that jumps back rather than ending the process.
 * JpegBytes then copies the buffer the library allocated into a vector and frees it.
 */
#include "tools/datagen/JpegWriter.h"
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace datagen {

namespace {

// The library's error manager comes first, so the pointer held in the compress object can be cast
// back to this struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// The library expects its error exit not to return, so it longjmps to the setjmp in Compress.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Kept free of objects with destructors between setjmp and the library calls that may jump back.
bool Compress(uint32_t width, uint32_t height, const uint8_t* rgb, int quality, unsigned char** out, unsigned long* size) {
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    // Reached again with a non-zero value after a library error: the compressor is destroyed and
    // the call reports failure.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // The library allocates and grows the output buffer itself, with malloc, and sets out and
    // size; the caller frees it.
    jpeg_mem_dest(&info, out, size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Row n starts at n x width x 3 bytes. The const_cast only fits the library's row type,
        // and the library reads the rows.
        JSAMPROW row = const_cast<uint8_t*>(rgb) + static_cast<size_t>(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::vector<uint8_t> JpegBytes(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb, int quality) {
    // For example, 4 x 2 pixels need exactly 24 bytes, and any other length returns an empty
    // vector.
    if (width == 0 || height == 0 || rgb.size() != static_cast<size_t>(width) * height * 3) return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = Compress(width, height, rgb.data(), quality, &out, &size);
    std::vector<uint8_t> file;
    if (ok && out) file.assign(out, out + size);
    // The buffer is freed whether or not compression succeeded, since a failed run may already
    // have allocated it.
    std::free(out);
    return file;
}

} // namespace datagen
