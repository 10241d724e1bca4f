#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small RGBA raster for the art generator: the pictures are drawn pixel by pixel, the way
// pixel art is, with y pointing down from the top-left corner as in the image file.

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB, opaque.
constexpr Rgba hex(uint32_t rgb, uint8_t a = 255)
{
    return Rgba { uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), a };
}

// Linear mix of two colours, t from 0 (a) to 1 (b), alpha included.
Rgba mix(Rgba a, Rgba b, float t);

// The same colour made darker (amount below 0) or lighter (above 0), alpha kept.
Rgba shade(Rgba c, float amount);

// A repeatable value in [0, 1) for a cell of a picture: the art has texture, not randomness,
// so the same build draws the same pixels.
float noise(int x, int y, uint32_t seed);

// Smooth value noise in [0, 1), periodic over `period` pixels horizontally so that a layer
// drawn with it wraps without a seam.
float smoothNoise(float x, float y, int period, uint32_t seed);

class Canvas final
{
public:
    Canvas(int width, int height);

    int width() const { return w; }
    int height() const { return h; }

    // Limits every later drawing to a rectangle (a cell of a sheet), so that nothing drawn for
    // one cell spills into its neighbours.
    void clip(int x, int y, int width, int height);

    // Writes a pixel, ignoring any outside the canvas or the clip rectangle.
    void set(int x, int y, Rgba c);
    // Draws c over the pixel with its alpha (source over).
    void blend(int x, int y, Rgba c);
    Rgba get(int x, int y) const;

    void fill(int x, int y, int width, int height, Rgba c);
    void blendFill(int x, int y, int width, int height, Rgba c);
    // A filled disc around a pixel centre, radius in pixels.
    void disc(float cx, float cy, float radius, Rgba c);
    void ellipse(float cx, float cy, float rx, float ry, Rgba c);
    // A line `thickness` pixels wide with round ends.
    void line(float x0, float y0, float x1, float y1, float thickness, Rgba c);

    // Copies a block of another canvas here, mirrored left for right when asked.
    void paste(
        const Canvas& from, int sx, int sy, int width, int height, int dx, int dy, bool mirror = false);

    // Writes a PNG; false when the file cannot be written.
    bool save(const std::string& path) const;

private:
    bool inside(int x, int y) const { return x >= clipX0 && y >= clipY0 && x < clipX1 && y < clipY1; }

    int w, h;
    int clipX0 = 0, clipY0 = 0, clipX1, clipY1;
    std::vector<Rgba> pixels;
};
