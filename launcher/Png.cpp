/*
 * Writes and reads 8-bit RGB and RGBA pictures as PNG files through libpng. The public functions
 * are thin: the writers choose the bytes per pixel for WritePixels, and the readers choose the
 * format for ReadPngAs. Pixels are packed row by row from the top with no padding, and failures
 * come back as false.
 */
#include "launcher/Png.h"

#include <cstdio>
#include <png.h>

namespace {

// The caller must supply at least width * height * channels bytes; the size of the vector is not
// checked.
bool WritePixels(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels, int channels) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // The failure is told by the caller, with the file's name: libpng's own line would be a second one.
    const auto quietError = [](png_structp p, png_const_charp) { png_longjmp(p, 1); };
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // An error inside the libpng calls below jumps back here with a nonzero value, and so lands in
    // the else branch and the clean-up.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, const_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * width * channels));
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose comes first so the file is closed even after a failure, and its result counts because
    // buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

} // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    return WritePixels(path, width, height, rgb, 3);
}

bool WritePngRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    return WritePixels(path, width, height, rgba, 4);
}

namespace {

bool ReadPngAs(const std::string& path, png_uint_32 format, int& width, int& height, std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = format;
    // The format has to be set before this, as PNG_IMAGE_SIZE works out the byte count from it.
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // Set only on success; after a failure the caller's width and height are unchanged, though the
    // pixel buffer may have been resized.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

} // namespace

bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
    return ReadPngAs(path, PNG_FORMAT_RGB, width, height, rgb);
}

bool ReadPngRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    return ReadPngAs(path, PNG_FORMAT_RGBA, width, height, rgba);
}
