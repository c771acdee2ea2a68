#include "platform/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/error.h"
#include "platform/pictureroom.h"

namespace vdl::platform {
namespace {

constexpr const char* kBadJpeg = "Virheellinen JPEG-kuva";

// A header may claim up to 65535 x 65535 pixels. Camera pictures are far smaller (8K video is
// 33 megapixels); anything above this is refused before a buffer is allocated, so a forged
// header cannot make us allocate gigabytes.
constexpr long long kMaxPixels = 64LL * 1000 * 1000;
// libjpeg keeps the coefficients of a progressive picture in memory; bound what it may take.
constexpr long kMaxLibraryMemory = 1024L * 1024 * 1024;
// Every scan of a progressive picture costs a pass over the whole picture. Real encoders
// write about ten; a forged file with thousands of tiny scans would keep a camera thread busy
// for minutes.
constexpr int kMaxScans = 500;

// libjpeg reports errors through error_exit, which must not return. The default one calls
// exit(); ours jumps back to the call that started the work. Only trivially destructible
// objects live in the frames between, so the jump skips no destructor.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int scans;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Warnings that mean the compressed data itself is damaged. A picture that ends early is a
// frame cut off in transit, and after a bad code the rest of the picture is noise: libjpeg
// would fill it with grey or garbage and carry on, but such a frame must not reach the views,
// and motion detection would take the noise for movement. They fail like any other corrupt
// picture. libjpeg-turbo's fast Huffman path decodes a bad code as zero without a warning, so
// damage inside the scan is caught only when the scan then runs into a marker. Unread bytes
// before a marker are not taken as damage: some cameras pad their pictures there.
bool DamagedData(const ErrorManager& err) {
    switch (err.pub.msg_code) {
        case JWRN_JPEG_EOF:
            // Also a picture whose end marker alone is missing: the decoder reads ahead, so
            // it cannot be told from one cut inside its last bytes.
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_MUST_RESYNC:
            return true;
        default:
            return false;
    }
}

// Warnings and trace messages all come through here. Other warnings (stray bytes before a
// marker, an unknown JFIF revision, a bad ICC marker) are tolerated silently.
void EmitMessage(j_common_ptr cinfo, int msg_level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (msg_level < 0) {
        if (DamagedData(*err)) std::longjmp(err->jump, 1);
        ++err->pub.num_warnings;
        return;
    }
    if (err->pub.msg_code == JTRC_SOS && ++err->scans > kMaxScans) std::longjmp(err->jump, 1);
}

void OutputNothing(j_common_ptr) {}

void InitErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputNothing;
    err.scans = 0;
}

// Adobe writes CMYK inverted (0 = full ink) and says so with its APP14 marker; other writers
// store plain ink amounts.
inline void CmykToBgr(const std::uint8_t* src, std::uint8_t* dst, int count, bool inverted) {
    for (int i = 0; i < count; ++i, src += 4, dst += 3) {
        unsigned c = src[0], m = src[1], y = src[2], k = src[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        dst[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
        dst[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        dst[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    }
}

inline void BgrToGray(const std::uint8_t* src, std::uint8_t* dst, int count) {
    for (int i = 0; i < count; ++i, src += 3) {
        // ITU-R BT.601 weights, as libjpeg uses for its own grey conversion.
        dst[i] = static_cast<std::uint8_t>(
            (src[0] * 7471u + src[1] * 38470u + src[2] * 19595u + 32768u) >> 16);
    }
}

// The decompression object and everything the error path has to free. Kept outside the
// setjmp frame so its values are well defined after a jump.
struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::uint8_t* cmyk_row = nullptr;  // malloc'd; only for CMYK pictures
    std::uint8_t* bgr_row = nullptr;   // malloc'd; only for CMYK pictures decoded to grey
};

void ReleaseDecoder(Decoder& d) {
    jpeg_destroy_decompress(&d.cinfo);
    std::free(d.cmyk_row);
    std::free(d.bgr_row);
    d.cmyk_row = nullptr;
    d.bgr_row = nullptr;
}

bool CheckSize(const jpeg_decompress_struct& cinfo) {
    return cinfo.image_width > 0 && cinfo.image_height > 0 &&
           static_cast<long long>(cinfo.image_width) * cinfo.image_height <= kMaxPixels;
}

// Returns false on any library error; out is left null then.
bool RunDecode(Decoder& d, std::span<const std::uint8_t> data, int scale_denom, bool grayscale,
               QImage& out) {
    InitErrors(d.err);
    d.cinfo.err = &d.err.pub;
    if (setjmp(d.err.jump)) {
        ReleaseDecoder(d);
        return false;
    }
    jpeg_create_decompress(&d.cinfo);
    d.cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
    jpeg_mem_src(&d.cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.cinfo, TRUE);
    if (!CheckSize(d.cinfo)) {
        ReleaseDecoder(d);
        return false;
    }

    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk) {
        d.cinfo.out_color_space = JCS_CMYK;
    } else if (grayscale) {
        d.cinfo.out_color_space = JCS_GRAYSCALE;
    } else {
        d.cinfo.out_color_space = JCS_EXT_BGR;
    }
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = static_cast<unsigned>(scale_denom);
    // The fast integer transform and plain upsampling: a little less exact, clearly quicker,
    // and camera pictures are shown and compared, not edited.
    d.cinfo.dct_method = JDCT_IFAST;
    d.cinfo.do_fancy_upsampling = FALSE;

    jpeg_start_decompress(&d.cinfo);
    const int width = static_cast<int>(d.cinfo.output_width);
    const int height = static_cast<int>(d.cinfo.output_height);
    // Into a picture with the room a converter reads past its rows: the live roads show and
    // re-encode the decoded picture where it is, with no copy of every frame.
    out = RoomyPicture(QSize(width, height),
                       grayscale ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    if (out.isNull()) {
        ReleaseDecoder(d);
        return false;
    }

    if (cmyk) {
        const bool inverted = d.cinfo.saw_Adobe_marker != 0;
        d.cmyk_row = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(width) * 4));
        if (grayscale)
            d.bgr_row =
                static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(width) * 3));
        if (!d.cmyk_row || (grayscale && !d.bgr_row)) {
            ReleaseDecoder(d);
            return false;
        }
        while (d.cinfo.output_scanline < d.cinfo.output_height) {
            const int y = static_cast<int>(d.cinfo.output_scanline);
            JSAMPROW row = d.cmyk_row;
            if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) break;
            if (grayscale) {
                CmykToBgr(d.cmyk_row, d.bgr_row, width, inverted);
                BgrToGray(d.bgr_row, out.scanLine(y), width);
            } else {
                CmykToBgr(d.cmyk_row, out.scanLine(y), width, inverted);
            }
        }
    } else {
        // Straight into the picture's own rows; each row has room past its pixels, so every
        // row is addressed through scanLine rather than assumed contiguous.
        constexpr int kBatch = 16;
        JSAMPROW rows[kBatch];
        while (d.cinfo.output_scanline < d.cinfo.output_height) {
            const int y = static_cast<int>(d.cinfo.output_scanline);
            const int n = std::min(kBatch, height - y);
            for (int i = 0; i < n; ++i) rows[i] = out.scanLine(y + i);
            if (jpeg_read_scanlines(&d.cinfo, rows, static_cast<JDIMENSION>(n)) == 0) break;
        }
    }
    if (d.cinfo.output_scanline < d.cinfo.output_height) {
        ReleaseDecoder(d);
        return false;
    }
    // Reading on to the end marker shows whether the scan data was used up exactly.
    jpeg_finish_decompress(&d.cinfo);
    ReleaseDecoder(d);
    return true;
}

