#include "world/character.h"

#include <cmath>
#include <memory>
#include <utility>

#include "core/text_file.h"

namespace
{

// One cell of the character sheet, which is also the drawn size.
constexpr float cellWidth = 48.0f;
constexpr float cellHeight = 96.0f;
// Cells in the walking and the climbing rows.
constexpr float walkCells = 12.0f;
constexpr float climbCells = 6.0f;

} // namespace

Character::Character(Map* map, std::string name)
    : Object({ 0.0f, 0.0f, cellWidth, cellHeight }, "characters/base.png")
    , name(std::move(name))
    , map(map)
{
    loadDefinition();
    sprite.depth = 2.25f;
}

void Character::loadDefinition()
{
    // The name comes from a map file; one that would lead out of the character folder reads
    // nothing and leaves the base sheet.
    if (!staysInFolder(name))
        return;
    std::string path = "data/defines/characters/" + name + ".txt";
    std::unique_ptr<char[]> text(readFile(path.c_str()));
    // A missing definition leaves the base sheet.
    if (!text)
        return;
    for (const std::string& line : split(text.get(), '\n')) {
        std::vector<std::string> pieces = split(trim(line), ':');
        // "image" without a ':' names nothing and is passed over.
        if (pieces[0] == "image" && pieces.size() >= 2)
            sprite.textureName = "characters/" + pieces[1];
    }
}

void Character::draw()
{
    float left = facingLeft ? 1.0f : 0.0f;
    float x;
    float y;
    if (climbing) {
        // The clock is wrapped here, once, not by the step that runs it.
        if (animTime >= climbCells)
            animTime -= climbCells;
        x = std::trunc(animTime) * cellWidth;
        y = 3.0f * cellHeight;
    } else if (onBobbing) {
        x = (4.0f + left) * cellWidth;
        y = 0.0f;
    } else if (onGround && velocity.x == 0.0f) {
        x = left * cellWidth;
        y = 0.0f;
    } else if (onGround) {
        if (animTime >= walkCells)
            animTime -= walkCells;
        x = std::trunc(animTime) * cellWidth;
        y = (1.0f + left) * cellHeight;
    } else {
        x = (2.0f + left) * cellWidth + (velocity.y < 0.0f ? 2.0f * cellWidth : 0.0f);
        y = 0.0f;
    }
    sprite.src = { x, y, cellWidth, cellHeight };
    sprite.draw();
}

std::string Character::getName() const
{
    return name;
}

std::string Character::getTextureName() const
{
    return sprite.getTextureName();
}

bool Character::isFacingLeft() const
{
    return facingLeft;
}

std::string Character::getExtra() const
{
    return extra;
}
