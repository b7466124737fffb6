#include "diag/JpegWriter.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Files.h"
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

// The library's error manager with the jump back into the call that set it up.
struct JpegErrorManager {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// The grey value of every pixel, one byte each; null when memory runs out.
uint8_t* GreyPixels(const uint8_t* rgb, size_t count) {
    auto* grey = static_cast<uint8_t*>(std::malloc(count));
    if (!grey) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = rgb + i * 3;
        grey[i] = static_cast<uint8_t>(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
    }
    return grey;
}

// Holds only plain C data: a library error jumps back here past every frame in between, so nothing with a
// destructor may live between setjmp and the library calls.
int32_t Compress(const char* path, const uint8_t* rgb, const uint8_t* grey, uint32_t width, uint32_t height,
                 int32_t quality) {
    jpeg_compress_struct info;
    JpegErrorManager err;
    FILE* volatile file = nullptr;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        if (file) std::fclose(file);
        return 0;
    }
    jpeg_create_compress(&info);
    file = plat::OpenFile(path, "wb");
    if (!file) {
        jpeg_destroy_compress(&info);
        return 0;
    }
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * (grey ? 1 : 3);
    const uint8_t* pixels = grey ? grey : rgb;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels) + rowBytes * info.next_scanline;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::fclose(file);
    jpeg_destroy_compress(&info);
    return 1;
}

} // namespace

void JpegErrorExit(jpeg_common_struct* info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    plat::MessageBoxA(nullptr, message, "JPEG Fatal Error", plat::MB_ICONERROR);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

int32_t JpegWriteRGB(const char* path, const uint8_t* rgb, uint32_t width, uint32_t height, int32_t colour,
                     int32_t quality) {
    if (!rgb || width == 0 || height == 0) return 0;
    uint8_t* grey = nullptr;
    if (colour == 0) {
        grey = GreyPixels(rgb, static_cast<size_t>(width) * height);
        if (!grey) return 0;
    }
    const int32_t written = Compress(path, rgb, grey, width, height, quality);
    std::free(grey);
    return written;
}
