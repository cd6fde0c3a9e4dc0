#include "pdf/jpegwrite.h"
#include "pdf/pdferror.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void SilentMessage(j_common_ptr) {}

// libjpeg's fatal errors jump back here and nowhere else: no C++ object with a
// destructor lives between the setjmp and the calls that may jump. Returns
// false with the message in err; out holds the coded bytes (malloc'ed by
// libjpeg) on success.
bool Compress(const uint8_t *rows, int width, int height, int components, int quality, ErrorManager &err,
              unsigned char **out, unsigned long *outSize)
{
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = SilentMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Huffman tables made for the page: a few per cent smaller, same pixels.
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(width) * size_t(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + size_t(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

std::string EncodeJpeg(const std::vector<uint8_t> &rows, int width, int height, int components, int quality)
{
    if (width <= 0 || height <= 0 || (components != 1 && components != 3)
        || rows.size() != size_t(width) * size_t(height) * size_t(components))
        throw EPdfError("JPEG coding: rows do not match the size");
    if (quality < 1 || quality > 100)
        throw EPdfError("JPEG quality must be between 1 and 100");
    ErrorManager err{};
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    const bool ok = Compress(rows.data(), width, height, components, quality, err, &out, &outSize);
    std::string coded;
    if (ok && out)
        coded.assign(reinterpret_cast<const char *>(out), outSize);
    std::free(out);
    if (!ok)
        throw EPdfError(std::string("JPEG coding failed: ") + err.message);
    return coded;
}
