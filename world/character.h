#pragma once

#include <string>

#include <glm/glm.hpp>

#include "world/object.h"

struct Map;

// A world object that walks, jumps and climbs: the player and every other character a map
// places. Characters are values: the map's list copies them as it grows, and a copy carries
// every field, the texture key and the map pointer included.
class Character final : public Object
{
public:
    // Reads the definition "data/defines/characters/" + name + ".txt". Whoever creates a
    // character places it afterwards (both position and sprite.position).
    Character(Map* map, std::string name);

    // Movement requests, made before the frame's update.
    void moveRight();
    void moveLeft();
    void jump();
    void climbUp();
    void climbDown();

    // The frame's movement step: the climbing or walking step, then the move itself. A frame
    // whose move would skip a cell is moved in shorter steps instead, and the map's player then
    // has the map's triggers tested after each of them.
    void update() override;
    // Picks the animation cell of the pose and queues the sprite.
    void draw() override;

    // The two halves of a step of dt seconds: a frame, or a part of one.
    void walkPhysics(double dt);
    void climbPhysics(double dt);

    // Sets the sprite's texture key from the definition file; once, from the constructor.
    void loadDefinition();

    std::string getName() const;
    std::string getTextureName() const;
    bool isFacingLeft() const;
    std::string getExtra() const;

    // Names the definition file; written back by Map::save.
    std::string name;
    // The map whose colliders the character tests; not owned. Map's move assignment repoints it.
    Map* map = nullptr;
    // World units per second, x to the right, y up.
    glm::vec2 velocity { 0.0f, 0.0f };
    // A walking request, or a climbing one on a ladder, took effect this frame.
    bool moving = false;
    bool onGround = true;
    // The surface last stood on is a Bobbing collider.
    bool onBobbing = false;
    bool climbing = false;
    // The last horizontal movement was to the left.
    bool facingLeft = false;
    // Animation clock, in cells.
    float animTime = 0.0f;
    bool isPlayer = false;
    // This frame's update ran as shorter steps and tested the map's triggers after them, so
    // Map::update does not test them again. Only the map's player, its last character, sets it.
    bool triggersTested = false;
    // Always empty; written as the last field of a map file's character line.
    std::string extra;
};
