#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "world/collider.h"

// A map's colliders in list order, indexed by position, so that finding the collider at a cell
// corner takes the same time in a room of ten colliders as in one of a million. Movement asks
// a few times per character per frame, and the reader's covered pass once per collider.
//
// It offers the few vector operations that the map's readers and writers use, and every one
// that adds or removes colliders keeps the index in step, so no writer has to remember it.
// Rejected: a plain vector with an index rebuilt whenever the vector's size or storage had
// changed since. Emptying it and refilling it with as many colliders keeps both, and the index
// then answered for colliders that were gone.
//
// A collider's position must not change once it is in the list, since the index would not see
// it; nothing moves a collider. Its other fields may change (the reader sets coveredAbove).
class ColliderList final
{
public:
    using iterator = std::vector<Collider>::iterator;
    using const_iterator = std::vector<Collider>::const_iterator;

    ColliderList();

    void push_back(Collider collider);
    template <typename... Args> Collider& emplace_back(Args&&... args)
    {
        list.emplace_back(std::forward<Args>(args)...);
        indexLast();
        return list.back();
    }
    void clear();

    size_t size() const { return list.size(); }
    bool empty() const { return list.empty(); }
    Collider& operator[](size_t i) { return list[i]; }
    const Collider& operator[](size_t i) const { return list[i]; }
    iterator begin() { return list.begin(); }
    iterator end() { return list.end(); }
    const_iterator begin() const { return list.begin(); }
    const_iterator end() const { return list.end(); }

    // The first collider in list order whose position equals (x, y) by float comparison, or
    // null: -0 and +0 are equal, and a coordinate that is not a number equals nothing.
    Collider* find(float x, float y);

    // The smallest y of any collider, ignoring coordinates that are not numbers; +infinity
    // when there is none. Movement asks it to tell a fall that nothing can stop.
    float lowestY() const { return lowest; }

private:
    // Spreads position keys over the buckets. The seed is drawn afresh for every list, so that
    // no map file can pile its colliders into one bucket and make loading take quadratic time.
    struct KeyHash {
        uint64_t seed = 0;
        size_t operator()(uint64_t key) const noexcept;
    };

    // Files the last collider under its position unless an earlier one holds that place.
    void indexLast();

    std::vector<Collider> list;
    // Position key to the list index of the first collider there. Indices, unlike pointers,
    // stay right while the vector grows and when it is moved to another map.
    std::unordered_map<uint64_t, size_t, KeyHash> firstAt;
    float lowest = std::numeric_limits<float>::infinity();
};
