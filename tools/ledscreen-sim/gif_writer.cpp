/*
 * Writes an animation through giflib into a ".part" file and renames it to its final path once
 * complete. The order of calls is Open, AddFrame for each picture, then Finish; a non-null m_gif
 * marks the time between. When a giflib step fails in Open or AddFrame, Failed drops the partial
 * file and leaves the writer closed until the next Open. Colours are turned into palette indices
 * through m_index, which Open fills and IndexOf extends.
 */
#include "gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ledsim {
namespace {

uint32_t Key(const Rgb& c) { return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b; }

// Squared distance is enough for comparing, and its largest value, 3 * 255 * 255 = 195075, fits an
// int easily.
int Distance(const Rgb& a, const Rgb& b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

GifFileType* File(void* p) { return static_cast<GifFileType*>(p); }

std::string Reason(int code) {
    // giflib returns null for codes it has no text for, so the number is shown instead.
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "giflib error " + std::to_string(code);
}

}  // namespace

GifWriter::~GifWriter() { Abandon(); }

void GifWriter::Abandon() {
    if (m_gif == nullptr) return;
    int code = 0;
    EGifCloseFile(File(m_gif), &code);
    // Clearing the pointer makes a second call do nothing; the destructor relies on this after
    // Finish or Failed.
    m_gif = nullptr;
    remove(m_temp.c_str());
}

bool GifWriter::Failed(const char* step, std::string& error) {
    // The code has to be read before Abandon, which frees the structure holding it.
    const int code = m_gif != nullptr ? File(m_gif)->Error : 0;
    Abandon();
    error = "cannot write " + m_path + ": " + step + " failed (" + Reason(code) + ")";
    return false;
}

bool GifWriter::Open(const std::string& path, int width, int height, const std::vector<Rgb>& palette,
                     std::string& error) {
    // Reopening a writer in mid-animation discards the unfinished file; this must come before
    // m_temp is replaced, since Abandon removes the file by that name.
    Abandon();
    m_path = path;
    m_temp = path + ".part";
    m_width = width;
    m_height = height;
    m_frames = 0;
    m_index.clear();
    // GIF stores widths and heights in 16 bits, hence the upper limit.
    if (width < 1 || height < 1 || width > 65535 || height > 65535 || palette.empty()) {
        error = "cannot write " + path + ": the animation has no pixels";
        return false;
    }
    m_palette.assign(palette.begin(), palette.begin() + static_cast<long>(std::min<size_t>(palette.size(), 256)));
    // Opened here rather than by giflib, so that the file gets the usual
    // permissions (giflib would make it readable by its owner only).
    const int fd = open(m_temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot write " + m_temp + ": " + strerror(errno);
        return false;
    }
    int code = 0;
    m_gif = EGifOpenFileHandle(fd, &code);
    if (m_gif == nullptr) {
        close(fd);
        remove(m_temp.c_str());
        error = "cannot write " + m_temp + ": " + Reason(code);
        return false;
    }
    // A colour map holds a power of two of entries; the rest stay black.
    int entries = 2;
    while (entries < static_cast<int>(m_palette.size())) entries *= 2;
    ColorMapObject* map = GifMakeMapObject(entries, nullptr);
    if (map == nullptr) return Failed("the colour map", error);
    for (size_t i = 0; i < m_palette.size(); ++i) {
        map->Colors[i] = GifColorType{m_palette[i].r, m_palette[i].g, m_palette[i].b};
        // emplace keeps an existing entry, so a colour listed twice maps to its first index.
        m_index.emplace(Key(m_palette[i]), static_cast<uint8_t>(i));
    }
    // Set before the screen description, because that call writes the file's version header; the
    // loop and timing extensions belong to the 89a version.
    EGifSetGifVersion(File(m_gif), true);
    const int described = EGifPutScreenDesc(File(m_gif), width, height, 8, 0, map);
    // giflib keeps its own copy of the map, so this one is freed whether or not the call
    // succeeded.
    GifFreeMapObject(map);
    if (described == GIF_ERROR) return Failed("the screen description", error);

    // Loop for ever (the application extension browsers read).
    static const char kApp[] = "NETSCAPE2.0";
    static const unsigned char kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(File(m_gif), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(File(m_gif), 11, kApp) == GIF_ERROR ||
        EGifPutExtensionBlock(File(m_gif), 3, kLoop) == GIF_ERROR ||
        EGifPutExtensionTrailer(File(m_gif)) == GIF_ERROR) {
        return Failed("the loop extension", error);
    }
    return true;
}

// A colour outside the palette is compared with every entry once and the answer is cached. With
// black and (255,0,0) to choose from, (200,0,0) is 40000 from the first and 3025 from the second,
// so it gets index 1. On a tie the lower index wins.
uint8_t GifWriter::IndexOf(const Rgb& c) {
    auto it = m_index.find(Key(c));
    if (it != m_index.end()) return it->second;
    size_t best = 0;
    for (size_t i = 1; i < m_palette.size(); ++i) {
        if (Distance(c, m_palette[i]) < Distance(c, m_palette[best])) best = i;
    }
    m_index.emplace(Key(c), static_cast<uint8_t>(best));
    return static_cast<uint8_t>(best);
}

bool GifWriter::AddFrame(const RgbImage& image, const PixelBox& changed, int delayCs, std::string& error) {
    if (m_gif == nullptr) {
        error = "cannot write " + m_path + ": not open";
        return false;
    }
    // Refused without going through Failed: the file stays open, and a frame of the right size can
    // still follow.
    if (image.width != m_width || image.height != m_height) {
        error = "cannot write " + m_path + ": a frame of another size";
        return false;
    }
    PixelBox box = changed;
    // The first frame has to cover the whole canvas, since later ones only paint over parts of it.
    if (m_frames == 0) box = PixelBox{0, 0, m_width - 1, m_height - 1};
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, m_width - 1);
    box.y1 = std::min(box.y1, m_height - 1);
    // A frame without pixels cannot be stored, yet its delay still has to count, so the top left
    // pixel is written again.
    if (box.Empty()) box = PixelBox{0, 0, 0, 0};  // nothing changed: one pixel as it is

