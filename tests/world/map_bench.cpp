#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "world/map.h"

namespace
{

// A throw-away data tree the process works inside while it lives, so that the map loads
// through the real reader from "data/maps/" and the built tree stays untouched.
class BenchTree final
{
public:
    BenchTree()
    {
        char pattern[] = "/tmp/veskarin-map-bench-XXXXXX";
        root = mkdtemp(pattern);
        previous = std::filesystem::current_path();
        std::filesystem::create_directories(root / "data" / "maps" / "bench");
        std::filesystem::current_path(root);
    }
    ~BenchTree()
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    BenchTree(const BenchTree&) = delete;
    BenchTree& operator=(const BenchTree&) = delete;

private:
    std::filesystem::path root;
    std::filesystem::path previous;
};

// Floors of colliders of every type in turn, stacked with one cell of air between them, so
// that the pass after loading looks above every collider and finds nothing: the most it can
// search.
void writeFloors(const std::string& path, int floors, int width)
{
    std::ofstream file(path, std::ios::binary);
    for (int floor = 0; floor < floors; ++floor) {
        for (int column = 0; column < width; ++column) {
            int type = (floor + column) % 6;
            file << "collider:" << type << ':' << column * 48 << ':' << floor * 96 << ':' << column % 2
                 << '\n';
        }
    }
}

// Entering a map: its file is read, every line applied and the covered pass run. The argument
// is the number of floors, each as many colliders wide.
void enterColliderMap(benchmark::State& state)
{
    BenchTree tree;
    const int floors = int(state.range(0));
    writeFloors("data/maps/bench/floors.txt", floors, floors);
    for (auto _ : state) {
        Map map("bench/floors");
        benchmark::DoNotOptimize(map.colliders.size());
    }
    state.counters["colliders"] = double(floors) * floors;
}
BENCHMARK(enterColliderMap)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace
