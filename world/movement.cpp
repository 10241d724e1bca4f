#include "world/movement.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/clock.h"
#include "core/state_stack.h"
#include "world/character.h"
#include "world/collider.h"
#include "world/map.h"

namespace
{

// Read afresh at every use, never stored.
double frameTime()
{
    return currentTime - previousTime;
}

// The longest move one step may make on either axis. With half a cell, some step of every fall
// and every walk has its ground and wall tests in each cell on the way; a longer move could carry
// the feet past a floor, or the body past a wall, that shorter frames stop it at.
constexpr float maxStep = tileSize / 2.0f;
// A step that moved no more than this lets the next one try twice the time.
constexpr float easyStep = maxStep / 4;
// A frame at 60 frames a second, which the movement is tuned for. The step in which the feet leave
// the ground applies no gravity, so it carries the character level over whatever it walked off:
// about a unit in such a frame. No step of a long frame in which the feet leave the ground lasts
// longer than this.
constexpr double shortFrame = 1.0 / 60;
// The most steps one character tries in one frame, which bounds a frame's work. Only a fall of some
// 70,000 units within one frame needs more (a stall of minutes over a deep drop); the rest of such a
// frame is dropped, not moved in one step that would pass any floor below: the character loses
// time, and the next frames go on with the fall.
constexpr int maxTries = 4096;

// What a step changes, kept so that a step can be taken back.
struct Motion {
    glm::vec2 position;
    glm::vec2 velocity;
    float animTime;
    float depth;
    bool onGround;
    bool onBobbing;
    bool climbing;
    bool facingLeft;
};

Motion motionOf(const Character& c)
{
    return { c.position, c.velocity, c.animTime, c.sprite.depth, c.onGround, c.onBobbing, c.climbing,
        c.facingLeft };
}

void restore(Character& c, const Motion& m)
{
    c.position = m.position;
    c.velocity = m.velocity;
    c.animTime = m.animTime;
    c.sprite.depth = m.depth;
    c.onGround = m.onGround;
    c.onBobbing = m.onBobbing;
    c.climbing = m.climbing;
    c.facingLeft = m.facingLeft;
}

// A whole number of units, truncated towards zero. A map file may put a collider, and so a
// character standing on it, at a coordinate no int can hold (even "inf"); such values stop at
// the int range instead of being undefined.
int wholeUnits(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

int clampToInt(long long value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// Brakes a speed towards 0 by `braking` over dt seconds; a braked speed of standstillSpeed or
// less is 0. Braking never carries a speed past 0: only a long frame (a hitch of more than a
// seventh of a second) could, and the character would then turn and run the other way.
float brake(float speed, double dt)
{
    double magnitude = std::fabs(double(speed)) - braking * dt;
    if (magnitude <= 0)
        return 0;
    float braked = float(speed > 0 ? magnitude : -magnitude);
    if (std::fabs(braked) <= standstillSpeed)
        return 0;
    return braked;
}

float cellCorner(float index)
{
    return index * tileSize;
}

// The climbing or the walking step for dt seconds, and the move that should follow it (the
// velocity the step has just left times dt rounded to float), not yet made.
glm::vec2 physicsStep(Character& c, double dt)
{
    if (c.climbing)
        c.climbPhysics(dt);
    else
        c.walkPhysics(dt);
    float step = float(dt);
    return { c.velocity.x * step, c.velocity.y * step };
}

// More than half a cell on either axis. A move that is not a number does not count: shorter
// steps would not mend it.
bool skipsCells(glm::vec2 move)
{
    return std::fabs(move.x) > maxStep || std::fabs(move.y) > maxStep;
}

// The map's player is the last of its characters; only its foot point fires triggers.
bool isPlayerOf(const Map& map, const Character& c)
{
    return !map.characters.empty() && &map.characters.back() == &c;
}

// Whether a frame that starts in this state can meet a collider, or a trigger, at all. The wall
// and ground probes look only at the rows around and under the feet, so a character whose feet
// start more than a cell below every collider of its map, and that does not go up, meets none
// however its frame is cut; and the player's foot point falls into no trigger whose area lies
// wholly above it. Such a frame is one step, as before. It is the frame of a character falling for
// ever, which would otherwise need more short steps every frame.
bool mayMeetAnything(const Map& map, const Character& c, const Motion& start)
{
    if (start.climbing || start.velocity.y > 0)
        return true;
    if (map.colliders.lowestY() <= start.position.y + tileSize)
        return true;
    if (!isPlayerOf(map, c))
        return false;
    for (const Trigger* trigger : map.triggers)
        if (trigger->position.y <= start.position.y)
            return true;
    return false;
}

// Moves a character through a frame of dt seconds in steps short enough that none skips a cell.
// A step that would is taken back and tried again over half the time; one that moves little lets
// the next try twice the time, so a fall that keeps speeding up needs few tries. Every step reads
// the frame's clock, as the whole frame would, and together they last dt unless the tries run out.
//
// The step in which the feet leave the ground applies no gravity, so it is cut to a short frame's
// length as well: a longer one would carry the character level across a hole that short frames
// drop it into. The player has its triggers tested after every step, as short frames have them
// tested after every frame, so that none on its way is passed over.
void moveInShortSteps(Character& c, double dt)
{
    Map& map = *c.map;
    bool player = isPlayerOf(map, c);
    double left = dt;
    double h = dt / 2; // the whole frame is known to be too long
    for (int tries = 0; left > 0 && tries < maxTries; ++tries) {
        h = std::min(h, left);
        Motion before = motionOf(c);
        glm::vec2 move = physicsStep(c, h);
        bool longStepOffTheGround = before.onGround && !c.onGround && h > shortFrame;
        if (skipsCells(move) || longStepOffTheGround) {
            restore(c, before);
            h /= 2;
            continue;
        }
        c.position.x = c.position.x + move.x;
        c.position.y = c.position.y + move.y;
        left -= h;
        if (std::fabs(move.x) <= easyStep && std::fabs(move.y) <= easyStep)
            h *= 2;
        if (!player)
            continue;
        map.testTriggers(&c);
        c.triggersTested = true;
        // With short frames the level is not updated again once a change of state is filed (the
        // fade has begun): the player stays where the trigger fired, and no trigger further on
        // can replace the change filed.
        if (pendingPush || pendingPops > 0)
            return;
    }
}

} // namespace

void Character::moveRight()
{
    if (climbing || (!onGround && facingLeft))
        return;
    velocity.x = float(double(velocity.x) + walkAcceleration * frameTime());
    if (velocity.x > topSpeed)
        velocity.x = topSpeed;
    moving = true;
}

void Character::moveLeft()
{
    if (climbing || (!onGround && !facingLeft))
        return;
    velocity.x = float(double(velocity.x) - walkAcceleration * frameTime());
    if (velocity.x < -topSpeed)
        velocity.x = -topSpeed;
    moving = true;
}

void Character::jump()
{
    if (climbing || !onGround || onBobbing)
        return;
    velocity.y = float(jumpSpeed);
    onGround = false;
    // At most half a cell at once, like any step, or a long frame would lift the character
    // through whatever stands above it and onto it. Only frames longer than 1/9 s lift that far.
    double lift = std::min(jumpSpeed * frameTime(), double(maxStep));
    position.y = float(double(position.y) + lift);
}

void Character::climbUp()
{
    if (climbing) {
        velocity.y = float(double(velocity.y) + climbAcceleration * frameTime());
        if (velocity.y > topSpeed)
            velocity.y = topSpeed;
        moving = true;
        return;
    }
    float column = std::floor((position.x + halfWidth) / tileSize);
    float row = std::floor(position.y / tileSize);
    Collider* ladder = map->colliderAt(cellCorner(column), cellCorner(row));
    if (ladder == nullptr || ladder->type != Ladder)
        return;
    climbing = true;
    position.x = ladder->position.x;
    velocity.x = 0;
    sprite.depth = isPlayer ? climbingDepthPlayer : climbingDepth;
}

void Character::climbDown()
{
    if (climbing) {
        velocity.y = float(double(velocity.y) - climbAcceleration * frameTime());
        if (velocity.y < -topSpeed)
            velocity.y = -topSpeed;
        moving = true;
        return;
    }
    float column = std::floor((position.x + halfWidth) / tileSize);
    float row = std::floor(position.y / tileSize);
    Collider* ladder = map->colliderAt(cellCorner(column), cellCorner(row - 1));
    if (ladder == nullptr || ladder->type != Ladder)
        return;
    climbing = true;
    position = ladder->position;
    velocity.x = 0;
    sprite.depth = isPlayer ? climbingDepthPlayer : climbingDepth;
}

void Character::update()
{
    // The whole frame is tried as one step and kept unless its move skips cells; only then is it
    // taken back and run as shorter steps. Setting the feet onto a surface or a ladder is no
    // move and never calls for them.
    double dt = frameTime();
    Motion start = motionOf(*this);
    triggersTested = false;
    glm::vec2 move = physicsStep(*this, dt);
    if (skipsCells(move) && mayMeetAnything(*map, *this, start)) {
        restore(*this, start);
        moveInShortSteps(*this, dt);
    } else {
        position.x = position.x + move.x;
        position.y = position.y + move.y;
    }
    // The frame's requests hold through all of its steps.
    moving = false;
    sprite.position = position;
}

void Character::walkPhysics(double dt)
{
    if (velocity.x != 0) {
        facingLeft = velocity.x < 0;
        if (!moving)
            velocity.x = brake(velocity.x, dt);
        animTime = float(double(animTime) + walkClockRate * dt);
    }

    // Walls: the cell nearest the bottom-left corner decides the row, so once the feet are
    // half a cell up a one-cell block no longer stops the character and it can land on top.
    float wallColumn = std::round(position.x / tileSize);
    float wallRow = std::round(position.y / tileSize);
    float nextColumn = facingLeft ? wallColumn - 1 : wallColumn + 1;
    const Collider* wall = map->colliderAt(cellCorner(nextColumn), cellCorner(wallRow));
    if (wall != nullptr && wall->type == Solid) {
        if (facingLeft) {
            float stop = std::trunc(wall->position.x + tileSize);
            if (position.x <= stop) {
                position.x = stop;
                velocity.x = 0;
            }
        } else {
            float stop = std::trunc(wall->position.x - tileSize);
            if (position.x >= stop) {
                position.x = stop;
                velocity.x = 0;
            }
        }
    }

    // Ground: the foot cell, else the cell under it, which is what keeps the feet on a slope
    // that falls away under them.
    float footX = position.x + halfWidth;
    float column = std::floor(footX / tileSize);
    float row = std::floor(position.y / tileSize);
    const Collider* ground = map->colliderAt(cellCorner(column), cellCorner(row));
    if (ground == nullptr)
        ground = map->colliderAt(cellCorner(column), cellCorner(row - 1));

    if (onGround) {
        if (ground == nullptr) {
            onGround = false;
            return;
        }
        int height = ground->heightAt(wholeUnits(footX));
        // A ladder's surface is its top; standing at its foot must not lift the character
        // up there.
        long long surface = height;
        if (ground->type == Ladder && ground->position.y >= position.y)
            surface -= 48;
        position.y = float(surface);
        onBobbing = ground->type == Bobbing;
        return;
    }

    velocity.y = float(double(velocity.y) - gravity * dt);
    // Inside a ladder shaft there is nothing to land on: only its top cell is a floor.
    if (ground == nullptr || (ground->type == Ladder && ground->coveredAbove))
        return;
    int height = ground->heightAt(wholeUnits(footX));
    if (float(height) >= position.y) {
        position.y = float(height);
        onGround = true;
        velocity.y = 0;
    }
}

void Character::climbPhysics(double dt)
{
    if (velocity.y == 0)
        return;
    animTime = float(double(animTime) + climbClockRate * dt);

    float column = std::floor((position.x + halfWidth) / tileSize);
    float row = std::floor(position.y / tileSize);
    if (velocity.y > 0)
        row = row + 1;
    const Collider* probe = map->colliderAt(cellCorner(column), cellCorner(row));
    if (probe != nullptr && probe->type == Ladder) {
        if (!moving)
            velocity.y = brake(velocity.y, dt);
        return;
    }

    // Off the end of the ladder. Going up, the feet go onto its top; going down they are left
    // a little inside the floor cell and the next walking step lifts them onto the floor.
    climbing = false;
    if (velocity.y > 0)
        position.y = cellCorner(row);
    animTime = 0;
    velocity.y = 0;
    sprite.depth = isPlayer ? walkingDepthPlayer : walkingDepth;
}

int Collider::heightAt(int x) const
{
    int bottom = wholeUnits(position.y);
    int d = 0;
    if (type == Slope || type == HalfSlopeHigh || type == HalfSlopeLow) {
        d = wholeUnits(float(x) - position.x);
        if (mirrored)
            d = clampToInt(48LL - d);
    }
    switch (type) {
    case Solid:
    case Ladder:
        return wholeUnits(position.y + tileSize);
    case Slope:
        return clampToInt(static_cast<long long>(bottom) + 48 - d);
    case HalfSlopeHigh:
        return clampToInt(static_cast<long long>(bottom) + 48 - d / 2);
    case HalfSlopeLow:
        return clampToInt(static_cast<long long>(bottom) + 24 - d / 2);
    case Bobbing:
        return wholeUnits(
            std::floor(bobbingAmplitude * std::sin(currentTime)) + (double(position.y) + bobbingRestHeight));
    default:
        return bottom;
    }
}
