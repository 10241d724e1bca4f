#include "tools/art/figure.h"

#include <cmath>

namespace
{

constexpr float pi = 3.14159265f;

// Body measures in pixels. The figure is about 82 pixels tall, so it passes a 96-pixel door
// and stands nearly two tiles high.
constexpr float thigh = 18, shin = 18, upperArm = 12, forearm = 12, torso = 23;
constexpr float limbRadius = 3.1f, armRadius = 2.6f, bodyRadius = 6.5f, headRadius = 8.5f;

struct P {
    float x, y;
};
P operator+(P a, P b)
{
    return { a.x + b.x, a.y + b.y };
}
P dir(float angle, float length)
{
    return { std::sin(angle) * length, -std::cos(angle) * length };
}

// Angles of one side-view pose, in radians from straight down, positive swinging forward.
struct Pose {
    float legNear, kneeNear, legFar, kneeFar;
    float armNear, elbowNear, armFar, elbowFar;
    float lean = 0;
    float lift = 0; // extra height of the hips above where the feet would put them
};

// Draws into one 48x96 cell whose top-left corner is (ox, oy); figure coordinates have their
// origin at the middle of the cell's bottom edge, y up.
class CellPainter
{
public:
    CellPainter(Canvas& canvas, int ox, int oy, const Outfit& outfit)
        : c(canvas)
        , ox(ox)
        , oy(oy)
        , o(outfit)
    {
    }

    void capsule(P a, P b, float r, Rgba fill)
    {
        Rgba line = o.glow ? Rgba { o.outline.r, o.outline.g, o.outline.b, 150 } : o.outline;
        c.line(sx(a.x), sy(a.y), sx(b.x), sy(b.y), 2 * (r + 1), line);
        c.line(sx(a.x), sy(a.y), sx(b.x), sy(b.y), 2 * r, fill);
    }
    void blob(P p, float r, Rgba fill, bool outlined = true)
    {
        if (outlined)
            c.disc(sx(p.x), sy(p.y), r + 1, o.outline);
        c.disc(sx(p.x), sy(p.y), r, fill);
    }
    void dot(float x, float y, Rgba col)
    {
        c.blend(ox + 24 + int(std::floor(x)), oy + 95 - int(std::floor(y)), col);
    }

    float sx(float x) const { return ox + 24 + x; }
    float sy(float y) const { return oy + 96 - y; }