bool RunReadInfo(Decoder& d, std::span<const std::uint8_t> data, JpegInfo& info) {
    InitErrors(d.err);
    d.cinfo.err = &d.err.pub;
    if (setjmp(d.err.jump)) {
        ReleaseDecoder(d);
        return false;
    }
    jpeg_create_decompress(&d.cinfo);
    jpeg_mem_src(&d.cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.cinfo, TRUE);
    info.width = static_cast<int>(d.cinfo.image_width);
    info.height = static_cast<int>(d.cinfo.image_height);
    info.components = d.cinfo.num_components;
    const bool ok = d.cinfo.image_width > 0 && d.cinfo.image_height > 0;
    ReleaseDecoder(d);
    return ok;
}

// Compressed output grows in a malloc'd buffer that the encoder owns. libjpeg's own memory
// destination frees its old buffer when it grows and only reports the new one at the end,
// so after an error midway the caller would hold a freed pointer; this one never does.
struct Encoder {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    jpeg_destination_mgr dest;
    unsigned char* buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t size = 0;
};

constexpr std::size_t kFirstOutputSize = 64 * 1024;

Encoder& EncoderOf(j_compress_ptr cinfo) {
    return *static_cast<Encoder*>(cinfo->client_data);
}

void InitDestination(j_compress_ptr cinfo) {
    Encoder& e = EncoderOf(cinfo);
    e.buffer = static_cast<unsigned char*>(std::malloc(kFirstOutputSize));
    if (!e.buffer) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    e.capacity = kFirstOutputSize;
    e.size = 0;
    e.dest.next_output_byte = e.buffer;
    e.dest.free_in_buffer = e.capacity;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    // Called only when the whole buffer is full.
    Encoder& e = EncoderOf(cinfo);
    const std::size_t grown = e.capacity * 2;
    auto* bigger = static_cast<unsigned char*>(std::realloc(e.buffer, grown));
    if (!bigger) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    e.buffer = bigger;
    e.dest.next_output_byte = e.buffer + e.capacity;
    e.dest.free_in_buffer = grown - e.capacity;
    e.capacity = grown;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    Encoder& e = EncoderOf(cinfo);
    e.size = e.capacity - e.dest.free_in_buffer;
}

