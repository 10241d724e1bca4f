/*
 * Paints the whole tileset onto one Canvas: 48-pixel terrain cells fill the top four rows, and
 * larger props such as trees, doors and furniture sit at fixed pixel rectangles below them. Each
 * painter in the anonymous namespace draws at an offset (ox, oy) into the shared canvas and reads
 * noise with its own fixed seed. Many painters sample noise by absolute pixel position, so
 * neighbouring cells of the same kind join up. paintForestTileset calls clip with a painter's
 * rectangle before calling that painter, and resets the clip to the full canvas at the end. Ground
 * colours come from two Ground presets, and the sloped cells get their surface heights from
 * slope(), which surfaceCell and shingles sample once per column.
 */
#include "tools/art/tileset.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

namespace
{

// Grid unit in pixels. Terrain cells are cell by cell, and every prop rectangle below them is a
// multiple of it.
constexpr int cell = 48;

// The materials of a ground: its surface layer and the earth under it.
struct Ground {
    // top, topLight and topDark colour the surface bands drawn by surfaceCell. earth, earthDark
    // and earthLight are the speckle shades picked by earthAt, and stone is the pebble colour.
    Rgba top, topLight, topDark, earth, earthDark, earthLight, stone;
    // Added to the noise seeds (seed, seed + 5, seed + 7), so two grounds painted at the same
    // coordinates still get different speckle and blade patterns.
    uint32_t seed;
};

// Forest ground with seed 11. Variants of it are built inline in paintForestTileset for cells 4
// and 7 of the first row.
const Ground grass { hex(0x5fa646), hex(0x9bd66a), hex(0x3d7a36), hex(0x7a5236), hex(0x5e3e29), hex(0x946642),
    hex(0x8f887f), 11 };
// Purple dream ground with seed 23. It is used for the fourth terrain row and for floatingIsle's
// earth.
const Ground dream { hex(0x9b7ae6), hex(0xe0ccff), hex(0x6a4fc0), hex(0x2f2556), hex(0x221a40), hex(0x453a7a),
    hex(0x8f7fd8), 23 };

// Dark border colour shared by most props. It is drawn first and then overdrawn one pixel inward
// by the fill colour.
const Rgba outline = hex(0x1d1623);
// Four wood tones, from highlight to deepest shadow, shared by the ladder, raft, furniture and
// house tiles.
const Rgba woodLight = hex(0xa5744a), wood = hex(0x85583a), woodDark = hex(0x5e3c26),
           woodDeep = hex(0x3e2718);

// Earth with pebbles: the texture under every surface, seamless from cell to cell.
Rgba earthAt(const Ground& g, int x, int y, float depthBelow)
{
    // Integer halving makes 2x2 pixel blocks share one value, which gives chunky speckles. Callers
    // pass absolute canvas coordinates, so the pattern runs on across cell borders.
    float n = noise(x / 2, y / 2, g.seed);
    Rgba c = n < 0.22f ? g.earthDark : (n > 0.86f ? g.earthLight : g.earth);
    // Pebbles are sampled on 5x4 blocks with their own seed. Only the top 7 percent of values
    // become stone, blended up to 40 percent toward earthDark.
    float stone = noise(x / 5, y / 4, g.seed + 7);
    if (stone > 0.93f)
        c = mix(g.stone, g.earthDark, noise(x, y, 3) * 0.4f);
    // Darkens with depth, capped at 25 percent. For example, depth 44 gives -0.2, and any depth of
    // 55 or more gives -0.25.
    return shade(c, -std::min(0.25f, depthBelow / 220.0f));
}

// Fills a cell below a surface: s(x) is the surface height in pixels above the cell's bottom
// at column x. The same heights as the collision cells use, so feet meet the drawn ground.
void surfaceCell(
    Canvas& c, int ox, int oy, const Ground& g, const std::function<float(int)>& s, bool earthOnly = false)
{
    // Works column by column so the surface height s(x) is evaluated once for each of the 48
    // columns.
    for (int x = 0; x < cell; ++x) {
        float top = s(x);
        for (int y = 0; y < cell; ++y) {
            float hy = cell - y - 0.5f; // height of the pixel's centre above the cell's bottom
            // Depth of the pixel centre below the surface. A negative value lies above the ground,
            // and that pixel is left as it was.
            float below = top - hy;
            if (below < 0)
                continue;
            Rgba col;
            // Depends only on the absolute column, so each column keeps one blade length all the
            // way down, and the ragged edge continues into the next cell.
            float blade = noise(ox + x, 0, g.seed + 5);
            // Earth-only cells skip the grass bands and pass hy as the depth. The darkening then
            // grows with height above the cell's bottom, not with depth below the surface.
            if (earthOnly) {
                col = earthAt(g, ox + x, oy + y, hy);
            } else if (below < 1.5f) {
                // Within the top 1.5 pixels, about 45 percent of columns draw nothing, which
                // leaves gaps between blade tips.
                if (blade < 0.45f)
                    continue; // a ragged line of blade tips
                col = g.topLight;
            } else if (below < 3) {
                col = g.topLight;
            } else if (below < 7 + blade * 2.5f) {
                // Main grass band, from 3 pixels down to 7 to 9.5 pixels depending on blade. About
                // 20 percent of its pixels become topDark flecks.
                col = noise(ox + x, oy + y, g.seed) < 0.2f ? g.topDark : g.top;
            } else if (below < 8.5f + blade * 2.5f) {
                // A 1.5-pixel dark rim under the grass. For example, with blade 0.8 the grass ends
                // at depth 9 and this rim at 10.5, and earth follows below.
                col = g.topDark;
            } else {
                col = earthAt(g, ox + x, oy + y, below);
            }
            c.set(ox + x, oy + y, col);
        }
    }
}

// Full-height surface. In every column the ground reaches the cell's top edge, so on a flat cell
// the top pixel row (hy 47.5, below 0.5) is the blade-tip row.
float flat(int)
{
    return cell;
}

// The surface heights of the six slope cells, the same formulas as the collision cells.
std::function<float(int)> slope(int type, bool mirrored)
{
    // Captures type and mirrored by value, so the returned function outlives the call. d is the
    // distance from the high side: mirrored measures from the right edge, where px 0 gives d 48.
    return [=](int px) {
        int d = mirrored ? cell - px : px;
        switch (type) {
        // Steep slope: height falls one pixel per column, from 48 at d 0 to 1 at d 47. Mirrored at
        // px 0 it gives 0.
        case 1:
            return float(cell - d);
        // Upper half of a gentle slope, 48 down to 25 in two-pixel steps because of integer
        // halving. For example, px 10 gives 48 - 5 = 43.
        case 2:
            return float(cell - d / 2);
        // Lower half of a gentle slope, 24 down to 1. It continues type 2, which ends at 25, so a
        // type 2 cell followed by a type 3 cell makes one unbroken gentle slope.
        default:
            return float(cell / 2 - d / 2);
        }
    };
}

// A flat grass cell whose left or right edge is rounded off: the three outermost columns are
// darkened, and the corner of the outermost one is cut away.
void grassEnd(Canvas& c, int ox, int oy, bool left)
{
    surfaceCell(c, ox, oy, grass, flat);
    for (int y = 0; y < cell; ++y)
        for (int i = 0; i < 3; ++i) {
            // i counts inward from the chosen edge, so i 0 is always the outermost column.
            int x = left ? i : cell - 1 - i;
            // Reads the pixel surfaceCell just painted, so the shading applies to the real grass
            // and earth colours.
            Rgba was = c.get(ox + x, oy + y);
            // Only the outermost column loses its top 8 rows, which are set to a default Rgba.
            // Inner columns keep their top rows unchanged.
            if (y < 8 && i == 0)
                c.set(ox + x, oy + y, Rgba {});
            else if (y >= 8)
                c.set(ox + x, oy + y, shade(was, -0.25f - 0.1f * (2 - i)));
        }
}

// Running-bond stone bricks 24 wide and 16 tall, so exactly three courses fill a cell. Mossy cells
// get a ragged grass cap.
void stoneBlock(Canvas& c, int ox, int oy, bool mossy)
{
    Rgba base = hex(0x8a8e98), dark = hex(0x62666f), mortar = hex(0x45474f), light = hex(0xa9adb6);
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            // Odd courses shift by half a brick (12 pixels). Because 48 is a multiple of 24, the
            // pattern meets itself across horizontal cell borders.
            int row = y / 16, off = (row % 2) * 12;
            int bx = (x + off) % 24, by = y % 16;
            Rgba col = base;
            // Mortar goes on each brick's left column and bottom row. A highlight follows on the
            // top row and the next column, and a shadow on the row above the mortar and the right
            // column.
            if (bx == 0 || by == 15)
                col = mortar;
            else if (by == 0 || bx == 1)
                col = light;
            else if (by == 14 || bx == 23)
                col = dark;
            else if (noise(ox + x, oy + y, 31) < 0.12f)
                col = shade(base, -0.08f);
            c.set(ox + x, oy + y, col);
        }
    if (mossy)
        for (int x = 0; x < cell; ++x) {
            // Moss depth is 3 to 6 rows from noise, plus 4 on every eleventh column (0, 11, 22,
            // 33, 44) to make drips. For example, x 11 with noise 0.5 gives 3 + 2 + 4 = 9 rows.
            int depth = 3 + int(noise(ox + x, 1, 41) * 4) + (x % 11 == 0 ? 4 : 0);
            for (int y = 0; y < depth; ++y)
                c.set(ox + x, oy + y, y == depth - 1 ? grass.topDark : grass.top);
        }
}

