/*
 * Implements the RGBA raster used by the art tools: colour helpers, hash-based noise, and a Canvas
 * whose drawing calls all end in set or blend, which drop pixels outside the clip rectangle.
 * Shapes are rasterised by testing each pixel's centre (x+0.5, y+0.5) against the shape, so a disc
 * of radius 1 at (2,2) covers the four pixels around that point.
 */
#include "tools/art/canvas.h"

#include <algorithm>
#include <cmath>

#include <stb_image_write.h>

Rgba mix(Rgba a, Rgba b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    // Channels promote to int, so a falling channel gives a negative difference instead of
    // wrapping; with 0 to 255 at t=0.5 the result is lround(127.5)=128.
    auto m = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return Rgba { m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a) };
}

Rgba shade(Rgba c, float amount)
{
    // Darkening mixes towards black and lightening towards white, by |amount|, which mix clamps to
    // 1; the target carries c's alpha.
    Rgba target = amount < 0 ? Rgba { 0, 0, 0, c.a } : Rgba { 255, 255, 255, c.a };
    Rgba out = mix(c, target, std::fabs(amount));
    out.a = c.a;
    return out;
}

float noise(int x, int y, uint32_t seed)
{
    // Unsigned multiplication wraps modulo 2^32, so negative coordinates are valid and the same
    // inputs always give the same value.
    uint32_t n = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    n = (n ^ (n >> 13)) * 1274126177u;
    n ^= n >> 16;
    // Keeps the low 24 bits and divides by 2^24, giving a value in [0, 1) that a float holds
    // exactly.
    return float(n & 0xFFFFFF) / float(0x1000000);
}

float smoothNoise(float x, float y, int period, uint32_t seed)
{
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // Only x wraps; the double modulo keeps negatives in range, so with period 13 wrap(-1) is 12.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    auto at = [&](int ix, int iy) { return noise(wrap(ix), iy, seed); };
    // Smoothstep weights 3f²-2f³ flatten the blend near lattice points, so the surface has no
    // kinks across cell edges.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// The clip rectangle starts as the whole canvas, and every pixel starts as transparent black.
Canvas::Canvas(int width, int height)
    : w(width)
    , h(height)
    , clipX1(width)
    , clipY1(height)
    , pixels(size_t(width) * height)
{
}

// Intersects the request with the canvas, not with the previous clip, so a later call can widen it
// again; a width or height of zero or less clips everything.
void Canvas::clip(int x, int y, int width, int height)
{
    clipX0 = std::max(0, x);
    clipY0 = std::max(0, y);
    clipX1 = std::min(w, x + width);
    clipY1 = std::min(h, y + height);
}

void Canvas::set(int x, int y, Rgba c)
{
    if (inside(x, y))
        pixels[size_t(y) * w + x] = c;
}

Rgba Canvas::get(int x, int y) const
{
    // Reads ignore the clip and are bounded only by the canvas; outside it they give transparent
    // black, which paste then writes as such.
    if (x >= 0 && y >= 0 && x < w && y < h)
        return pixels[size_t(y) * w + x];
    return Rgba {};
}

void Canvas::blend(int x, int y, Rgba c)
{
    if (!inside(x, y) || c.a == 0)
        return;
    Rgba& d = pixels[size_t(y) * w + x];
    // Opaque sources and empty destinations are copied directly, which also avoids dividing by a
    // zero output alpha.
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    // Non-premultiplied source over: out alpha is sa + da(1-sa) and each channel is weighted by
    // its share of it, so white at alpha 128 over opaque black gives oa=1 and red 128.
    float sa = c.a / 255.0f, da = d.a / 255.0f;
    float oa = sa + da * (1 - sa);
    auto ch
        = [&](uint8_t s, uint8_t dst) { return uint8_t(std::lround((s * sa + dst * da * (1 - sa)) / oa)); };
    d = Rgba { ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), uint8_t(std::lround(oa * 255)) };
}

void Canvas::fill(int x, int y, int width, int height, Rgba c)
{
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i)
            set(i, j, c);
}

void Canvas::blendFill(int x, int y, int width, int height, Rgba c)
{
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i)
            blend(i, j, c);
}

void Canvas::disc(float cx, float cy, float radius, Rgba c)
{
    ellipse(cx, cy, radius, radius, c);
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, Rgba c)
{
    if (rx <= 0 || ry <= 0)
        return;
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f)
                blend(x, y, c);
        }
}

void Canvas::line(float x0, float y0, float x1, float y1, float thickness, Rgba c)
{
    float r = thickness * 0.5f;
    float vx = x1 - x0, vy = y1 - y0, len2 = vx * vx + vy * vy;
    int minX = int(std::floor(std::min(x0, x1) - r)), maxX = int(std::ceil(std::max(x0, x1) + r));
    int minY = int(std::floor(std::min(y0, y1) - r)), maxY = int(std::ceil(std::max(y0, y1) + r));
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // Projects the pixel centre onto the segment and clamps t to its ends, so distance is
            // measured to the nearest point and the caps come out round; a zero-length line
            // becomes a disc.
            float t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f) : 0.0f;
            float dx = px - vx * t, dy = py - vy * t;
            if (dx * dx + dy * dy <= r * r)
                blend(x, y, c);
        }
}

void Canvas::paste(const Canvas& from, int sx, int sy, int width, int height, int dx, int dy, bool mirror)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Mirroring reads the source columns right to left within the block.
            int fx = mirror ? sx + width - 1 - x : sx + x;
            set(dx + x, dy + y, from.get(fx, sy + y));
        }
}

bool Canvas::save(const std::string& path) const
{
    // Passes four channels per pixel with a row stride of w*4 bytes, one Rgba per pixel.
    return stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4) != 0;
}