bool RunEncode(Encoder& e, const QImage& bgr, int quality) {
    InitErrors(e.err);
    e.cinfo.err = &e.err.pub;
    if (setjmp(e.err.jump)) {
        jpeg_destroy_compress(&e.cinfo);
        return false;
    }
    jpeg_create_compress(&e.cinfo);
    e.cinfo.client_data = &e;
    e.dest.init_destination = InitDestination;
    e.dest.empty_output_buffer = EmptyOutputBuffer;
    e.dest.term_destination = TermDestination;
    e.cinfo.dest = &e.dest;
    e.cinfo.image_width = static_cast<JDIMENSION>(bgr.width());
    e.cinfo.image_height = static_cast<JDIMENSION>(bgr.height());
    e.cinfo.input_components = 3;
    e.cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, quality, TRUE);
    jpeg_start_compress(&e.cinfo, TRUE);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        // libjpeg's row type is not const, but it only reads the rows it is given.
        JSAMPROW row =
            const_cast<JSAMPROW>(bgr.constScanLine(static_cast<int>(e.cinfo.next_scanline)));
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    jpeg_destroy_compress(&e.cinfo);
    return true;
}

// A colour picture quantised by libjpeg to at most `colours` colours (two-pass, dithered), as
// an 8-bit indexed picture with its colour table. False on any library error.
bool RunDecodePalette(Decoder& d, std::span<const std::uint8_t> data, int colours, QImage& out) {
    InitErrors(d.err);
    d.cinfo.err = &d.err.pub;
    if (setjmp(d.err.jump)) {
        ReleaseDecoder(d);
        return false;
    }
    jpeg_create_decompress(&d.cinfo);
    d.cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
    jpeg_mem_src(&d.cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.cinfo, TRUE);
    if (!CheckSize(d.cinfo) || d.cinfo.jpeg_color_space == JCS_CMYK ||
        d.cinfo.jpeg_color_space == JCS_YCCK) {
        ReleaseDecoder(d);
        return false;
    }
    d.cinfo.out_color_space = JCS_RGB;
    d.cinfo.quantize_colors = TRUE;
    d.cinfo.desired_number_of_colors = colours;
    d.cinfo.two_pass_quantize = TRUE;
    jpeg_start_decompress(&d.cinfo);
    const int width = static_cast<int>(d.cinfo.output_width);
    const int height = static_cast<int>(d.cinfo.output_height);
    out = QImage(width, height, QImage::Format_Indexed8);
    if (out.isNull() || !d.cinfo.colormap) {
        ReleaseDecoder(d);
        return false;
    }
    // The table is kept in plain storage until the last library call: a jump skips
    // destructors, so nothing that owns memory may live in this frame meanwhile.
    QRgb colours_used[256];
    const int count = std::clamp(d.cinfo.actual_number_of_colors, 0, 256);
    const bool grey = d.cinfo.out_color_components == 1;
    for (int i = 0; i < count; ++i) {
        const int r = d.cinfo.colormap[0][i];
        colours_used[i] =
            grey ? qRgb(r, r, r) : qRgb(r, d.cinfo.colormap[1][i], d.cinfo.colormap[2][i]);
    }
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW row = out.scanLine(static_cast<int>(d.cinfo.output_scanline));
        if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) break;
    }
    if (d.cinfo.output_scanline < d.cinfo.output_height) {
        ReleaseDecoder(d);
        return false;
    }
    jpeg_finish_decompress(&d.cinfo);
    ReleaseDecoder(d);
    out.setColorTable(QList<QRgb>(colours_used, colours_used + count));
    return true;
}

}  // namespace

