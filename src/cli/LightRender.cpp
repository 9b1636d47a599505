#include "cli/LightRender.h"

#include "imaging/PlainPixels.h"
#include "imaging/SavedMetadata.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

namespace {

struct TSize {
    long long W = 0;
    long long H = 0;
};

struct TArgs {
    std::string Input, Output;
    TSize Screen { 1024, 768 };
    bool Resize = false;
    TSize ResizeTo;
};

// Names are printed as given; the module reads them as UTF-8, so only those are taken here.
bool IsUtf8(const char* s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        int extra = 0;
        if (*p < 0x80)
            extra = 0;
        else if (*p >= 0xC2 && *p <= 0xDF)
            extra = 1;
        else if (*p >= 0xE0 && *p <= 0xEF)
            extra = 2;
        else if (*p >= 0xF0 && *p <= 0xF4)
            extra = 3;
        else
            return false;
        const unsigned lead = *p++;
        for (int i = 0; i < extra; ++i, ++p)
            if ((*p & 0xC0) != 0x80)
                return false;
        if (extra == 2) {
            const unsigned second = p[-2];
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0))
                return false;
        } else if (extra == 3) {
            const unsigned second = p[-3];
            if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
                return false;
        }
    }
    return true;
}

// A positive number of plain digits; anything else is left to the module's messages.
bool PlainNumber(const std::string& text, long long& value)
{
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value > 0;
}

bool PlainSize(const std::string& text, TSize& size)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || text.find_first_of("xX", x + 1) != std::string::npos)
        return false;
    return PlainNumber(text.substr(0, x), size.W) && PlainNumber(text.substr(x + 1), size.H);
}

// The command line of a plain render, in the module's grammar; false for anything else.
bool ReadArgs(int argc, char** argv, TArgs& a)
{
    std::vector<std::string> positional;
    for (int i = 0; i < argc; ++i) {
        if (!IsUtf8(argv[i]))
            return false;
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--allow-damaged")
            continue; // matters only for a damaged photo, which goes to the module
        if (i + 1 >= argc || !IsUtf8(argv[i + 1]))
            return false;
        const std::string value = argv[++i];
        if (arg == "--screen") {
            if (!PlainSize(value, a.Screen))
                return false;
        } else if (arg == "--enlarge") {
            // Only text can become too small, and a plain render draws none.
            if (value != "yes" && value != "no")
                return false;
        } else if (arg == "--resize") {
            if (a.Resize || !PlainSize(value, a.ResizeTo))
                return false;
            a.Resize = true;
        } else {
            return false;
        }
    }
    if (positional.size() != 2)
        return false;
    a.Input = positional[0];
    a.Output = positional[1];
    return true;
}

bool IsJpegName(const std::string& name)
{
    const size_t slash = name.rfind('/');
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = file.rfind('.');
    if (file.empty() || dot == std::string::npos || file.size() - dot != 4)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(file[dot + 1 + i])) != "jpg"[i])
            return false;
    return true;
}

