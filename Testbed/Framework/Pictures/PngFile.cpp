/*
 * Writes a picture as an 8-bit RGB PNG, row by row, into a part file that takes the final name
 * once it is complete. A failure in libpng, in closing or in renaming comes back as false with an
 * error, and the part is removed.
 */
#include "Framework/Pictures/PictureFiles.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
// libpng reports its errors through longjmp; nothing here needs unwinding past it.
bool writePngRows(FILE* file, const Picture& picture)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp returns 0 on the way in; an error in a libpng call below jumps back here with another
    // value, so one clean-up serves them all.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    size_t rowBytes = static_cast<size_t>(picture.width) * Picture::k_channels;
    for (int row = 0; row < picture.height; ++row)
        png_write_row(png, &picture.rgb[row * rowBytes]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool writePng(const std::string& path, const Picture& picture, std::string& error)
{
    std::string part = partFilePath(path);
    FILE* file = std::fopen(part.c_str(), "wb");
    if (file == nullptr)
    {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    bool written = writePngRows(file, picture);
    // Closing flushes what stdio still buffers, so a full disk may show only here. The file is
    // closed even after failed rows, before the part is removed.
    bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        error = "cannot write '" + path + "': the disk refused the picture";
        std::remove(part.c_str());
        return false;
    }
    return nameFinishedFile(part, path, error);
}