void overlayGrass(Canvas& c, int ox, int oy, bool flowers)
{
    // 22 grass blades rise from the cell's bottom edge. The noise takes ox and oy as inputs, so
    // the same painter gives a different tuft at each placement.
    for (int i = 0; i < 22; ++i) {
        float x = 1 + noise(i, ox, 51) * 46;
        // Blade heights run from 6 to 19 pixels, with a lean of up to 3 pixels either way at the
        // tip.
        float h = 6 + noise(i, oy, 52) * 13;
        float lean = (noise(i, 3, 53) - 0.5f) * 6;
        Rgba col = i % 3 == 0 ? grass.topDark : (i % 3 == 1 ? grass.top : grass.topLight);
        c.line(ox + x, oy + cell, ox + x + lean, oy + cell - h, 1.6f, col);
        // Every fourth blade (i = 0, 4, ..., 20) gets a flower when flowers is set. Those at
        // multiples of 8 are yellow and the rest pink, and each has a pale centre pixel.
        if (flowers && i % 4 == 0) {
            Rgba petal = i % 8 == 0 ? hex(0xf4e26a) : hex(0xe88fb8);
            c.disc(ox + x + lean, oy + cell - h, 2.2f, petal);
            c.set(int(ox + x + lean), int(oy + cell - h), hex(0xfff6d0));
        }
    }
}

// Earth-only ground under a 10-row stone slab. The fills run in order: slab body, 2-row highlight,
// then a dark lip on row 9, each overwriting the last.
void stoneStep(Canvas& c, int ox, int oy)
{
    surfaceCell(c, ox, oy, grass, flat, true);
    c.fill(ox, oy, cell, 10, hex(0x9a9ea6));
    c.fill(ox, oy, cell, 2, hex(0xc0c4cc));
    c.fill(ox, oy + 9, cell, 1, hex(0x55575f));
}

void cliffFace(Canvas& c, int ox, int oy)
{
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            // Smooth noise is stretched 7 horizontally and 5 vertically and sampled at absolute
            // coordinates, so the two cliff cells stacked in column 11 join seamlessly.
            float n = smoothNoise((ox + x) / 7.0f, (oy + y) / 5.0f, 1000, 61);
            Rgba col = mix(hex(0x6d6a70), hex(0x8b8790), n);
            if (n > 0.72f)
                col = hex(0x9e9aa2);
            // Values within 0.025 of 0.45 trace a contour line, which shows as a thin dark crack
            // winding through the rock.
            if (std::fabs(n - 0.45f) < 0.025f)
                col = hex(0x4a474e);
            c.set(ox + x, oy + y, col);
        }
}

void ladder(Canvas& c, int ox, int oy)
{
    // Rails at x 9 and 34. Each is an outline 7 wide, a 5-wide wood body, and a 2-pixel highlight
    // on its left side.
    for (int rx : { 9, 34 }) {
        c.fill(ox + rx - 1, oy, 7, cell, outline);
        c.fill(ox + rx, oy, 5, cell, wood);
        c.fill(ox + rx, oy, 2, cell, woodLight);
    }
    // Rungs are drawn after the rails and overlap them. Their spacing of 16 divides 48, so stacked
    // ladder cells keep even rung spacing (37 + 16 = 53, which lands on row 5 of the next cell).
    for (int ry : { 5, 21, 37 }) {
        c.fill(ox + 9, oy + ry - 1, 30, 6, outline);
        c.fill(ox + 10, oy + ry, 28, 4, woodLight);
        c.fill(ox + 10, oy + ry + 3, 28, 1, woodDark);
    }
}

void water(Canvas& c, int ox, int oy, int surfaceRow, bool deep)
{
    for (int y = surfaceRow; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            // Deep water starts its gradient halfway, at 0.5, and reaches about 0.99 at the
            // bottom. Shallow water starts at 0 on its surface row; for example, surface 0 and y
            // 47 give 0.78.
            float t = deep ? 0.5f + y / 96.0f : (y - surfaceRow) / 60.0f;
            Rgba col = mix(hex(0x3f86be), hex(0x1f3f74), t);
            // Diagonal sine stripes. Where a stripe peaks, about half the pixels are lightened, by
            // a noise test on local coordinates.
            float wave = std::sin((ox + x) * 0.26f + y * 0.9f);
            // Only shallow water draws the two bright surface rows. Deep tiles have no surface
            // edge, so they stack under shallow ones.
            if (!deep && y == surfaceRow)
                col = hex(0xa6dcf2);
            else if (!deep && y == surfaceRow + 1)
                col = hex(0x6fb4de);
            else if (wave > 0.93f && noise(x, y, 71) < 0.5f)
                col = shade(col, 0.18f);
            c.set(ox + x, oy + y, col);
        }
}

void raft(Canvas& c, int ox, int oy)
{
    // Water surface at row 10, behind the log. The log's outline covers rows 5 to 13.
    water(c, ox, oy, 10, false);
    // A log seen from the side; its top lies 42 pixels above the cell's bottom, where the
    // collision surface rests between its swings.
    c.fill(ox, oy + 5, cell, 9, outline);
    for (int y = 6; y < 13; ++y)
        for (int x = 0; x < cell; ++x) {
            // Wood rows 6 and 7 are highlight, 8 to 10 mid wood, and 11 and 12 shadow. The modulo
            // term scatters dark grain pixels along a slant.
            Rgba col = y < 8 ? woodLight : (y > 10 ? woodDark : wood);
            if ((x * 7 + y * 3) % 19 == 0)
                col = woodDark;
            c.set(ox + x, oy + y, col);
        }
    // Two 3-pixel lashings at x 11 and 35, each with a dark band on row 9.
    for (int rx : { 11, 35 }) {
        c.fill(ox + rx, oy + 5, 3, 9, hex(0xcdb68a));
        c.fill(ox + rx, oy + 9, 3, 1, hex(0x8f7a55));
    }
}

void reeds(Canvas& c, int ox, int oy)
{
    for (int i = 0; i < 7; ++i) {
        // Seven stems, spaced 6.5 pixels apart plus up to 3 pixels of jitter. Heights run from 18
        // to 40.
        float x = 4 + i * 6.5f + noise(i, 1, 81) * 3;
        float h = 18 + noise(i, 2, 82) * 22;
        c.line(ox + x, oy + cell, ox + x + 1, oy + cell - h, 1.5f, hex(0x55803f));
        // Even stems (0, 2, 4, 6) carry a brown seed head starting 4 pixels below their tip.
        if (i % 2 == 0)
            c.ellipse(ox + x + 1, oy + cell - h + 4, 1.6f, 4, hex(0x6b4128));
    }
}