bool IsRegularFile(const std::string& name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The decoder and the encoder keep their own warnings and share one way out.
struct TJpegError {
    jpeg_error_mgr Pub;
    std::jmp_buf* Jump;
};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(*reinterpret_cast<TJpegError*>(cinfo->err)->Jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        cinfo->err->num_warnings++;
}

void OutputMessage(j_common_ptr) {}

void InitError(TJpegError& err)
{
    jpeg_std_error(&err.Pub);
    err.Pub.error_exit = ErrorExit;
    err.Pub.emit_message = EmitMessage;
    err.Pub.output_message = OutputMessage;
}

// The new file: without a name beside the target until it is complete (TAtomicFile), so a
// kill leaves nothing; the encoder writes it through a stdio stream of its own.
struct TOutput {
    std::unique_ptr<TAtomicFile> File;
    std::FILE* Stream = nullptr;
};

bool OpenBeside(const std::string& target, TOutput& out)
{
    // A target that is there but no plain file (a link, a folder) is the module's case.
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    out.File = std::make_unique<TAtomicFile>(target);
    if (!out.File->Open())
        return false;
    const int fd = dup(out.File->Handle());
    if (fd < 0 || !(out.Stream = fdopen(fd, "wb"))) {
        if (fd >= 0)
            close(fd);
        out.File->Discard();
        return false;
    }
    return true;
}

void Discard(TOutput& out)
{
    if (out.Stream)
        std::fclose(out.Stream);
    out.Stream = nullptr;
    if (out.File)
        out.File->Discard();
}

// Every byte out of the stream and checked, then flushed to the disk and named.
bool Commit(TOutput& out)
{
    const bool written = std::fflush(out.Stream) == 0 && std::ferror(out.Stream) == 0;
    const bool closed = std::fclose(out.Stream) == 0;
    out.Stream = nullptr;
    if (!written || !closed) {
        out.File->Discard();
        return false;
    }
    return out.File->Commit();
}

struct TPipeline {
    jpeg_decompress_struct In;
    jpeg_compress_struct Out;
    TJpegError InError, OutError;
    std::jmp_buf Jump;         // the encoder's errors, on the calling thread
    std::jmp_buf ProducerJump; // the decoder's, on its own thread
    std::FILE* Source = nullptr;
    bool InMade = false, OutMade = false;

    // Output rows handed from the decoder's thread to the encoder, Capacity at a time; each
    // side tells the other of its progress every Batch rows and before it waits (a wake-up for
    // every row costs more than a thumbnail's whole stretch). A small output (a thumbnail) is
    // made whole first, on one thread: its encoding is too little work to share.
    static constexpr int Rows64 = 64;
    static constexpr size_t SmallOutputBytes = size_t(1) << 20;
    int Capacity = Rows64;
    static constexpr int Batch = 16;
    std::vector<unsigned char> Rows;
    std::thread Producer;
    std::mutex Lock;
    std::condition_variable Changed;
    int Produced = 0; // rows made
    int Consumed = 0; // rows encoded
    bool Failed = false;
};

// The decoder's thread: makes the output rows into the pipeline's ring as room comes free,
// then reads the rest of the photo. Failed on an error or a warning (damaged data). No lock
// is held while libjpeg works, so its jump out skips none.
void Produce(TPipeline& p, bool same, int sw, int sh, int tw, int th, std::vector<unsigned char>& ring,
    std::vector<uint32_t>& column, std::vector<uint16_t>& narrow, std::vector<const uint8_t*>& rows,
    const Plain::TAxisWeights& wx, const Plain::TAxisWeights& wy)
{
    if (setjmp(p.ProducerJump)) {
        std::lock_guard lock(p.Lock);
        p.Failed = true;
        p.Changed.notify_all();
        return;
    }
    const size_t inBytes = size_t(sw) * 3, outBytes = size_t(tw) * 3;
    const int window = int(ring.size() / inBytes);
    int decoded = 0;
    auto slot = [&](int r) { return ring.data() + inBytes * size_t(r % window); };
    auto readUpTo = [&](int rowCount) {
        while (decoded < rowCount) {
            JSAMPROW row = slot(decoded);
            if (jpeg_read_scanlines(&p.In, &row, 1) != 1)
                return false;
            ++decoded;
        }
        return true;
    };
    auto fail = [&] {
        std::lock_guard lock(p.Lock);
        p.Failed = true;
        p.Changed.notify_all();
    };
    int consumed = 0; // as last heard from the encoder
    for (int y = 0; y < th; ++y) {
        if (y - consumed >= p.Capacity) {
            std::unique_lock lock(p.Lock);
            p.Produced = y;
            p.Changed.notify_all();
            p.Changed.wait(lock, [&] { return y - p.Consumed < p.Capacity || p.Failed; });
            if (p.Failed)
                return;
            consumed = p.Consumed;
        }
        uint8_t* out = p.Rows.data() + outBytes * size_t(y % p.Capacity);
        if (same) {
            if (!readUpTo(y + 1))
                return fail();
            std::memcpy(out, slot(y), outBytes);
        } else {
            const int first = wy.First[y], count = wy.Count[y];
            if (!readUpTo(first + count))
                return fail();
            for (int k = 0; k < count; ++k)
                rows[k] = slot(first + k);
            Plain::StretchRow(wx, wy, y, rows.data(), sw, tw, column.data(), narrow.data(), out);
        }
        if ((y + 1) % TPipeline::Batch == 0 || y + 1 == th) {
            std::lock_guard lock(p.Lock);
            p.Produced = y + 1;
            consumed = p.Consumed;
            p.Changed.notify_all();
        }
    }
    // The rest of the photo is read too: damage there makes it the module's case as well.
    if (!readUpTo(sh))
        return fail();
    jpeg_finish_decompress(&p.In);
    if (p.In.err->num_warnings > 0)
        return fail();
}

// Decodes Input at the reduction for the output, stretches and encodes into Output.File.
// False on any error or decoder warning. Everything libjpeg touches is in the pipeline or
// made before the jump point, so the longjmp skips no destructor.
bool Render(const TArgs& args, TSize& full, TSize& target, TRawMetadata& metadata, TOutput& output, TPipeline& p,
    std::vector<unsigned char>& ring, std::vector<uint32_t>& column,
    std::vector<uint16_t>& narrow, std::vector<const uint8_t*>& rows, Plain::TAxisWeights& wx, Plain::TAxisWeights& wy)
{
    InitError(p.InError);
    InitError(p.OutError);
    p.InError.Jump = p.OutError.Jump = &p.Jump;
    p.In.err = &p.InError.Pub;
    p.Out.err = &p.OutError.Pub;
    if (setjmp(p.Jump)) {
        // The encoder failed: the decoder's thread stops at its next row.
        if (p.Producer.joinable()) {
            {
                std::lock_guard lock(p.Lock);
                p.Failed = true;
                p.Changed.notify_all();
            }
            p.Producer.join();
        }
        return false;
    }
    jpeg_create_decompress(&p.In);
    p.InMade = true;
    jpeg_stdio_src(&p.In, p.Source);
    // The photo's metadata (EXIF and XMP, a colour profile, IPTC) is kept as the module keeps
    // it. A photo that has to be turned upright by its EXIF orientation, or whose colours come
    // through a profile, is the module's case: it turns and converts; this render does neither.
    for (int app : {1, 2, 13})
        jpeg_save_markers(&p.In, JPEG_APP0 + app, 0xFFFF);
    jpeg_read_header(&p.In, TRUE);
    if (p.In.marker_list) {
        std::string bytes("\xFF\xD8", 2);
        for (jpeg_saved_marker_ptr m = p.In.marker_list; m; m = m->next) {
            const unsigned length = m->data_length + 2;
            bytes += char(0xFF);
            bytes += char(m->marker);
            bytes += char(length >> 8);
            bytes += char(length & 0xFF);
            bytes.append(reinterpret_cast<const char*>(m->data), m->data_length);
        }
        bytes += std::string("\xFF\xD9", 2);
        metadata = ReadJpegMetadataBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        if (!metadata.Icc.empty() ||
            ExifOrientation(reinterpret_cast<const unsigned char*>(metadata.Exif.data()), metadata.Exif.size()) != 1)
            return false;
    }
    full = { p.In.image_width, p.In.image_height };
    // Grey and colour photos only (the module turns CMYK itself), baseline only (the module
    // bounds the scans of a progressive one).
    if (Plain::AbovePixelLimit(full.W, full.H) || p.In.progressive_mode ||
        (p.In.jpeg_color_space != JCS_YCbCr && p.In.jpeg_color_space != JCS_GRAYSCALE && p.In.jpeg_color_space != JCS_RGB))
        return false;
    TSize need = args.ResizeTo;
    if (!args.Resize) {
        need = full;
        Plain::LimitSaveSize(need.W, need.H);
    } else {
        // A resize beyond the saved photo's limit is stretched twice by the module.
        TSize limited = need;
        Plain::LimitSaveSize(limited.W, limited.H);
        if (limited.W != need.W || limited.H != need.H)
            return false;
    }
    target = need;
    const int denom = Plain::ReductionCovering(full.W, full.H, need.W, need.H);
    if (denom == 1)
        return false;
    p.In.out_color_space = JCS_RGB;
    p.In.scale_num = 1;
    p.In.scale_denom = unsigned(denom);
    p.In.dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(&p.In);
    const int sw = int(p.In.output_width), sh = int(p.In.output_height);
    const int tw = int(target.W), th = int(target.H);
    if (sw == full.W && sh == full.H)
        return false;
    const bool same = sw == tw && sh == th;
    int window = 1;
    if (!same) {
        wx = Plain::AxisWeights(sw, tw);
        wy = Plain::AxisWeights(sh, th);
        window = *std::max_element(wy.Count.begin(), wy.Count.end());
        column.resize(size_t(sw) * 3);
        narrow.resize(size_t(sw) * 3);
        rows.resize(size_t(window));
    }
    const size_t inBytes = size_t(sw) * 3;
    ring.resize(inBytes * size_t(window));
    const size_t outBytes = size_t(tw) * 3;
    jpeg_start_decompress(&p.In);
    if (p.In.output_components != 3)
        return false;

    jpeg_create_compress(&p.Out);
    p.OutMade = true;
    jpeg_stdio_dest(&p.Out, output.Stream);
    p.Out.image_width = JDIMENSION(tw);
    p.Out.image_height = JDIMENSION(th);
    p.Out.input_components = 3;
    p.Out.in_color_space = JCS_RGB;
    jpeg_set_defaults(&p.Out);
    jpeg_set_quality(&p.Out, 100, TRUE);
    p.Out.optimize_coding = TRUE;
    p.Out.dct_method = JDCT_ISLOW;
    for (int i = 0; i < p.Out.num_components; ++i) {
        p.Out.comp_info[i].h_samp_factor = 1;
        p.Out.comp_info[i].v_samp_factor = 1;
    }
    // The encoder's coefficient buffer (6 bytes a pixel, for the Huffman optimisation) comes
    // from the heap's top and is faulted in as huge pages: 4 KiB faults of fresh memory cost a
    // tenth of the render.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    const std::vector<TMetadataSegment> segments = SavedMetadataSegments(metadata, unsigned(tw), unsigned(th));
    // EXIF belongs first after the start of the file; readers take it for the JFIF header.
    for (const TMetadataSegment& segment : segments)
        if (segment.Code == JPEG_APP0 + 1 && segment.Data.rfind(std::string("Exif\0\0", 6), 0) == 0)
            p.Out.write_JFIF_header = FALSE;
    char* const heapBefore = static_cast<char*>(sbrk(0));
    jpeg_start_compress(&p.Out, TRUE);
    for (const TMetadataSegment& segment : segments)
        jpeg_write_marker(&p.Out, segment.Code, reinterpret_cast<const JOCTET*>(segment.Data.data()),
            unsigned(segment.Data.size()));
    char* const heapAfter = static_cast<char*>(sbrk(0));
    constexpr uintptr_t Huge = uintptr_t(2) << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(heapBefore) + Huge - 1) & ~(Huge - 1);
    if (reinterpret_cast<uintptr_t>(heapAfter) > from)
        madvise(reinterpret_cast<void*>(from), reinterpret_cast<uintptr_t>(heapAfter) - from, MADV_HUGEPAGE);

    // The decoder and the stretch run on a second thread, a few bands of output rows ahead
    // of the encoder: the two halves of a large output's work take about as long as each other.
    const bool small = size_t(th) * outBytes <= TPipeline::SmallOutputBytes;
    p.Capacity = small ? th : TPipeline::Rows64;
    p.Rows = std::vector<unsigned char>(size_t(p.Capacity) * outBytes);
    p.InError.Jump = &p.ProducerJump;
    if (small)
        Produce(p, same, sw, sh, tw, th, ring, column, narrow, rows, wx, wy);
    else
        p.Producer = std::thread([&] { Produce(p, same, sw, sh, tw, th, ring, column, narrow, rows, wx, wy); });
    int produced = 0; // as last heard from the decoder's thread
    bool failed = false;
    for (int y = 0; y < th && !failed; ++y) {
        if (y >= produced) {
            std::unique_lock lock(p.Lock);
            p.Consumed = y;
            p.Changed.notify_all();
            p.Changed.wait(lock, [&] { return p.Produced > y || p.Failed; });
            failed = p.Failed;
            produced = p.Produced;
            if (failed)
                break;
        }
        JSAMPROW row = p.Rows.data() + outBytes * size_t(y % p.Capacity);
        jpeg_write_scanlines(&p.Out, &row, 1);
        if ((y + 1) % TPipeline::Batch == 0) {
            std::lock_guard lock(p.Lock);
            p.Consumed = y + 1;
            produced = p.Produced;
            p.Changed.notify_all();
        }
    }
    if (p.Producer.joinable())
        p.Producer.join();
    if (p.Failed)
        return false;
    jpeg_finish_compress(&p.Out);
    return std::ferror(output.Stream) == 0;
}