    GraphicsControlBlock gcb;
    // Leaving the previous pixels in place is what allows a frame to carry only its changed
    // rectangle.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    // The delay field has 16 bits, so the longest is 65535 hundredths, about 655 seconds.
    gcb.DelayTime = std::clamp(delayCs, 0, 65535);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const size_t extLen = EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(File(m_gif), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extLen), ext) == GIF_ERROR) {
        return Failed("a frame's timing", error);
    }
    const int w = box.x1 - box.x0 + 1;
    const int h = box.y1 - box.y0 + 1;
    if (EGifPutImageDesc(File(m_gif), box.x0, box.y0, w, h, false, nullptr) == GIF_ERROR) {
        return Failed("a frame's description", error);
    }
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int y = box.y0; y <= box.y1; ++y) {
        // x counts from the left edge of the box, while the image is addressed in whole-picture
        // coordinates.
        for (int x = 0; x < w; ++x) line[static_cast<size_t>(x)] = IndexOf(image.At(box.x0 + x, y));
        if (EGifPutLine(File(m_gif), line.data(), w) == GIF_ERROR) return Failed("a frame's pixels", error);
    }
    ++m_frames;
    return true;
}

bool GifWriter::Finish(std::string& error) {
    if (m_gif == nullptr) {
        error = "cannot write " + m_path + ": not open";
        return false;
    }
    int code = 0;
    // Closing writes the end of the GIF and flushes the file, so an error here means an incomplete
    // animation. giflib frees its structure in the process, which is why m_gif is cleared before
    // the result is checked.
    const int closed = EGifCloseFile(File(m_gif), &code);
    m_gif = nullptr;
    if (closed == GIF_ERROR) {
        remove(m_temp.c_str());
        error = "cannot write " + m_path + ": " + Reason(code);
        return false;
    }
    // The temporary file lies in the same directory, so the rename replaces any earlier animation
    // in one step, and a reader sees either the old file or the new one.
    if (rename(m_temp.c_str(), m_path.c_str()) != 0) {
        remove(m_temp.c_str());
        error = "cannot write " + m_path + ": " + strerror(errno);
        return false;
    }
    return true;
}

}  // namespace ledsim
