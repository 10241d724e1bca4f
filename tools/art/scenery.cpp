/*
 * Paints the parallax background layers and a few small images. Each layer is 640 by 360 and meant
 * to repeat horizontally: ridges use whole numbers of waves per layer width, and trees and mist
 * banks are drawn three times, shifted a layer width left and right, so shapes cut at one edge
 * continue at the other. All variation comes from noise with fixed seeds, so repeated runs give
 * the same pixels.
 */
#include "tools/art/scenery.h"

#include <algorithm>
#include <cmath>

namespace
{

// Size of every background layer; ridge and the shifted copies use layerWidth as the repeat
// period.
constexpr int layerWidth = 640;
constexpr int layerHeight = 360;
constexpr float tau = 6.2831853f;

// A ridge line that repeats every layerWidth pixels, so the layer tiles without a seam.
float ridge(int x, float base, std::initializer_list<std::pair<int, float>> waves, float phase)
{
    float y = base;
    // Wave k completes k whole cycles across layerWidth and phase*k only shifts it, so the sum has
    // the same value at x and x+640.
    for (auto [k, a] : waves)
        y += a * std::sin(tau * k * x / layerWidth + phase * k);
    return y;
}

Canvas sky()
{
    Canvas c(layerWidth, layerHeight);
    for (int y = 0; y < layerHeight; ++y)
        for (int x = 0; x < layerWidth; ++x) {
            // Two-part gradient: the top 55% goes from deep blue to mid blue, the rest from there
            // to a warm horizon.
            float t = y / float(layerHeight);
            Rgba col = t < 0.55f ? mix(hex(0x2b3a72), hex(0x7286bf), t / 0.55f)
                                 : mix(hex(0x7286bf), hex(0xf0cfa8), (t - 0.55f) / 0.45f);
            // banded like a palette-limited sky: a few steps with dithered edges
            float n = smoothNoise(x / 48.0f, y / 14.0f, layerWidth / 48, 301);
            // clouds keep to a band of the upper sky, thinning towards its edges
            float band = 1 - std::pow((y - 130) / 90.0f, 2.0f);
            // band is 1 at y=130 and 0 at y=40 and y=220; outside that range both factors can be
            // negative and give a positive product, which the band>0 test rejects.
            float cloud = (n - 0.62f + 0.15f * std::sin(y * 0.09f)) * band;
            if (cloud > 0 && band > 0)
                col = mix(col, hex(0xfbe8d8), std::min(0.7f, cloud * 4));
            // Stars: in the upper 150 rows about one pixel in 400 passes the threshold.
            if (y < 150 && noise(x, y, 302) > 0.9975f)
                col = hex(0xf8f4ff);
            c.set(x, y, col);
        }
    return c;
}

Canvas hills()
{
    Canvas c(layerWidth, layerHeight);
    for (int x = 0; x < layerWidth; ++x) {
        // The far ridge has the smaller base, so it sits higher on screen, and is painted first so
        // the near ridge covers its lower part.
        float far = ridge(x, 200, { { 1, 18 }, { 3, 10 }, { 7, 4 } }, 0.4f);
        float near = ridge(x, 250, { { 2, 16 }, { 5, 7 }, { 11, 2 } }, 1.9f);
        for (int y = int(far); y < layerHeight; ++y)
            c.set(x, y, mix(hex(0x8a98c0), hex(0x6f82ad), (y - far) / 120));
        for (int y = int(near); y < layerHeight; ++y)
            c.set(x, y, mix(hex(0x5f7f92), hex(0x4a6676), (y - near) / 100));
        // A lighter pixel on each ridge line marks its crest.
        c.set(x, int(far), hex(0xa8b4d4));
        c.set(x, int(near), hex(0x7e9cac));
    }
    return c;
}

void silhouetteTree(Canvas& c, int cx, int ground, int height, bool pine, Rgba body, Rgba rim)
{
    // Drawing at -640, 0 and +640 lets a tree crossing an edge reappear at the other; set drops
    // the pixels off the canvas.
    for (int shift : { -layerWidth, 0, layerWidth }) {
        int x0 = cx + shift;
        if (pine) {
            for (int y = ground - height; y < ground; ++y) {
                float t = float(y - (ground - height)) / height;
                // Pines widen from 3 pixels at the top towards 0.28 of their height near the base,
                // the sine giving ragged tiers.
                float w = 3 + t * height * 0.28f * (0.75f + 0.25f * std::sin(t * 28));
                // The leftmost two columns of each row take the rim colour.
                for (int x = int(x0 - w); x <= int(x0 + w); ++x)
                    c.set(x, y, x < x0 - w + 2 ? rim : body);
            }
        } else {
            // Leafy trees: a 7-pixel trunk over the lower half, then six clumps placed by fixed
            // sine and cosine offsets.
            c.fill(x0 - 3, ground - height / 2, 7, height / 2, body);
            for (int i = 0; i < 6; ++i) {
                float bx = x0 + std::sin(i * 2.1f) * height * 0.22f,
                      by = ground - height * 0.62f + std::cos(i * 1.7f) * height * 0.15f;
                c.disc(bx, by, height * 0.26f, body);
                // On every other clump a rim disc offset up and left is mostly covered by the next
                // body disc, leaving a thin lighter crescent.
                c.disc(bx - 2, by - 2, height * 0.18f, i % 2 ? body : rim);
                c.disc(bx, by, height * 0.2f, body);
            }
        }
    }
}

Canvas woods()
{
    Canvas c(layerWidth, layerHeight);
    Rgba body = hex(0x2d4a43), rim = hex(0x3f6456), back = hex(0x3a5b57);
    // Back row: 14 pines about 46 pixels apart, jittered by up to 20 pixels, in one flat colour;
    // the front row makes every third tree (i = 0, 3, 6, 9) leafy.
    for (int i = 0; i < 14; ++i)
        silhouetteTree(
            c, i * 46 + int(noise(i, 1, 311) * 20), 300, 120 + int(noise(i, 2, 311) * 60), true, back, back);
    for (int i = 0; i < 11; ++i)
        silhouetteTree(c, i * 58 + int(noise(i, 3, 312) * 30), 320, 110 + int(noise(i, 4, 312) * 50),
            i % 3 != 0, body, rim);
    // Solid ground below y=300, topped by a wavy edge of 9 cycles per layer width so it repeats as
    // well.
    c.fill(0, 300, layerWidth, 60, body);
    for (int x = 0; x < layerWidth; ++x)
        c.fill(x, 296 + int(3 * std::sin(x * tau * 9 / layerWidth)), 1, 8, body);
    return c;
}

Canvas dreamSky()
{
    Canvas c(layerWidth, layerHeight);
    for (int y = 0; y < layerHeight; ++y)
        for (int x = 0; x < layerWidth; ++x) {
            float t = y / float(layerHeight);
            Rgba col = mix(hex(0x120c2a), hex(0x3a2466), t);
            float n = smoothNoise(x / 64.0f, y / 40.0f, layerWidth / 64, 321);
            float m = smoothNoise(x / 20.0f, y / 16.0f, layerWidth / 20, 322);
            // Two noise layers, 64 and 20 pixels across with whole periods over the width,
            // weighted 70/30; above 0.55 they tint violet and above 0.72 pink.
            float veil = n * 0.7f + m * 0.3f;
            if (veil > 0.55f)
                col = mix(col, hex(0x8a4fb8), (veil - 0.55f) * 1.6f);
            if (veil > 0.72f)
                col = mix(col, hex(0xe08ac8), (veil - 0.72f) * 1.5f);
            // One hash per pixel decides stars: above 0.998 white, from 0.994 to 0.998 a faint
            // lilac.
            float s = noise(x, y, 323);
            if (s > 0.998f)
                col = hex(0xffffff);
            else if (s > 0.994f)
                col = mix(col, hex(0xc8b8ff), 0.6f);
            c.set(x, y, col);
        }
    return c;
}

Canvas mist()
{
    Canvas c(layerWidth, layerHeight);
    for (int i = 0; i < 5; ++i) {
        // Five banks 128 pixels apart, each with its own height and half-width from fixed-seed
        // noise.
        int cx = 60 + i * 128, cy = 120 + int(noise(i, 1, 331) * 120), w = 40 + int(noise(i, 2, 331) * 40);
        for (int shift : { -layerWidth, 0, layerWidth }) {
            for (int x = -w; x <= w; ++x) {
                // Depth follows a half-ellipse, 0.7 w deep at the centre and zero at x=±w; the top
                // 3 rows use a lighter edge colour.
                float depth = std::sqrt(std::max(0.0f, 1 - float(x * x) / (w * w))) * w * 0.7f;
                for (int y = 0; y < depth; ++y)
                    c.set(cx + shift + x, cy + y,
                        y < 3 ? hex(0x7e66b8) : mix(hex(0x4a3a7a), hex(0x2e2456), y / depth));
            }
        }
    }
    // Haze over the bottom 80 rows: alpha rises 2.5 per row, scaled by noise and capped at 200,
    // and is blended so the banks show through.
    for (int y = 280; y < layerHeight; ++y)
        for (int x = 0; x < layerWidth; ++x) {
            float n = smoothNoise(x / 40.0f, y / 10.0f, layerWidth / 40, 332);
            c.blend(x, y, Rgba { 180, 150, 230, uint8_t(std::min(200.0f, (y - 280) * 2.5f * (0.6f + n))) });
        }
    return c;
}

} // namespace

