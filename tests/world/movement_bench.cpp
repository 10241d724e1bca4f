#include <benchmark/benchmark.h>

#include "core/clock.h"
#include "world/character.h"
#include "world/collider.h"
#include "world/map.h"

namespace
{

// One frame of a large room: 2,000 colliders (a long floor with ladders, slopes and bobbing
// cells on it) and 50 characters spread along it, walking back and forth so that every kind of
// step runs. The collider lookups are linear scans, so this is the cost that grows with a room.
void mapUpdate(benchmark::State& state)
{
    Map map;
    const int columns = 1000;
    for (int i = 0; i < columns; ++i)
        map.colliders.push_back(Collider(Solid, false, 48.0f * i, -48));
    for (int i = 0; i < columns; ++i) {
        int type = i % 4 == 0 ? Ladder : i % 4 == 1 ? Slope : i % 4 == 2 ? Bobbing : Solid;
        map.colliders.push_back(Collider(type, i % 8 == 1, 48.0f * i, 48.0f * (1 + i % 3)));
    }
    for (int i = 0; i < 50; ++i) {
        map.characters.push_back(Character(&map, "bench"));
        Character& c = map.characters.back();
        c.position = { 48.0f * 20 * i + 7, 0 };
        c.sprite.position = c.position;
    }
    previousTime = 0;
    currentTime = 1.0 / 60;

    int frame = 0;
    for (auto _ : state) {
        bool right = (frame / 120) % 2 == 0;
        for (Character& c : map.characters) {
            if (right)
                c.moveRight();
            else
                c.moveLeft();
            if (frame % 90 == 0)
                c.jump();
        }
        map.update();
        ++frame;
        benchmark::DoNotOptimize(map.characters.front().position);
    }
}
BENCHMARK(mapUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