void floorboards(Canvas& c, int ox, int oy)
{
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            Rgba col = wood;
            // Rows 0 and 1 are a bright board edge, rows 2 to 5 are woodLight, and row 6 is forced
            // to woodDeep as the shadow line. Below it, the rest of the cell is boards.
            if (y < 2)
                col = hex(0xc08a58);
            else if (y < 6)
                col = woodLight;
            else {
                // Three 14-row board bands fill rows 6 to 47. Even bands and odd bands use
                // slightly different base browns.
                int band = (y - 6) / 14, by = (y - 6) % 14;
                int joint = (band % 2) * 24 + 6;
                col = band % 2 ? hex(0x6e4a30) : hex(0x644329);
                // The second joint wraps past the cell edge. Band 0 has joint 6 and second joint
                // 30. Band 1 has joint 30 and wrapped second joint 54 - 48 = 6.
                if (by == 0 || x == joint || x == joint + 24 - 48 * (joint + 24 >= 48))
                    col = woodDeep;
                else if (noise(ox + x, y, 91) < 0.1f)
                    col = shade(col, -0.1f);
            }
            if (y == 6)
                col = woodDeep;
            c.set(ox + x, oy + y, col);
        }
}

void foundation(Canvas& c, int ox, int oy)
{
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            // Stone courses are 12 rows tall, so four fit a cell. Blocks are 20 wide, with odd
            // courses shifted by 10.
            int row = y / 12, off = (row % 2) * 10;
            bool joint = (x + off) % 20 == 0 || y % 12 == 0;
            // Joint pixels are near-black. Other pixels blend two greys by noise sampled at the
            // absolute column.
            Rgba col = joint ? hex(0x24202a) : mix(hex(0x4a4650), hex(0x3a3640), noise(ox + x, y, 101));
            c.set(ox + x, oy + y, col);
        }
}

void plankWall(Canvas& c, int ox, int oy)
{
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            // Four 12-pixel boards alternate two browns. Each board's left column is a dark
            // groove.
            int board = x / 12;
            Rgba col = board % 2 ? hex(0x6a4830) : hex(0x5f402a);
            if (x % 12 == 0)
                col = hex(0x3a2618);
            else if (noise(x, oy + y / 3, 111 + board) < 0.15f)
                col = shade(col, -0.12f);
            // One nail sits in the middle of each board, on rows 10 and 38.
            if ((y == 10 || y == 38) && x % 12 == 6)
                col = hex(0x2e1e14); // nails
            c.set(ox + x, oy + y, col);
        }
}

void wallpaper(Canvas& c, int ox, int oy)
{
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            // dx and dy are distances from the centre of a 16-pixel repeat. 16 divides 48, so the
            // paper tiles in both directions.
            int dx = std::abs((x % 16) - 8), dy = std::abs((y % 16) - 8);
            Rgba col = x % 16 < 8 ? hex(0x46577a) : hex(0x4b5d82);
            // Points where dx + dy equals 4 form a diamond outline. The centre point, where dx +
            // dy is 0, gets a lilac dot drawn afterwards.
            if (dx + dy == 4)
                col = hex(0x6b7ca3);
            if (dx + dy == 0)
                col = hex(0xa59ac6);
            c.set(ox + x, oy + y, col);
        }
}

void ceilingBeam(Canvas& c, int ox, int oy)
{
    // Starts from a plank wall, then covers rows 26 to 47 with a beam: outline, body from row 28,
    // a 2-row highlight, and bolts at x 8 and 40 on row 36.
    plankWall(c, ox, oy);
    c.fill(ox, oy + 26, cell, 22, woodDeep);
    c.fill(ox, oy + 28, cell, 16, hex(0x5a3a24));
    c.fill(ox, oy + 28, cell, 2, hex(0x7a5234));
    for (int bx : { 8, 40 })
        c.disc(ox + bx, oy + 36, 2, hex(0x2a2a30));
}

void plaster(Canvas& c, int ox, int oy, bool window)
{
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            // Plaster colour is blended by noise on 2x2 blocks, which gives a soft mottled
            // texture.
            Rgba col = mix(hex(0xe4d9bf), hex(0xd2c5a6), noise(ox + x / 2, y / 2, 121));
            c.set(ox + x, oy + y, col);
        }
    // Every plaster cell gets a timber post on its left 6 columns and a beam over its top 5 rows,
    // with a lighter strip on columns 1 and 2 of the post.
    c.fill(ox, oy, 6, cell, woodDark);
    c.fill(ox, oy, cell, 5, woodDark);
    c.fill(ox + 1, oy, 2, cell, wood);
    if (window) {
        // The window is a 26-pixel frame holding 22 pixels of lit glass, brighter in its top 6
        // rows. Mullions cross at x 24 and y 24, and a sill sits at row 38.
        c.fill(ox + 12, oy + 12, 26, 26, woodDeep);
        c.fill(ox + 14, oy + 14, 22, 22, hex(0xf2c46a));
        c.fill(ox + 14, oy + 14, 22, 6, hex(0xf7dc94));
        c.fill(ox + 24, oy + 14, 2, 22, woodDeep);
        c.fill(ox + 14, oy + 24, 22, 2, woodDeep);
        c.fill(ox + 10, oy + 38, 30, 3, woodDark);
    }
}

void shingles(Canvas& c, int ox, int oy, const std::function<float(int)>& s)
{
    for (int x = 0; x < cell; ++x)
        for (int y = 0; y < cell; ++y) {
            float hy = cell - y - 0.5f;
            // Pixels above the roof line s(x) are skipped. With slope(1, true) the roof rises left
            // to right, and with slope(1, false) it falls.
            if (hy > s(x))
                continue;
            // Shingle rows are 8 pixels tall and 12 wide, with odd rows shifted 6. Row 6 and 7 of
            // each shingle and its left column are dark gaps, and row 0 is a highlight.
            int row = y / 8, off = (row % 2) * 6;
            int bx = (x + off) % 12, by = y % 8;
            Rgba col = hex(0x9a4535);
            if (by >= 6 || bx == 0)
                col = hex(0x5e2620);
            else if (by == 0)
                col = hex(0xbf6650);
            // The top 2.5 pixels under the roof line become a dark ridge edge. This overrides the
            // shingle pattern so the slope reads as one clean line.
            if (s(x) - hy < 2.5f)
                col = hex(0x4a1f1a);
            c.set(ox + x, oy + y, col);
        }
}

void starryWall(Canvas& c, int ox, int oy)
{
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            // A slow vertical gradient blends two deep purples. It is sampled with oy + y, so
            // stacked wall cells continue it.
            Rgba col = mix(hex(0x1a1436), hex(0x261c4e), smoothNoise(x / 12.0f, (oy + y) / 12.0f, 4, 131));
            float n = noise(x, y, 132);
            // About 1.5 percent of pixels become bright stars and the next 1.5 percent dim ones.
            if (n > 0.985f)
                col = hex(0xd9ccff);
            else if (n > 0.97f)
                col = hex(0x7d6bc4);
            c.set(ox + x, oy + y, col);
        }
}

void crystalPillar(Canvas& c, int ox, int oy)
{
    // Only columns 8 to 39 are drawn, leaving an 8-pixel margin each side. Three facets run from
    // light on the left to dark on the right, with outline columns at 8 and 39.
    for (int y = 0; y < cell; ++y)
        for (int x = 8; x < 40; ++x) {
            Rgba col = x < 16 ? hex(0xd6c4ff) : (x < 30 ? hex(0x9c7ff0) : hex(0x6e50c8));
            if (x == 8 || x == 39)
                col = hex(0x2a1f50);
            // Slanted highlight lines repeat every 24 rows. Two fit a cell, so stacked pillars
            // line up.
            if ((y + x / 2) % 24 == 0)
                col = shade(col, 0.3f);
            c.set(ox + x, oy + y, col);
        }
}

