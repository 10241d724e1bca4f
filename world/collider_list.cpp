#include "world/collider_list.h"

#include <cmath>
#include <cstring>
#include <random>

namespace
{

// One key per position that float comparison tells apart: for numbers, equal floats have equal
// bits except for the two zeros, so -0 is filed as +0. Not for coordinates that are not numbers.
uint64_t positionKey(float x, float y)
{
    if (x == 0.0f)
        x = 0.0f;
    if (y == 0.0f)
        y = 0.0f;
    uint32_t xBits, yBits;
    std::memcpy(&xBits, &x, sizeof xBits);
    std::memcpy(&yBits, &y, sizeof yBits);
    return uint64_t(xBits) << 32 | yBits;
}

bool isNumber(float x, float y)
{
    return !std::isnan(x) && !std::isnan(y);
}

uint64_t freshSeed()
{
    std::random_device device;
    return uint64_t(device()) << 32 | device();
}

} // namespace

size_t ColliderList::KeyHash::operator()(uint64_t key) const noexcept
{
    // The finaliser of SplitMix64: every bit of the key reaches every bit of the hash.
    uint64_t h = key ^ seed;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9u;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebu;
    return size_t(h ^ (h >> 31));
}

ColliderList::ColliderList()
    : firstAt(0, KeyHash { freshSeed() })
{
}

void ColliderList::push_back(Collider collider)
{
    list.push_back(std::move(collider));
    indexLast();
}

void ColliderList::clear()
{
    list.clear();
    firstAt.clear();
    lowest = std::numeric_limits<float>::infinity();
}

Collider* ColliderList::find(float x, float y)
{
    if (!isNumber(x, y))
        return nullptr;
    auto found = firstAt.find(positionKey(x, y));
    return found == firstAt.end() ? nullptr : &list[found->second];
}

void ColliderList::indexLast()
{
    glm::vec2 at = list.back().position;
    if (isNumber(at.x, at.y))
        firstAt.try_emplace(positionKey(at.x, at.y), list.size() - 1);
    if (at.y < lowest)
        lowest = at.y;
}