// The names become the file names under backgrounds/ in make_images.
std::vector<Background> paintBackgrounds()
{
    std::vector<Background> out;
    out.push_back({ "sky", sky() });
    out.push_back({ "hills", hills() });
    out.push_back({ "woods", woods() });
    out.push_back({ "dreamsky", dreamSky() });
    out.push_back({ "mist", mist() });
    return out;
}

Canvas paintWhite()
{
    Canvas c(64, 64);
    c.fill(0, 0, 64, 64, hex(0xffffff));
    return c;
}

Canvas paintBlocks()
{
    // Three 48 by 48 tiles side by side: stone with a dark border, brick with offset joints, and
    // planks framed with a diagonal.
    Canvas c(144, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            bool edge = x == 0 || y == 0 || x == 47 || y == 47;
            c.set(x, y, edge ? hex(0x45474f) : mix(hex(0x8a8e98), hex(0x74787f), noise(x / 3, y / 3, 341)));
            // Brick rows are 12 pixels high and every other row shifts by 12, so vertical joints
            // every 24 pixels alternate between rows.
            int row = y / 12, off = (row % 2) * 12;
            bool joint = (x + off) % 24 == 0 || y % 12 == 0;
            c.set(48 + x, y, joint ? hex(0xcfc4b4) : mix(hex(0xa84a38), hex(0x8e3b2e), noise(x, y, 342)));
            bool plank = y % 16 == 0 || x < 4 || x > 43 || y > 43 || std::abs(x - y) < 3;
            c.set(96 + x, y, plank ? hex(0x5e3c26) : mix(hex(0xa5744a), hex(0x8a5e3c), noise(x / 4, y, 343)));
        }
    return c;
}