JpegInfo ReadJpegInfo(std::span<const std::uint8_t> data) {
    if (data.empty()) throw VdlError(kBadJpeg);
    Decoder d{};
    JpegInfo info;
    if (!RunReadInfo(d, data, info)) throw VdlError(kBadJpeg);
    return info;
}

int JpegScaleFor(QSize full, QSize shown) {
    if (full.isEmpty() || shown.isEmpty()) return 1;
    for (const int d : {8, 4, 2}) {
        const int w = (full.width() + d - 1) / d;
        const int h = (full.height() + d - 1) / d;
        if (w >= shown.width() && h >= shown.height()) return d;
    }
    return 1;
}

QImage DecodeJpeg(std::span<const std::uint8_t> data, int scale_denom, bool grayscale) {
    if (scale_denom != 1 && scale_denom != 2 && scale_denom != 4 && scale_denom != 8)
        throw VdlError("Virheellinen JPEG-kuvan pienennys");
    if (data.empty()) throw VdlError(kBadJpeg);
    Decoder d{};
    QImage out;
    if (!RunDecode(d, data, scale_denom, grayscale, out)) throw VdlError(kBadJpeg);
    return out;
}

std::vector<std::uint8_t> EncodeJpeg(const QImage& image, int quality) {
    if (image.isNull()) throw VdlError("Tyhjää kuvaa ei voi pakata JPEG-muotoon");
    const QImage bgr = image.format() == QImage::Format_BGR888
                           ? image
                           : image.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull()) throw VdlError("JPEG-pakkaus epäonnistui");
    Encoder e{};
    const bool ok = RunEncode(e, bgr, std::clamp(quality, 1, 100));
    std::vector<std::uint8_t> result;
    if (ok && e.buffer) result.assign(e.buffer, e.buffer + e.size);
    std::free(e.buffer);
    if (!ok) throw VdlError("JPEG-pakkaus epäonnistui");
    return result;
}

QImage DecodeJpegPalette(std::span<const std::uint8_t> data, int colours) {
    if (data.empty() || colours < 2 || colours > 256) throw VdlError(kBadJpeg);
    Decoder d{};
    QImage out;
    if (!RunDecodePalette(d, data, colours, out)) throw VdlError(kBadJpeg);
    return out;
}

}  // namespace vdl::platform
