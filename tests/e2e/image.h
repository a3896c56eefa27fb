// A capture of a window: its pixels, compared and counted, and written out
// as PNG for people or as PPM for the browser tests.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Image& o) const { return width == o.width && height == o.height && pixels == o.pixels; }
    int count(const std::function<bool(Rgb)>& match) const;
    void writePng(const std::string& path) const;
    void writePpm(const std::string& path) const;
};

constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb GREEN{0, 255, 0};
constexpr Rgb RING_BLUE{0, 0, 191};