    Canvas& c;
    int ox, oy;
    const Outfit& o;
};

struct Leg {
    P hip, knee, ankle;
};

Leg legFrom(P hip, float angle, float knee)
{
    P k = hip + dir(angle, thigh);
    return { hip, k, k + dir(angle - knee, shin) };
}

void drawLeg(CellPainter& p, const Leg& leg, float dark)
{
    const Outfit& o = p.o;
    Rgba trousers = shade(o.trousers, dark), boots = shade(o.boots, dark);
    p.capsule(leg.hip, leg.knee, limbRadius + 0.4f, trousers);
    P mid = { (leg.knee.x + leg.ankle.x) / 2, (leg.knee.y + leg.ankle.y) / 2 };
    p.capsule(leg.knee, mid, limbRadius, trousers);
    p.capsule(mid, leg.ankle, limbRadius, boots);
    p.capsule(leg.ankle, leg.ankle + P { 5, 0 }, 2.6f, boots);
}

void drawArm(CellPainter& p, P shoulder, float angle, float elbow, float dark)
{
    const Outfit& o = p.o;
    P e = shoulder + dir(angle, upperArm);
    P hand = e + dir(angle + elbow, forearm);
    p.capsule(shoulder, e, armRadius + 0.3f, shade(o.tunic, dark - 0.08f));
    p.capsule(e, hand, armRadius, shade(o.tunic, dark - 0.08f));
    p.blob(hand, 2.2f, shade(o.skin, dark));
}

void drawHead(CellPainter& p, P centre, bool back)
{
    const Outfit& o = p.o;
    p.blob(centre, headRadius, o.skin);
    // Hair covers the back and the top of the head, or all of it seen from behind.
    Canvas& c = p.c;
    for (int y = -10; y <= 10; ++y)
        for (int x = -10; x <= 10; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            if (fx * fx + fy * fy > headRadius * headRadius)
                continue;
            bool hair = back ? fy > -6 : (fy > 2.5f - 0.5f * fx || fx < -3.5f);
            if (o.hood)
                hair = back ? true : (fy > 1.5f - 0.6f * fx || fx < -2.5f);
            if (hair) {
                Rgba col = o.hood ? o.scarf : o.hair;
                if (fy > 5)
                    col = shade(col, 0.12f);
                c.set(int(std::floor(p.sx(centre.x + x))), int(std::floor(p.sy(centre.y + y))), col);
            }
        }
    if (o.hood) {
        // the point of the hood falls back behind the head
        p.capsule(centre + P { -4, 5 }, centre + P { -10, 1 }, 2.5f, o.scarf);
    } else if (!back) {
        p.capsule(centre + P { -6, 2 }, centre + P { -9, -6 }, 2.0f, o.hair); // a short tail
    }
    if (!back) {
        p.dot(centre.x + 4, centre.y + 1, o.outline);
        p.dot(centre.x + 4, centre.y + 2, o.outline);
        p.dot(centre.x + 6, centre.y - 4, shade(o.skin, -0.2f));
        if (o.beard)
            for (int y = -9; y <= -3; ++y)
                for (int x = -1; x <= 7 + y / 3; ++x)
                    p.dot(centre.x + x, centre.y + y, o.hair);
    }
}

void drawTorso(CellPainter& p, P hip, P neck)
{
    const Outfit& o = p.o;
    p.capsule(hip + P { 0, 3 }, neck + P { 0, -3 }, bodyRadius, o.tunic);
    // the tunic's hem flares over the hips
    p.c.line(p.sx(hip.x - 6), p.sy(hip.y + 1), p.sx(hip.x + 6), p.sy(hip.y + 1), 3, shade(o.tunic, -0.1f));
    p.c.line(p.sx(hip.x - 6), p.sy(hip.y + 6), p.sx(hip.x + 6), p.sy(hip.y + 6), 2.5f, o.belt);
    p.c.line(p.sx(neck.x - 5), p.sy(neck.y - 2), p.sx(neck.x + 5), p.sy(neck.y - 2), 3.5f, o.scarf);
}

void paintSide(Canvas& canvas, int ox, int oy, const Outfit& o, const Pose& pose)
{
    CellPainter p(canvas, ox, oy, o);
    // Hips high enough that the lower foot stands on the cell's bottom edge.
    Leg nearLeg = legFrom({ 0, 0 }, pose.legNear, pose.kneeNear);
    Leg farLeg = legFrom({ 0, 0 }, pose.legFar, pose.kneeFar);
    float hipY = 2.6f - std::min(nearLeg.ankle.y, farLeg.ankle.y) + pose.lift;
    P hip = { -1, hipY };
    nearLeg = legFrom(hip, pose.legNear, pose.kneeNear);
    farLeg = legFrom(hip + P { -1, 0 }, pose.legFar, pose.kneeFar);
    P neck = hip + P { std::sin(pose.lean) * torso, std::cos(pose.lean) * torso };
    P shoulder = hip + P { std::sin(pose.lean) * (torso - 3), std::cos(pose.lean) * (torso - 3) };

    drawArm(p, shoulder + P { -1, 0 }, pose.armFar, pose.elbowFar, -0.28f);
    drawLeg(p, farLeg, -0.28f);
    drawTorso(p, hip, neck);
    drawLeg(p, nearLeg, 0);
    drawHead(p, neck + P { 1.5f, 8.5f }, false);
    drawArm(p, shoulder, pose.armNear, pose.elbowNear, 0);
}

// Seen from behind, hands on the rungs; phase in [0, 1) of the climbing cycle.
void paintClimb(Canvas& canvas, int ox, int oy, const Outfit& o, float phase)
{
    CellPainter p(canvas, ox, oy, o);
    float s = std::sin(phase * 2 * pi);
    P hip = { 0, 38 };
    P neck = { 0, 61 };
    for (int side = -1; side <= 1; side += 2) {
        float up = side * s; // this side's hand is high while the other is low
        P foot = { side * 6.0f, 3 + 9 * std::max(0.0f, -up) };
        P knee = { side * 8.0f, (hip.y + foot.y) / 2 + 2 + 4 * std::max(0.0f, -up) };
        p.capsule(hip + P { side * 3.0f, 0 }, knee, limbRadius + 0.4f, o.trousers);
        p.capsule(knee, foot, limbRadius, o.boots);
    }
    p.capsule(hip + P { 0, 3 }, neck + P { 0, -3 }, bodyRadius, o.tunic);
    p.c.line(p.sx(-6), p.sy(hip.y + 6), p.sx(6), p.sy(hip.y + 6), 2.5f, o.belt);
    drawHead(p, neck + P { 0, 8 }, true);
    for (int side = -1; side <= 1; side += 2) {
        float up = side * s;
        P shoulder = { side * 5.0f, 57 };
        P hand = { side * 10.0f, 76 + 7 * up };
        P elbow = { side * 13.0f, (shoulder.y + hand.y) / 2 - 2 };
        p.capsule(shoulder, elbow, armRadius + 0.3f, shade(o.tunic, -0.08f));
        p.capsule(elbow, hand, armRadius, shade(o.tunic, -0.08f));
        p.blob(hand, 2.2f, o.skin);
    }
}

Pose standing()
{
    return { 0.06f, 0.05f, -0.06f, 0.05f, 0.08f, 0.15f, -0.05f, 0.15f };
}

Pose rising()
{
    Pose q { 0.75f, 1.4f, 0.2f, 1.1f, -2.3f, 0.3f, -2.6f, 0.4f };
    q.lean = 0.08f;
    return q;
}

// Arms out for balance: also the pose on the bobbing raft.
Pose falling()
{
    Pose q { 0.25f, 0.35f, -0.2f, 0.5f, 1.9f, 0.5f, -1.6f, -0.4f };
    return q;
}

Pose walking(float phase)
{
    float a = phase * 2 * pi;
    auto kneeFor = [](float angle) {
        // the leg swinging forward bends at the knee, the leg carrying the weight stays straight
        return 0.12f + 0.75f * std::max(0.0f, std::cos(angle));
    };
    Pose q {};
    q.legNear = 0.4f * std::sin(a);
    q.kneeNear = kneeFor(a);
    q.legFar = 0.4f * std::sin(a + pi);
    q.kneeFar = kneeFor(a + pi);
    q.armNear = -0.5f * std::sin(a);
    q.elbowNear = 0.35f;
    q.armFar = 0.5f * std::sin(a);
    q.elbowFar = 0.35f;
    q.lean = 0.07f;
    return q;
}

void addHalo(Canvas& canvas, int ox, int oy)
{
    // A faint light around the figure, under it: drawn after, only where the cell is empty.
    Canvas copy = canvas;
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < cellWidth; ++x) {
            if (copy.get(ox + x, oy + y).a != 0)
                continue;
            int best = 99;
            for (int dy = -5; dy <= 5; ++dy)
                for (int dx = -5; dx <= 5; ++dx) {
                    int qx = x + dx, qy = y + dy;
                    if (qx < 0 || qy < 0 || qx >= cellWidth || qy >= cellHeight)
                        continue;
                    if (copy.get(ox + qx, oy + qy).a > 100)
                        best = std::min(best, dx * dx + dy * dy);
                }
            if (best < 26)
                canvas.set(ox + x, oy + y, Rgba { 200, 230, 255, uint8_t(70 - best * 2) });
        }
}

} // namespace