void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...)
{
    va_list list;
    va_start(list, format);
    std::vprintf(format, list);
    va_end(list);
}

} // namespace

bool LightRender(int argc, char** argv, int& exitCode)
{
    TArgs args;
    if (!ReadArgs(argc, argv, args) || !IsRegularFile(args.Input) || !IsJpegName(args.Output))
        return false;
    TOutput output;
    TPipeline pipeline;
    pipeline.Source = std::fopen(args.Input.c_str(), "rb");
    if (!pipeline.Source)
        return false;
    if (!OpenBeside(args.Output, output)) {
        std::fclose(pipeline.Source);
        return false;
    }
    TSize full, target;
    TRawMetadata metadata;
    std::vector<unsigned char> ring;
    std::vector<uint32_t> column;
    std::vector<uint16_t> narrow;
    std::vector<const uint8_t*> rows;
    Plain::TAxisWeights wx, wy;
    const bool rendered = Render(args, full, target, metadata, output, pipeline, ring, column, narrow, rows, wx, wy);
    if (pipeline.OutMade)
        jpeg_destroy_compress(&pipeline.Out);
    if (pipeline.InMade)
        jpeg_destroy_decompress(&pipeline.In);
    std::fclose(pipeline.Source);
    if (!rendered) {
        Discard(output);
        return false;
    }
    if (!Commit(output))
        return false;

    int shownW = 0, shownH = 0;
    Plain::DisplaySize(int(full.W), int(full.H), int(args.Screen.W), int(args.Screen.H), shownW, shownH);
    if (shownW <= 0 || shownH <= 0) {
        shownW = int(full.W);
        shownH = int(full.H);
    }
    Print("loaded %s: %lldx%lld, shown at %dx%d for a %lldx%lld screen\n", args.Input.c_str(), full.W, full.H, shownW,
        shownH, args.Screen.W, args.Screen.H);
    if (args.Resize)
        Print("resized to %lldx%lld (photo now %lldx%lld)\n", target.W, target.H, target.W, target.H);
    Print("saved %s: JPEG %lldx%lld\n", args.Output.c_str(), target.W, target.H);
    exitCode = std::fflush(stdout) == 0 ? 0 : 1;
    return true;
}