void cloud(Canvas& c, int ox, int oy)
{
    Rgba edge = hex(0xb9a8ec), body = hex(0xf2ecff), shadow = hex(0xcfc2f4);
    // A first pass draws three puffs and a band one pixel larger, in the edge colour. The body
    // pass then leaves a one-pixel rim; the edge band covers rows 16 to 27 and the body band rows
    // 17 to 26.
    for (auto [x, y, r] : { std::tuple { 10.f, 16.f, 10.f }, { 24.f, 11.f, 12.f }, { 38.f, 16.f, 10.f } })
        c.disc(ox + x, oy + y, r + 1, edge);
    c.fill(ox, oy + 16, cell, 12, edge);
    for (auto [x, y, r] : { std::tuple { 10.f, 16.f, 10.f }, { 24.f, 11.f, 12.f }, { 38.f, 16.f, 10.f } })
        c.disc(ox + x, oy + y, r, body);
    c.fill(ox, oy + 17, cell, 10, body);
    // Rows 23 to 26 get a lilac underside shadow, above the bottom rim row.
    c.fill(ox, oy + 23, cell, 4, shadow);
}

void glimmer(Canvas& c, int ox, int oy)
{
    for (int i = 0; i < 9; ++i) {
        // Nine sparkles are placed 3 to 44 pixels in from the corner, so their cross arms stay
        // inside a 48-pixel area.
        int x = 3 + int(noise(i, 5, 141) * 42), y = 3 + int(noise(i, 6, 142) * 42);
        Rgba col = i % 2 ? hex(0xf6eaff, 220) : hex(0xb8a0ff, 200);
        c.set(ox + x, oy + y, col);
        // Sparkles 0, 3 and 6 get a four-pixel cross of a fainter colour around their centre.
        if (i % 3 == 0) {
            c.set(ox + x + 1, oy + y, hex(0xb8a0ff, 140));
            c.set(ox + x - 1, oy + y, hex(0xb8a0ff, 140));
            c.set(ox + x, oy + y + 1, hex(0xb8a0ff, 140));
            c.set(ox + x, oy + y - 1, hex(0xb8a0ff, 140));
        }
    }
}

// ---- props -------------------------------------------------------------------------------

void canopy(Canvas& c, float cx, float cy, float r, uint32_t seed, Rgba light, Rgba mid, Rgba dark)
{
    // Fakes a leafy crown from 14 overlapping blobs around (cx, cy), each shaded in four layers.
    struct Blob {
        float x, y, r;
    };
    std::vector<Blob> blobs;
    for (int i = 0; i < 14; ++i) {
        // The sqrt pushes blob distances outward from the centre. The vertical offset is squashed
        // to 80 percent, so the crown is wider than tall.
        float a = noise(i, 1, seed) * 6.283f, d = std::sqrt(noise(i, 2, seed)) * r * 0.62f;
        blobs.push_back(
            { cx + std::cos(a) * d, cy + std::sin(a) * d * 0.8f, r * (0.32f + noise(i, 3, seed) * 0.18f) });
    }
    // Each colour pass runs over every blob before the next pass starts. This way an outline never
    // covers another blob's fill, and the layers stack outline, dark, mid, light.
    for (const Blob& b : blobs)
        c.disc(b.x, b.y, b.r + 1.5f, outline);
    for (const Blob& b : blobs)
        c.disc(b.x, b.y, b.r, dark);
    // The mid and light discs are shrunk and shifted up and left, so each blob appears lit from
    // the upper left.
    for (const Blob& b : blobs)
        c.disc(b.x - b.r * 0.18f, b.y - b.r * 0.22f, b.r * 0.78f, mid);
    for (const Blob& b : blobs)
        c.disc(b.x - b.r * 0.35f, b.y - b.r * 0.42f, b.r * 0.35f, light);
}

void trunk(Canvas& c, float cx, float top, float bottom, float halfWidth)
{
    for (int y = int(top); y < int(bottom); ++y) {
        // The bottom 14 rows flare out by 0.6 pixels per row. For example, with bottom 192, row
        // 191 widens each side by 13 × 0.6 = 7.8.
        float flare = y > bottom - 14 ? (y - (bottom - 14)) * 0.6f : 0;
        float hw = halfWidth + flare;
        // Spans one pixel beyond the half-width on each side. Those extra pixels become the
        // outline.
        for (int x = int(cx - hw - 1); x <= int(cx + hw + 1); ++x) {
            // t runs from 0 to 1 across the bark. The left 30 percent is light, up to 75 percent
            // is mid, and the rest is shadow.
            float t = (x - (cx - hw)) / (2 * hw);
            Rgba col = t < 0.3f ? hex(0x8a6446) : (t < 0.75f ? hex(0x6e4b33) : hex(0x4e3424));
            if (x < cx - hw || x > cx + hw)
                col = outline;
            else if (noise(x / 2, y / 5, 151) < 0.15f)
                col = hex(0x3e2a1e);
            c.set(x, y, col);
        }
    }
}

void oak(Canvas& c, int ox, int oy)
{
    // The oak fills a 96-by-192 area: a trunk from row 90 to the bottom, and a branch drawn twice
    // (a 5-wide outline, then 3-wide wood). The crown is drawn last and covers the trunk's top.
    trunk(c, ox + 48, oy + 90, oy + 192, 7);
    c.line(ox + 48, oy + 118, ox + 26, oy + 92, 5, outline);
    c.line(ox + 48, oy + 118, ox + 26, oy + 92, 3, hex(0x6e4b33));
    canopy(c, ox + 48, oy + 62, 52, 161, hex(0x8fcf5e), hex(0x5a9e40), hex(0x3a6e34));
}

void pine(Canvas& c, int ox, int oy)
{
    trunk(c, ox + 48, oy + 140, oy + 192, 5);
    for (int tier = 0; tier < 5; ++tier) {
        // Five tiers 46 rows tall start 26 rows apart, so each overlaps the one above by 20. Base
        // half-widths grow from 14 to 48; tier 4 spans the full 96 columns.
        float top = oy + 6 + tier * 26, base = top + 46, hw = 14 + tier * 8.5f;
        for (int y = int(top); y < int(base); ++y) {
            // Each tier widens linearly from a point at its top. The 0.01 in t keeps the top row,
            // where w is 0, from dividing by zero.
            float w = hw * (y - top) / (base - top);
            for (int x = int(ox + 48 - w - 1); x <= int(ox + 48 + w + 1); ++x) {
                float t = (x - (ox + 48 - w)) / (2 * w + 0.01f);
                Rgba col = t < 0.35f ? hex(0x4f8a52) : (t < 0.8f ? hex(0x356a45) : hex(0x244d36));
                if (x < ox + 48 - w || x > ox + 48 + w || y == int(base) - 1)
                    col = outline;
                else if ((x + y * 3) % 11 == 0)
                    col = hex(0x2a573b);
                c.set(x, y, col);
            }
        }
    }
}

void door(Canvas& c, int ox, int oy, Rgba panel, bool glowing)
{
    c.fill(ox + 4, oy + 4, 40, 92, outline);
    // A glowing door gets a radial gradient and returns before the panel, bands, knob and lintel.
    // Its panel argument is then not read.
    c.fill(ox + 6, oy + 6, 36, 90, glowing ? hex(0x2a1f50) : woodDeep);
    if (glowing) {
        for (int y = 8; y < 96; ++y)
            for (int x = 8; x < 40; ++x) {
                // The vertical distance is scaled by 0.6, so the glow is an upright ellipse
                // centred at (24, 50). The mix factor reaches 1 at 24 pixels horizontally.
                float d = std::hypot(x - 24.0f, (y - 50.0f) * 0.6f);
                c.set(ox + x, oy + y, mix(hex(0xf4ecff), hex(0x6a4fc0), d / 24));
            }
        return;
    }
    c.fill(ox + 8, oy + 8, 32, 88, panel);
    // Three dark grooves at x 15, 23 and 31 split the panel colour into planks. Iron bands follow
    // at rows 20 and 70.
    for (int px : { 15, 23, 31 })
        c.fill(ox + px, oy + 8, 1, 88, shade(panel, -0.3f));
    c.fill(ox + 8, oy + 8, 32, 2, shade(panel, 0.2f));
    for (int by : { 20, 70 }) {
        c.fill(ox + 8, oy + by, 32, 4, hex(0x3a3a42));
        c.fill(ox + 8, oy + by, 32, 1, hex(0x6a6a74));
    }
    c.disc(ox + 35, oy + 52, 2.5f, hex(0xd8b04a));
    c.fill(ox + 2, oy, 44, 5, woodDark);
    c.fill(ox + 2, oy, 44, 1, woodLight);
}