Canvas paintCharacterSheet(const Outfit& outfit)
{
    Canvas sheet(sheetWidth, sheetHeight);
    auto side = [&](int col, int row, const Pose& pose) {
        Canvas cell(cellWidth, cellHeight);
        paintSide(cell, 0, 0, outfit, pose);
        if (outfit.glow)
            addHalo(cell, 0, 0);
        sheet.paste(cell, 0, 0, cellWidth, cellHeight, col * cellWidth, row * cellHeight);
        return cell;
    };
    auto mirrored = [&](const Canvas& cell, int col, int row) {
        sheet.paste(cell, 0, 0, cellWidth, cellHeight, col * cellWidth, row * cellHeight, true);
    };
    Canvas stand = side(0, 0, standing());
    mirrored(stand, 1, 0);
    Canvas rise = side(2, 0, rising());
    mirrored(rise, 3, 0);
    Canvas fall = side(4, 0, falling());
    mirrored(fall, 5, 0);
    for (int i = 0; i < 12; ++i) {
        Canvas walk = side(i, 1, walking(i / 12.0f));
        mirrored(walk, i, 2);
    }
    for (int i = 0; i < 6; ++i) {
        Canvas cell(cellWidth, cellHeight);
        paintClimb(cell, 0, 0, outfit, i / 6.0f);
        if (outfit.glow)
            addHalo(cell, 0, 0);
        sheet.paste(cell, 0, 0, cellWidth, cellHeight, i * cellWidth, 3 * cellHeight);
    }
    // Rows 0 and 3 hold six cells each; their other cells repeat the standing pose, so that no
    // cell of the sheet is empty, whatever reads it.
    for (int col = 6; col < 12; ++col)
        sheet.paste(stand, 0, 0, cellWidth, cellHeight, col * cellWidth, 0, col % 2 == 1);
    for (int col = 6; col < 12; ++col)
        sheet.paste(stand, 0, 0, cellWidth, cellHeight, col * cellWidth, 3 * cellHeight, col % 2 == 1);
    return sheet;
}
