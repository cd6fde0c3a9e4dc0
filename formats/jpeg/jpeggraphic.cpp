#include "formats/jpeg/jpeggraphic.h"

#include "image/registry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// A larger buffer than libjpeg's own 4096 bytes: fewer calls into the stream.
constexpr size_t kSourceBuffer = 64 * 1024;
// Progressive files may hold many scans; each repaints the whole image, so a
// hostile file with thousands of them would keep the program busy for ever.
constexpr int kMaxScans = 1000;

// Everything the steps read and answer. Plain data only: libjpeg leaves a
// step by longjmp, which must not skip a destructor.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_source_mgr src;
    jpeg_progress_mgr progress;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 64];
    bool created;

    TStream *stream;
    JOCTET *buffer;
    bool startOfFile;

    // rows to fill, top first
    JSAMPROW *rows;
};

JpegJob &JobOf(j_common_ptr cinfo) { return *reinterpret_cast<JpegJob *>(cinfo->client_data); }

// ---- error manager: errors leave through the guard, warnings are counted

void OnErrorExit(j_common_ptr cinfo)
{
    JpegJob &job = JobOf(cinfo);
    (*cinfo->err->format_message)(cinfo, job.message);
    longjmp(job.jump, 1);
}

void OnEmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        cinfo->err->num_warnings++;
}

void OnOutputMessage(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo)
{
    auto *d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMaxScans) {
        JpegJob &job = JobOf(cinfo);
        std::snprintf(job.message, sizeof job.message, "JPEG file has more than %d scans", kMaxScans);
        longjmp(job.jump, 1);
    }
}

// ---- source manager over a TStream

void InitSource(j_decompress_ptr cinfo) { JobOf(reinterpret_cast<j_common_ptr>(cinfo)).startOfFile = true; }

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    JpegJob &job = JobOf(reinterpret_cast<j_common_ptr>(cinfo));
    int64_t got = -1;
    try {
        got = job.stream->Read(job.buffer, int64_t(kSourceBuffer));
    } catch (...) {}
    if (got < 0)
        ERREXIT(cinfo, JERR_FILE_READ);
    if (got == 0) {
        if (job.startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // Cut short: say so quietly and end the image here.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        job.buffer[0] = 0xFF;
        job.buffer[1] = JPEG_EOI;
        got = 2;
    }
    job.src.next_input_byte = job.buffer;
    job.src.bytes_in_buffer = size_t(got);
    job.startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr *src = cinfo->src;
    if (count <= 0)
        return;
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        (*src->fill_input_buffer)(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// ---- the steps run under the guard below

void Create(JpegJob *job)
{
    jpeg_create_decompress(&job->cinfo);
    job->created = true;
    job->cinfo.client_data = job;
    // No request of libjpeg's may take more than an image may.
    job->cinfo.mem->max_memory_to_use = long(std::min<size_t>(ImageMemoryLimit(), size_t(LONG_MAX)));
    job->cinfo.src = &job->src;
    job->cinfo.progress = &job->progress;
}

void ReadHeaderAndStart(JpegJob *job)
{
    j_decompress_ptr cinfo = &job->cinfo;
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->jpeg_color_space == JCS_GRAYSCALE)
        cinfo->out_color_space = JCS_GRAYSCALE;
    else
#ifdef JCS_EXTENSIONS
        // Rows arrive blue, green, red, the image's own order: no swap pass.
        cinfo->out_color_space = JCS_EXT_BGR;
#else
        cinfo->out_color_space = JCS_RGB;
#endif
    jpeg_start_decompress(cinfo);
}

void ReadRows(JpegJob *job)
{
    j_decompress_ptr cinfo = &job->cinfo;
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION y = cinfo->output_scanline;
        const JDIMENSION left = cinfo->output_height - y;
        const JDIMENSION want =
            left < JDIMENSION(cinfo->rec_outbuf_height) ? left : JDIMENSION(cinfo->rec_outbuf_height);
        jpeg_read_scanlines(cinfo, job->rows + y, want > 0 ? want : 1);
    }
    jpeg_finish_decompress(cinfo);
}

// The one place libjpeg may jump to: runs a step and answers false when
// libjpeg reported an error (its text is in job->message).
bool Guarded(JpegJob *job, void (*step)(JpegJob *))
{
    if (setjmp(job->jump))
        return false;
    step(job);
    return true;
}

void Run(JpegJob &job, void (*step)(JpegJob *))
{
    if (!Guarded(&job, step))
        throw Exception(job.message);
}

struct DecompressObject {
    JpegJob &job;
    ~DecompressObject()
    {
        if (job.created)
            jpeg_destroy_decompress(&job.cinfo);
    }
};

uint16_t Dpi(double value)
{
    const double dpi = std::nearbyint(value);
    return dpi >= 0 && dpi <= 65535 ? uint16_t(dpi) : 0;
}

} // namespace

void TJpegGraphic::LoadImageFromStream(TStream &stream, int)
{
    std::vector<JOCTET> buffer(kSourceBuffer);
    JpegJob job;
    std::memset(&job, 0, sizeof job);
    job.stream = &stream;
    job.buffer = buffer.data();
    job.cinfo.err = jpeg_std_error(&job.err);
    job.err.error_exit = OnErrorExit;
    job.err.emit_message = OnEmitMessage;
    job.err.output_message = OnOutputMessage;
    job.err.trace_level = 0;
    job.cinfo.client_data = &job;
    job.src.init_source = InitSource;
    job.src.fill_input_buffer = FillInputBuffer;
    job.src.skip_input_data = SkipInputData;
    job.src.resync_to_restart = jpeg_resync_to_restart;
    job.src.term_source = TermSource;
    job.progress.progress_monitor = OnProgress;

    DecompressObject object{job};
    warnings_ = 0;
    Run(job, Create);
    try {
        Run(job, ReadHeaderAndStart);
        const j_decompress_ptr cinfo = &job.cinfo;
        TImageFormat format;
        if (cinfo->output_components == 1)
            format = ifGray256;
        else if (cinfo->output_components == 3)
            format = ifRgb24;
        else
            throw EJpegError("Invalid number of samples, " + std::to_string(cinfo->output_components));
        uint16_t xDpi = 0, yDpi = 0;
        if (cinfo->density_unit == 1) {
            xDpi = cinfo->X_density;
            yDpi = cinfo->Y_density;
        } else if (cinfo->density_unit == 2) {
            xDpi = Dpi(cinfo->X_density * 2.54);
            yDpi = Dpi(cinfo->Y_density * 2.54);
        }
        NewImage(int(cinfo->output_width), int(cinfo->output_height), format, nullptr, xDpi, yDpi);

        std::vector<JSAMPROW> rows(cinfo->output_height);
        for (JDIMENSION y = 0; y < cinfo->output_height; ++y)
            rows[y] = ScanLine(int(y));
        job.rows = rows.data();
        Run(job, ReadRows);
#ifndef JCS_EXTENSIONS
        if (format == ifRgb24)
            for (int y = 0; y < Height(); ++y)
                SwapRedBlue(ScanLine(y), size_t(Width()) * 3);
#endif
    } catch (...) {
        warnings_ = int(job.err.num_warnings);
        throw;
    }
    warnings_ = int(job.err.num_warnings);
}

void RegisterJpegGraphic()
{
    if (GraphicClassForFile("*.JPG"))
        return;
    RegisterGraphicClass("JPG", "JPEG", GraphicClassOf<TJpegGraphic>());
    RegisterGraphicClass("JPEG", "JPEG", GraphicClassOf<TJpegGraphic>());
}
