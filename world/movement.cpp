#include "world/character.h"
#include "world/collider.h"

// Placeholders so that everything links until character movement lands.

void Character::moveRight() {}
void Character::moveLeft() {}
void Character::jump() {}
void Character::climbUp() {}
void Character::climbDown() {}
void Character::update() {}
void Character::walkPhysics() {}
void Character::climbPhysics() {}

int Collider::heightAt(int) const
{
    return 0;
}