Canvas paintMenuCursor()
{
    // A teardrop of light whose point faces left, towards the item. The menu puts the image's
    // top edge level with the lower half of the item's letters, so the drop is small and sits
    // at the top of its image.
    Canvas c(20, 10);
    // The round end is centred at x=14; to its left the half-height shrinks linearly to zero 13
    // pixels away, which forms the point.
    const float cx = 14, cy = 4.5f, r = 4.5f;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float reach = dx < 0 ? r * (1 + dx / 13) : std::sqrt(std::max(0.0f, r * r - dx * dx));
            if (std::fabs(dy) > reach)
                continue;
            // glow runs from 0 on the axis to 1 at the edge, on the round end also counting
            // distance from the centre; above 0.85 it becomes a darker rim.
            float glow = std::fabs(dy) / std::max(reach, 0.5f);
            if (dx > 0)
                glow = std::max(glow, std::hypot(dx, dy) / r);
            Rgba col = mix(hex(0xffffff), hex(0x8fc8ff), glow);
            if (glow > 0.85f)
                col = hex(0x5a8ad0);
            c.set(x, y, col);
        }
    return c;
}

Canvas paintColliderMarker()
{
    Canvas c(48, 48);
    // A translucent red fill with an opaque one-pixel border.
    c.fill(0, 0, 48, 48, Rgba { 220, 40, 40, 70 });
    for (int i = 0; i < 48; ++i) {
        c.set(i, 0, hex(0xe03030));
        c.set(i, 47, hex(0xe03030));
        c.set(0, i, hex(0xe03030));
        c.set(47, i, hex(0xe03030));
    }
    return c;
}
