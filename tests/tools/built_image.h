#pragma once

#include <stb_image.h>

#include <cstddef>
#include <string>

// An image of the built data tree, decoded to RGBA, by texture key.
struct BuiltImage {
    int width = 0, height = 0;
    unsigned char* pixels = nullptr;

    explicit BuiltImage(const std::string& key)
    {
        int channels = 0;
        pixels = stbi_load(("data/images/" + key).c_str(), &width, &height, &channels, 4);
    }
    ~BuiltImage() { stbi_image_free(pixels); }
    BuiltImage(const BuiltImage&) = delete;
    BuiltImage& operator=(const BuiltImage&) = delete;

    const unsigned char* at(int x, int y) const { return pixels + (size_t(y) * width + x) * 4; }

    // How many pixels of the rectangle are not fully transparent.
    int opaqueIn(int x0, int y0, int w, int h) const
    {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                n += at(x, y)[3] > 0;
        return n;
    }
};
