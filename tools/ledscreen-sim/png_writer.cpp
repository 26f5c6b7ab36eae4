/*
 * Writes a picture to disk through libpng. WritePng checks the pixel count, builds one pointer per
 * row and lets EncodePng fill a .part file, which is renamed to the final path only after it has
 * been closed without error, and removed on failure.
 */
#include "png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ledsim {
namespace {

// The libpng part, kept free of objects with destructors because libpng
// reports errors by a long jump back into it.
bool EncodePng(FILE* file, const RgbImage& image, png_bytep* rows, const char** error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        *error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "libpng could not start";
        return false;
    }
    // A libpng error while writing returns here a second time with a non-zero value. png and info
    // are set before this point and not changed between it and the error, so they still hold what
    // must be freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "libpng failed while writing";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const RgbImage& image, std::string& error) {
    // The row pointers below rely on this size: a 4 by 2 picture must hold 4 * 2 * 3 = 24 bytes,
    // and its row 1 starts at byte 12.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
        error = "the picture has no pixels";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 3);
    }
    const std::string temp = path + ".part";
    FILE* file = fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + temp + ": " + strerror(errno);
        return false;
    }
    const char* why = nullptr;
    bool ok = EncodePng(file, image, rows.data(), &why);
    // The file is closed on failure too. Buffered data may be written only now, so an error here,
    // such as a full disk, counts as a failure.
    if (fclose(file) != 0 && ok) {
        ok = false;
        why = strerror(errno);
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        why = strerror(errno);
    }
    if (!ok) {
        remove(temp.c_str());
        error = "cannot write " + path + ": " + (why != nullptr ? why : "unknown error");
    }
    return ok;
}

}  // namespace ledsim