void bed(Canvas& c, int ox, int oy)
{
    c.fill(ox + 2, oy + 8, 8, 40, outline); // headboard
    c.fill(ox + 3, oy + 9, 6, 39, wood);
    c.fill(ox + 86, oy + 22, 8, 26, outline); // footboard
    c.fill(ox + 87, oy + 23, 6, 25, wood);
    c.fill(ox + 8, oy + 30, 80, 10, outline);
    c.fill(ox + 9, oy + 31, 78, 8, woodDark);
    c.fill(ox + 9, oy + 22, 78, 10, hex(0xece4d4)); // mattress
    c.fill(ox + 9, oy + 22, 78, 1, outline);
    c.ellipse(ox + 20, oy + 20, 10, 5, outline);
    c.ellipse(ox + 20, oy + 20, 9, 4, hex(0xf8f4ec));
    for (int y = 18; y < 33; ++y) // the quilt
        for (int x = 32; x < 87; ++x) {
            // Checks are 8 wide and 5 tall, counted from the quilt's corner at (32, 18). The
            // quilt's first row is an outline.
            bool check = ((x - 32) / 8 + (y - 18) / 5) % 2;
            Rgba col = check ? hex(0xb8463a) : hex(0xd46a4a);
            if (y == 18)
                col = outline;
            c.set(ox + x, oy + y, col);
        }
    c.fill(ox + 4, oy + 44, 4, 4, woodDeep);
    c.fill(ox + 88, oy + 44, 4, 4, woodDeep);
}

void table(Canvas& c, int ox, int oy)
{
    c.fill(ox + 4, oy + 20, 88, 7, outline);
    c.fill(ox + 5, oy + 21, 86, 5, woodLight);
    c.fill(ox + 5, oy + 24, 86, 2, wood);
    for (int lx : { 10, 80 }) {
        c.fill(ox + lx, oy + 26, 7, 22, outline);
        c.fill(ox + lx + 1, oy + 26, 5, 22, wood);
    }
    // The bowl and candle are drawn on top of the tabletop, which spans rows 20 to 26. The candle
    // flame has a bright centre pixel.
    c.ellipse(ox + 30, oy + 17, 9, 4, outline); // a bowl of apples
    c.ellipse(ox + 30, oy + 17, 8, 3, hex(0xd8d0c0));
    c.disc(ox + 27, oy + 13, 3, hex(0xc83a30));
    c.disc(ox + 33, oy + 13, 3, hex(0x8fbf3a));
    c.fill(ox + 62, oy + 6, 4, 14, hex(0xf2ead6)); // candle
    c.ellipse(ox + 64, oy + 3, 2, 3.5f, hex(0xffc14a));
    c.set(ox + 64, oy + 3, hex(0xfff4c0));
}

void chair(Canvas& c, int ox, int oy)
{
    // Side view: a tall back post at x 10, a seat on rows 24 to 29, and a front leg at x 32. Each
    // is an outline then a wood fill.
    c.fill(ox + 10, oy + 2, 6, 46, outline);
    c.fill(ox + 11, oy + 3, 4, 45, wood);
    c.fill(ox + 10, oy + 24, 28, 6, outline);
    c.fill(ox + 11, oy + 25, 26, 4, woodLight);
    c.fill(ox + 32, oy + 29, 6, 19, outline);
    c.fill(ox + 33, oy + 29, 4, 19, wood);
    c.fill(ox + 11, oy + 10, 4, 2, woodDark);
}

void candleStand(Canvas& c, int ox, int oy)
{
    c.fill(ox + 22, oy + 14, 4, 32, outline);
    c.fill(ox + 23, oy + 14, 2, 32, hex(0x8a8a96));
    c.fill(ox + 14, oy + 44, 20, 4, outline);
    c.fill(ox + 18, oy + 12, 12, 3, outline);
    c.fill(ox + 21, oy + 2, 6, 10, hex(0xf2ead6));
    // A wide, faint disc around the candle tip acts as a glow behind the flame.
    c.disc(ox + 24, oy + 4, 7, hex(0xffd060, 60));
    c.ellipse(ox + 24, oy - 0.5f + 1, 2, 3, hex(0xffc14a));
}

void bookshelf(Canvas& c, int ox, int oy)
{
    c.fill(ox + 2, oy + 2, 44, 94, outline);
    c.fill(ox + 4, oy + 4, 40, 90, woodDeep);
    const Rgba books[] = { hex(0xa83a32), hex(0x3a6aa8), hex(0x4e8a4a), hex(0xc8a04a), hex(0x6a4a8a) };
    for (int shelf = 0; shelf < 4; ++shelf) {
        // Shelf boards sit at rows 26, 48, 70 and 92. Books stand on each board with their tops
        // rising from it.
        int base = oy + 26 + shelf * 22;
        c.fill(ox + 4, base, 40, 3, wood);
        int x = ox + 6;
        // Books fill left to right until the next one would pass column 42. Widths are 3 to 5 and
        // heights 12 to 17, with a one-pixel gap between books.
        for (int i = 0; x < ox + 41; ++i) {
            int w = 3 + int(noise(i, shelf, 171) * 3), h = 12 + int(noise(i, shelf, 172) * 6);
            if (x + w > ox + 42)
                break;
            // About 12 percent of slots are left empty. Their width is skipped without the extra
            // gap pixel.
            if (noise(i, shelf, 173) < 0.12f) {
                x += w;
                continue;
            }
            // The colour cycles through the five spines, offset by two per shelf, so the shelves
            // do not repeat. Each spine gets a pale band two pixels below its top.
            c.fill(x, base - h, w, h, books[(i + shelf * 2) % 5]);
            c.fill(x, base - h + 2, w, 1, hex(0xe8d8a8));
            x += w + 1;
        }
    }
}

void wardrobe(Canvas& c, int ox, int oy)
{
    c.fill(ox + 2, oy + 2, 44, 94, outline);
    c.fill(ox + 4, oy + 4, 40, 88, wood);
    c.fill(ox + 4, oy + 4, 40, 4, woodLight);
    // A dark split at x 23 and 24 divides two doors. Each door has a recessed panel and a knob
    // beside the split.
    c.fill(ox + 23, oy + 8, 2, 84, woodDeep);
    for (int px : { 8, 28 })
        c.fill(ox + px, oy + 14, 12, 68, shade(wood, -0.12f));
    c.disc(ox + 21, oy + 50, 1.5f, hex(0xd8b04a));
    c.disc(ox + 27, oy + 50, 1.5f, hex(0xd8b04a));
    c.fill(ox + 6, oy + 92, 6, 4, woodDeep);
    c.fill(ox + 36, oy + 92, 6, 4, woodDeep);
}

void window(Canvas& c, int ox, int oy)
{
    c.fill(ox + 6, oy + 4, 36, 38, outline);
    for (int y = 6; y < 40; ++y)
        for (int x = 8; x < 40; ++x)
            c.set(ox + x, oy + y, mix(hex(0x1c2a5a), hex(0x4a6aa8), (y - 6) / 34.0f));
    c.disc(ox + 31, oy + 14, 4, hex(0xf4eed0));
    // A sky-coloured disc shifted right and up covers part of the moon to make a crescent. Its mix
    // of 0.2 matches the gradient near row 13, where (13 - 6) / 34 is about 0.21.
    c.disc(ox + 33, oy + 13, 3.2f, mix(hex(0x1c2a5a), hex(0x4a6aa8), 0.2f));
    c.set(ox + 14, oy + 11, hex(0xffffff));
    c.set(ox + 20, oy + 20, hex(0xd8e0ff));
    c.fill(ox + 23, oy + 6, 2, 34, wood);
    c.fill(ox + 8, oy + 22, 32, 2, wood);
    c.fill(ox + 4, oy + 41, 40, 4, woodLight);
    c.fill(ox + 4, oy + 44, 40, 1, woodDeep);
}

