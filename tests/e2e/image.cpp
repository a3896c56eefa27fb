/*
 * Counts the pixels a caller's predicate accepts and writes the picture to disk, as PNG through
 * libpng's simplified interface or as binary PPM. Both writers emit pixels in stored order, top
 * row first, so the vector must hold width times height entries. Each channel is narrowed to one
 * byte and must therefore lie in 0 to 255.
 */
#include "image.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

int Image::count(const std::function<bool(Rgb)>& match) const
{
    int n = 0;
    for (const Rgb& p : pixels)
        n += match(p) ? 1 : 0;
    return n;
}

void Image::writePng(const std::string& path) const
{
    std::vector<unsigned char> rgb;
    rgb.reserve(pixels.size() * 3);
    for (const Rgb& p : pixels) {
        rgb.push_back(static_cast<unsigned char>(p.r));
        rgb.push_back(static_cast<unsigned char>(p.g));
        rgb.push_back(static_cast<unsigned char>(p.b));
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 means tightly packed rows of width * 3 bytes.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path);
}

// Plain PPM, which a test in another language reads in a few lines.
void Image::writePpm(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (const Rgb& p : pixels)
        out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
    // A stream keeps its failed state, so this test also catches a file that could not be opened.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}
