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

using TRowSource = std::function<const uint8_t *(int y)>;

// libjpeg's fatal errors jump back here and nowhere else: no C++ object with a
// destructor lives between the setjmp and the calls that may jump (row() runs
// and returns between them). Returns false with the message in err; out holds
// the coded bytes (malloc'ed by libjpeg) on success.
bool Compress(int width, int height, TJpegPixels pixels, int quality, const TRowSource &row, ErrorManager &err,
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
    cinfo.input_components = pixels == TJpegPixels::Grey ? 1 : 3;
    // libjpeg-turbo takes blue-first pixels as they are: no copy of the page
    // in red-first order.
    cinfo.in_color_space = pixels == TJpegPixels::Grey ? JCS_GRAYSCALE
                           : pixels == TJpegPixels::Rgb ? JCS_RGB
                                                        : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Huffman tables made for the page: a few per cent smaller, same pixels.
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW line = const_cast<JSAMPROW>(row(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

std::string EncodeJpeg(int width, int height, TJpegPixels pixels, int quality, const TRowSource &row)
{
    if (width <= 0 || height <= 0)
        throw EPdfError("JPEG coding: an empty image");
    if (quality < 1 || quality > 100)
        throw EPdfError("JPEG quality must be between 1 and 100");
    ErrorManager err{};
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    const bool ok = Compress(width, height, pixels, quality, row, err, &out, &outSize);
    std::string coded;
    if (ok && out)
        coded.assign(reinterpret_cast<const char *>(out), outSize);
    std::free(out);
    if (!ok)
        throw EPdfError(std::string("JPEG coding failed: ") + err.message);
    return coded;
}