void painting(Canvas& c, int ox, int oy)
{
    c.fill(ox + 8, oy + 10, 32, 26, hex(0x8a6a2a));
    c.fill(ox + 10, oy + 12, 28, 22, hex(0x9ac8e8));
    for (int x = 10; x < 38; ++x) {
        // Sine hills: the hill top sits at row 24 plus up to 4 rows, and is filled down to row 34,
        // the bottom of the canvas area.
        int hill = 24 + int(4 * std::sin(x * 0.35f));
        c.fill(ox + x, oy + hill, 1, 34 - hill, hex(0x5a9e40));
    }
    c.disc(ox + 16, oy + 17, 2.5f, hex(0xf8e08a));
    c.fill(ox + 8, oy + 10, 32, 1, hex(0xc8a04a));
}

void fireplace(Canvas& c, int ox, int oy)
{
    c.fill(ox + 4, oy + 8, 88, 88, outline);
    for (int y = 10; y < 96; ++y)
        for (int x = 6; x < 90; ++x) {
            // Bricks are 16 wide and 10 tall, with odd rows shifted by 8. Joints are grey, and
            // bricks blend two stones by noise.
            int row = y / 10, off = (row % 2) * 8;
            bool joint = (x + off) % 16 == 0 || y % 10 == 0;
            c.set(
                ox + x, oy + y, joint ? hex(0x4a4650) : mix(hex(0x9a8e88), hex(0x7e746e), noise(x, y, 181)));
        }
    // The mantel shelf is drawn after the brickwork and covers rows 4 to 11. The firebox opening
    // is then cut from row 44 down to the bottom.
    c.fill(ox, oy + 4, 96, 8, outline);
    c.fill(ox + 1, oy + 5, 94, 6, woodLight);
    c.fill(ox + 24, oy + 44, 48, 52, outline);
    c.fill(ox + 26, oy + 46, 44, 50, hex(0x1a1216));
    c.fill(ox + 30, oy + 86, 36, 6, woodDark); // logs
    // Flame ellipses go from largest and reddest to smallest and palest. Each later one lies on
    // top, so the fire is hottest near the logs.
    c.ellipse(ox + 48, oy + 76, 14, 12, hex(0xd8562a));
    c.ellipse(ox + 48, oy + 80, 10, 8, hex(0xf49a3a));
    c.ellipse(ox + 48, oy + 83, 5, 5, hex(0xffe08a));
    c.ellipse(ox + 40, oy + 74, 3, 6, hex(0xf49a3a));
    c.ellipse(ox + 57, oy + 72, 3, 7, hex(0xd8562a));
}

void bush(Canvas& c, int ox, int oy)
{
    // Crown centred at (48, 30) with radius 36. The region is 96 by 48, and its bottom two rows
    // are then cleared to a default Rgba.
    canopy(c, ox + 48, oy + 30, 36, 191, hex(0x8fcf5e), hex(0x4e9440), hex(0x346430));
    c.fill(ox, oy + 46, 96, 2, Rgba {});
}

void rock(Canvas& c, int ox, int oy)
{
    c.ellipse(ox + 24, oy + 34, 21, 15, outline);
    c.ellipse(ox + 24, oy + 34, 20, 14, hex(0x7e7a86));
    c.ellipse(ox + 20, oy + 30, 13, 9, hex(0x98949e));
    c.ellipse(ox + 16, oy + 27, 5, 3, hex(0xb8b4bc));
    // The bottom two rows are cleared first. Grass pixels are then set on row 45 or 46 across x 8
    // to 39, so tufts sit at the rock's foot.
    c.fill(ox, oy + 46, 48, 2, Rgba {});
    for (int x = 8; x < 40; ++x)
        c.set(ox + x, oy + 46 - int(noise(x, 1, 201) * 2), grass.top);
}

void fern(Canvas& c, int ox, int oy)
{
    for (int i = 0; i < 7; ++i) {
        // Seven fronds fan from -1.3 to 1.28 radians around straight up, because ey subtracts
        // cos(a). Lengths run from 18 to 26 pixels, all from the base point (24, 47).
        float a = -1.3f + i * 0.43f;
        float len = 18 + noise(i, 1, 211) * 8;
        float ex = 24 + std::sin(a) * len, ey = 47 - std::cos(a) * len;
        c.line(ox + 24, oy + 47, ox + ex, oy + ey, 2, hex(0x3d7a36));
        for (int k = 1; k < 6; ++k) {
            float t = k / 6.0f;
            float px = 24 + (ex - 24) * t, py = 47 + (ey - 47) * t;
            // Five leaflet pairs per frond point along (cos a, sin a), which is perpendicular to
            // the frond, and each is lifted 2 pixels. For a = 0 the frond is vertical and the
            // leaflets are horizontal.
            c.line(ox + px, oy + py, ox + px + 4 * std::cos(a), oy + py + 4 * std::sin(a) - 2, 1.2f,
                hex(0x6fb54e));
            c.line(ox + px, oy + py, ox + px - 4 * std::cos(a), oy + py - 4 * std::sin(a) - 2, 1.2f,
                hex(0x5fa646));
        }
    }
}

void mushrooms(Canvas& c, int ox, int oy)
{
    // Each tuple is (x, stem height, cap radius). The stem is drawn first, with an outline 5 wide
    // and a body 3 wide.
    for (auto [x, h, r] : { std::tuple { 14.f, 14.f, 8.f }, { 30.f, 20.f, 10.f }, { 40.f, 9.f, 5.f } }) {
        c.fill(ox + int(x) - 2, oy + 48 - int(h), 5, int(h), outline);
        c.fill(ox + int(x) - 1, oy + 48 - int(h), 3, int(h), hex(0xf0e6d2));
        float cy = oy + 48 - h;
        c.ellipse(ox + x, cy, r + 1, r * 0.6f + 1, outline);
        c.ellipse(ox + x, cy, r, r * 0.6f, hex(0xc83a30));
        // The cap is drawn as a full ellipse, then its lower half is cleared to a default Rgba.
        // The stem is then redrawn up to the cap line, which leaves a dome on a pale stem.
        c.fill(ox + int(x - r), int(cy) + 1, int(2 * r) + 1, int(r), Rgba {});
        c.fill(ox + int(x) - 2, int(cy), 5, int(h) - 1, hex(0xf0e6d2));
        c.set(ox + int(x) - 3, int(cy) - 2, hex(0xffffff));
        c.set(ox + int(x) + 2, int(cy) - 3, hex(0xffffff));
    }
}

void stump(Canvas& c, int ox, int oy)
{
    // A short trunk: rows 22 to 47, half-width 12. With bottom 48, the flare covers rows 34 to 47,
    // and an oval of rings covers the cut top.
    trunk(c, ox + 24, oy + 22, oy + 48, 12);
    c.ellipse(ox + 24, oy + 22, 13, 4, outline);
    c.ellipse(ox + 24, oy + 22, 12, 3, hex(0xc8a070));
    c.ellipse(ox + 24, oy + 22, 6, 1.5f, hex(0xa67c50));
}

void signpost(Canvas& c, int ox, int oy)
{
    c.fill(ox + 21, oy + 30, 6, 66, outline);
    c.fill(ox + 22, oy + 30, 4, 66, wood);
    c.fill(ox + 4, oy + 28, 40, 18, outline);
    c.fill(ox + 5, oy + 29, 38, 16, woodLight);
    c.fill(ox + 5, oy + 43, 38, 2, wood);
    // an arrow pointing right, burnt into the board
    c.fill(ox + 10, oy + 36, 22, 3, woodDeep);
    // Arrow head: column i starts at row 32 + i and is 11 - 2i rows tall. Column 0 spans 32 to 42
    // and column 5 only row 37, which centres the head on the shaft's rows 36 to 38.
    for (int i = 0; i < 6; ++i)
        c.fill(ox + 32 + i, oy + 32 + i, 1, 11 - 2 * i, woodDeep);
}

void lantern(Canvas& c, int ox, int oy)
{
    c.fill(ox + 22, oy + 20, 5, 76, outline);
    c.fill(ox + 23, oy + 20, 3, 76, hex(0x3a3a44));
    c.fill(ox + 24, oy + 8, 14, 3, outline);
    c.fill(ox + 30, oy + 11, 10, 14, outline);
    c.fill(ox + 31, oy + 12, 8, 12, hex(0xffd870));
    // Two soft discs are drawn over the lamp box, a larger faint one and then a smaller one, as a
    // halo.
    c.disc(ox + 35, oy + 18, 13, hex(0xffd870, 40));
    c.disc(ox + 35, oy + 18, 8, hex(0xffe8a0, 50));
}

void crystals(Canvas& c, int ox, int oy)
{
    // Each tuple is (x, height, half-width). Shards stand on the bottom row of their 96-tall area.
    for (auto [x, h, w] : { std::tuple { 14.f, 50.f, 7.f }, { 26.f, 80.f, 9.f }, { 37.f, 40.f, 6.f } }) {
        for (int y = 0; y < int(h); ++y) {
            // The tip tapers linearly over the first 1.6 × w rows, then stays at full width. For
            // example, w 7 reaches full width after 11.2 rows.
            float hw = y < w * 1.6f ? w * y / (w * 1.6f) : w;
            for (int dx = int(-hw - 1); dx <= int(hw + 1); ++dx) {
                int px = ox + int(x) + dx, py = oy + 96 - int(h) + y;
                Rgba col = dx < -hw * 0.3f ? hex(0xe2d6ff) : (dx < hw * 0.4f ? hex(0xa98cf4) : hex(0x7456d0));
                // Only the extra pixel on each side of the half-width becomes the outline. The
                // facets inside go light, mid, dark from left to right.
                if (std::abs(dx) > hw)
                    col = hex(0x2a1f50);
                c.set(px, py, col);
            }
        }
    }
    c.disc(ox + 26, oy + 40, 18, hex(0xc8b0ff, 40));
}

void star(Canvas& c, int ox, int oy)
{
    c.disc(ox + 24, oy + 24, 16, hex(0xfff0b0, 40));
    c.disc(ox + 24, oy + 24, 10, hex(0xfff0b0, 60));
    for (int i = 0; i < 4; ++i) {
        // 1.5708 is a quarter turn, so the four rays point right, down, left and up.
        float a = i * 1.5708f;
        c.line(ox + 24, oy + 24, ox + 24 + std::cos(a) * 12, oy + 24 + std::sin(a) * 12, 3, hex(0xfff2c0));
    }
    c.disc(ox + 24, oy + 24, 4, hex(0xffffff));
}

void moon(Canvas& c, int ox, int oy)
{
    // The moon fills a 96-by-96 area: two faint halos, then the body of radius 28, then three
    // darker craters.
    c.disc(ox + 48, oy + 48, 44, hex(0xe8e0ff, 30));
    c.disc(ox + 48, oy + 48, 36, hex(0xe8e0ff, 40));
    c.disc(ox + 48, oy + 48, 28, hex(0xf4f0ff));
    c.disc(ox + 40, oy + 40, 6, hex(0xd8d0f0));
    c.disc(ox + 58, oy + 56, 8, hex(0xd8d0f0));
    c.disc(ox + 54, oy + 36, 3, hex(0xd8d0f0));
}

void wisp(Canvas& c, int ox, int oy)
{
    c.disc(ox + 24, oy + 24, 18, hex(0x9fd8ff, 35));
    c.disc(ox + 24, oy + 24, 11, hex(0xbfe6ff, 70));
    c.ellipse(ox + 24, oy + 22, 6, 8, hex(0xe8f8ff));
    c.disc(ox + 24, oy + 25, 3, hex(0xffffff));
}

void hollowTree(Canvas& c, int ox, int oy)
{
    // A wide trunk (half-width 24) from row 64 down. It has an oval opening with an outline 14 by
    // 28.
    trunk(c, ox + 48, oy + 64, oy + 192, 24);
    c.ellipse(ox + 48, oy + 150, 14, 28, outline);
    for (int y = 120; y < 180; ++y)
        for (int x = 34; x < 63; ++x) {
            // Pixels are normalised by radii 13 and 27, one pixel inside the outline. Only points
            // with distance up to 1 are filled, from a pale centre to a purple rim.
            float dx = (x - 48) / 13.0f, dy = (y - 150) / 27.0f;
            if (dx * dx + dy * dy > 1)
                continue;
            c.set(ox + x, oy + y, mix(hex(0xf4ecff), hex(0x7a5ad8), std::sqrt(dx * dx + dy * dy)));
        }
    canopy(c, ox + 48, oy + 48, 50, 221, hex(0x7fbf6e), hex(0x4e8a58), hex(0x2e5a44));
    // The faint disc is drawn after the crown and lies over the opening as a glow.
    c.disc(ox + 48, oy + 150, 30, hex(0xc8b0ff, 30));
}

void floatingIsle(Canvas& c, int ox, int oy)
{
    for (int x = 0; x < 144; ++x) {
        // Column depth is 30 at both ends, rising in a sine arch to 70 to 80 in the middle, varied
        // by 6-column noise. The y < 96 test caps it at the area's bottom.
        float depth = 30 + 50 * std::sin(3.1416f * x / 143.0f) * (0.8f + 0.2f * noise(x / 6, 1, 231));
        for (int y = 12; y < 12 + depth && y < 96; ++y) {
            // Rows 12 and 13 are the bright rim and rows 14 to 17 are dream grass. Below that is
            // dream earth, darkened by y as its depth, and the last two rows of each column are
            // outline.
            Rgba col = y < 18 ? dream.top : earthAt(dream, x, y, float(y));
            if (y < 14)
                col = dream.topLight;
            if (y > 12 + depth - 2)
                col = outline;
            c.set(ox + x, oy + y, col);
        }
    }
    // Sparkles are scattered over a 48-pixel square in the middle of the island's top.
    glimmer(c, ox + 48, oy + 20);
}

void cauldron(Canvas& c, int ox, int oy)
{
    c.ellipse(ox + 24, oy + 32, 17, 14, outline);
    c.ellipse(ox + 24, oy + 32, 16, 13, hex(0x3a3a44));
    c.ellipse(ox + 24, oy + 20, 16, 4, hex(0x5ad08a));
    c.disc(ox + 20, oy + 12, 3, hex(0x8fe8b0, 160));
    c.disc(ox + 29, oy + 7, 2, hex(0x8fe8b0, 120));
}

void shelf(Canvas& c, int ox, int oy)
{
    c.fill(ox + 4, oy + 30, 40, 4, outline);
    c.fill(ox + 5, oy + 30, 38, 3, woodLight);
    c.fill(ox + 8, oy + 18, 7, 12, hex(0x3a6aa8));
    c.fill(ox + 10, oy + 15, 3, 3, hex(0x3a6aa8));
    c.ellipse(ox + 28, oy + 25, 6, 5, hex(0xb86a3a));
    c.fill(ox + 36, oy + 20, 5, 10, hex(0xf2ead6));
}

} // namespace

Canvas paintForestTileset()
{
    // Canvas size comes from tilesetWidth and tilesetHeight. at() turns a terrain column index
    // into its pixel x.
    Canvas c(tilesetWidth, tilesetHeight);
    auto at = [](int col) { return col * cell; };

    c.clip(at(0), 0, 48, 48);
    surfaceCell(c, at(0), 0, grass, flat);
    c.clip(at(1), 0, 48, 48);
    surfaceCell(c, at(1), 0, grass, flat, true);
    c.clip(at(2), 0, 48, 48);
    grassEnd(c, at(2), 0, true);
    c.clip(at(3), 0, 48, 48);
    grassEnd(c, at(3), 0, false);
    c.clip(at(4), 0, 48, 48);
    // Cell 4: earth-only ground whose light speckles use the stone grey, with its own seed 13, so
    // it reads as stonier soil.
    surfaceCell(c, at(4), 0,
        Ground { grass.top, grass.topLight, grass.topDark, grass.earth, grass.earthDark, grass.stone,
            grass.stone, 13 },
        flat, true);
    c.clip(at(5), 0, 48, 48);
    stoneBlock(c, at(5), 0, false);
    c.clip(at(6), 0, 48, 48);
    stoneBlock(c, at(6), 0, true);
    c.clip(at(7), 0, 48, 48);
    // Cell 7: every earth shade is shifted one step darker, and it has its own seed 17.
    surfaceCell(c, at(7), 0,
        Ground { grass.top, grass.topLight, grass.topDark, grass.earthDark, hex(0x3e2a1e), grass.earth,
            grass.stone, 17 },
        flat, true);
    c.clip(at(8), 0, 48, 48);
    overlayGrass(c, at(8), 0, false);
    c.clip(at(9), 0, 48, 48);
    overlayGrass(c, at(9), 0, true);
    c.clip(at(10), 0, 48, 48);
    stoneStep(c, at(10), 0);
    c.clip(at(11), 0, 48, 48);
    cliffFace(c, at(11), 0);

    // Slope pairs in order: steep falling, steep rising, gentle upper falling, gentle lower
    // falling, gentle lower rising, gentle upper rising. The middle four cells make two-cell
    // gentle slopes.
    const std::pair<int, bool> slopes[]
        = { { 1, false }, { 1, true }, { 2, false }, { 3, false }, { 3, true }, { 2, true } };
    // The same six slopes are painted twice: grass in row 1, columns 0 to 5, and dream ground in
    // row 3, columns 2 to 7.
    for (int i = 0; i < 6; ++i) {
        c.clip(at(i), cell, 48, 48);
        surfaceCell(c, at(i), cell, grass, slope(slopes[i].first, slopes[i].second));
        c.clip(at(i + 2), 3 * cell, 48, 48);
        surfaceCell(c, at(i + 2), 3 * cell, dream, slope(slopes[i].first, slopes[i].second));
    }
    c.clip(at(6), cell, 48, 48);
    ladder(c, at(6), cell);
    c.clip(at(7), cell, 48, 48);
    raft(c, at(7), cell);
    c.clip(at(8), cell, 48, 48);
    water(c, at(8), cell, 0, false);
    c.clip(at(9), cell, 48, 48);
    water(c, at(9), cell, 0, true);
    c.clip(at(10), cell, 48, 48);
    reeds(c, at(10), cell);
    c.clip(at(11), cell, 48, 48);
    cliffFace(c, at(11), cell);
    // The ladder is painted over the cliff already drawn in the same cell, which gives a ladder
    // against rock.
    c.clip(at(11), cell, 48, 48);
    ladder(c, at(11), cell);

    // Row 2 holds the house tiles: floor, foundation, walls, ceiling beam, plaster, and three roof
    // cells.
    c.clip(at(0), 2 * cell, 48, 48);
    floorboards(c, at(0), 2 * cell);
    c.clip(at(1), 2 * cell, 48, 48);
    foundation(c, at(1), 2 * cell);
    c.clip(at(2), 2 * cell, 48, 48);
    plankWall(c, at(2), 2 * cell);
    c.clip(at(3), 2 * cell, 48, 48);
    wallpaper(c, at(3), 2 * cell);
    c.clip(at(4), 2 * cell, 48, 48);
    stoneBlock(c, at(4), 2 * cell, false);
    c.clip(at(5), 2 * cell, 48, 48);
    ceilingBeam(c, at(5), 2 * cell);
    c.clip(at(6), 2 * cell, 48, 48);
    plaster(c, at(6), 2 * cell, false);
    c.clip(at(7), 2 * cell, 48, 48);
    plaster(c, at(7), 2 * cell, true);
    c.clip(at(8), 2 * cell, 48, 48);
    shingles(c, at(8), 2 * cell, flat);
    c.clip(at(9), 2 * cell, 48, 48);
    shingles(c, at(9), 2 * cell, slope(1, true));
    c.clip(at(10), 2 * cell, 48, 48);
    shingles(c, at(10), 2 * cell, slope(1, false));
    c.fill(at(11), 2 * cell, cell, cell, hex(0x2e1e14));

    // Row 3 starts with flat dream ground and dream earth in columns 0 and 1. Its dream slopes
    // were painted in the loop above.
    c.clip(at(0), 3 * cell, 48, 48);
    surfaceCell(c, at(0), 3 * cell, dream, flat);
    c.clip(at(1), 3 * cell, 48, 48);
    surfaceCell(c, at(1), 3 * cell, dream, flat, true);
    c.clip(at(8), 3 * cell, 48, 48);
    starryWall(c, at(8), 3 * cell);
    c.clip(at(9), 3 * cell, 48, 48);
    crystalPillar(c, at(9), 3 * cell);
    c.clip(at(10), 3 * cell, 48, 48);
    cloud(c, at(10), 3 * cell);
    c.clip(at(11), 3 * cell, 48, 48);
    glimmer(c, at(11), 3 * cell);

    // Props from here on use pixel rectangles. Trees take 96 by 192, tall pieces 48 by 96, and
    // wide pieces 96 by 48.
    c.clip(0, 192, 96, 192);
    oak(c, 0, 192);
    c.clip(96, 192, 96, 192);
    pine(c, 96, 192);
    c.clip(192, 192, 48, 96);
    door(c, 192, 192, hex(0x8a5e3c), false);
    c.clip(240, 192, 48, 96);
    door(c, 240, 192, hex(0x4e7a52), false);
    c.clip(288, 192, 96, 48);
    bed(c, 288, 192);
    c.clip(384, 192, 96, 48);
    table(c, 384, 192);
    c.clip(480, 192, 48, 48);
    chair(c, 480, 192);
    c.clip(528, 192, 48, 48);
    candleStand(c, 528, 192);
    c.clip(288, 240, 48, 96);
    bookshelf(c, 288, 240);
    c.clip(336, 240, 48, 96);
    wardrobe(c, 336, 240);
    c.clip(384, 240, 48, 48);
    window(c, 384, 240);
    c.clip(432, 240, 48, 48);
    painting(c, 432, 240);
    c.clip(480, 240, 96, 96);
    fireplace(c, 480, 240);
    c.clip(192, 288, 96, 48);
    bush(c, 192, 288);
    c.clip(384, 288, 48, 48);
    rock(c, 384, 288);
    c.clip(432, 288, 48, 48);
    fern(c, 432, 288);
    c.clip(192, 336, 48, 48);
    mushrooms(c, 192, 336);
    c.clip(240, 336, 48, 48);
    stump(c, 240, 336);
    c.clip(288, 336, 48, 96);
    signpost(c, 288, 336);
    c.clip(336, 336, 48, 96);
    lantern(c, 336, 336);
    c.clip(384, 336, 48, 96);
    crystals(c, 384, 336);
    c.clip(432, 336, 96, 48);
    // Four fence posts, 24 pixels apart, are drawn before two rails at rows 352 and 368. The rails
    // then cross in front of the posts.
    for (int x = 432; x < 528; x += 24) { // fence
        c.fill(x + 2, 340, 6, 44, outline);
        c.fill(x + 3, 341, 4, 43, woodLight);
    }
    c.fill(432, 352, 96, 5, outline);
    c.fill(432, 353, 96, 3, wood);
    c.fill(432, 368, 96, 5, outline);
    c.fill(432, 369, 96, 3, wood);
    c.clip(0, 384, 96, 192);
    hollowTree(c, 0, 384);
    c.clip(96, 384, 48, 96);
    // The glowing door ignores its panel colour, so a default Rgba is passed.
    door(c, 96, 384, {}, true);
    c.clip(144, 384, 48, 48);
    star(c, 144, 384);
    c.clip(432, 384, 96, 96);
    moon(c, 432, 384);
    c.clip(528, 384, 48, 48);
    wisp(c, 528, 384);
    c.clip(144, 480, 144, 96);
    floatingIsle(c, 144, 480);
    c.clip(288, 432, 48, 48);
    cauldron(c, 288, 432);
    c.clip(336, 432, 48, 48);
    shelf(c, 336, 432);
    // The clip is restored to the full canvas before the canvas is returned.
    c.clip(0, 0, tilesetWidth, tilesetHeight);
    return c;
}
