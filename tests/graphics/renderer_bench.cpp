// Draws N moving 48x48 sprites at random depths from one 576x384 atlas through the real
// renderer in the 1280x720 window, and prints the mean frame time, the frame rate and the CPU
// time of the game's own side of a frame: queueing, batch collection, the depth sort and the
// filled instance list, without the driver's upload, draw call or swap. Also counts the heap
// allocations of a steady frame. Run it from the build tree under an X server:
//   xvfb-run -a -s "-screen 0 1280x720x24" tests/graphics/renderer_bench
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "core/clock.h"
#include "graphics/assets.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "tests/graphics/data_tree.h"

namespace
{

size_t allocations = 0;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Mover {
    Sprite sprite;
    glm::vec2 velocity;
};

std::vector<Mover> makeMovers(size_t count, std::mt19937& random)
{
    std::uniform_real_distribution<float> x(-344, 296), y(-204, 156), speed(-2, 2), depth(0, 10);
    std::uniform_int_distribution<int> column(0, 11), row(0, 7);
    std::vector<Mover> movers;
    movers.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        glm::vec4 src(
            48.0f * static_cast<float>(column(random)), 48.0f * static_cast<float>(row(random)), 48, 48);
        Mover m { Sprite(src, "atlas.png"), glm::vec2(speed(random), speed(random)) };
        m.sprite.position = glm::vec2(x(random), y(random));
        m.sprite.depth = depth(random);
        movers.push_back(m);
    }
    return movers;
}

// Moves every sprite, bouncing at the view's edges, and queues it.
void queueAll(std::vector<Mover>& movers)
{
    for (Mover& m : movers) {
        m.sprite.position += m.velocity;
        if (m.sprite.position.x < -344 || m.sprite.position.x > 296)
            m.velocity.x = -m.velocity.x;
        if (m.sprite.position.y < -204 || m.sprite.position.y > 156)
            m.velocity.y = -m.velocity.y;
        m.sprite.draw();
    }
}

} // namespace

void* operator new(size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

int main()
{
    if (!glfwInit())
        return 1;
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(windowWidth, windowHeight, "Veskarin", nullptr, nullptr);
    if (!window)
        return 1;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK)
        return 1;
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    int status = 0;
    {
        DataTree tree;
        tree.copyShaders();
        std::vector<uint32_t> atlas;
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 576; ++x)
                atlas.push_back(((x / 48 * 20) << 24) | ((y / 48 * 30) << 16) | ((x ^ y) & 0xFF) << 8 | 0xFF);
        tree.writeImage("atlas.png", 576, 384, atlas);
        tree.writeSolid("white.png", 48, 48, 0xFFFFFFFF);
        assets.textureCache.loadAll({ "atlas.png", "white.png" });
        renderer = Renderer();
        renderer.init();

        std::printf("%8s %12s %8s %14s %14s %18s\n", "sprites", "frame ms", "fps", "cpu side ms",
            "ns per sprite", "allocs per frame");
        for (size_t count : { 1000u, 10000u, 50000u }) {
            std::mt19937 random(42);
            std::vector<Mover> movers = makeMovers(count, random);
            const int warmUp = 5;
            const int frames = count >= 50000 ? 20 : 60;

            // Whole frames through the real flush, as the game runs them.
            for (int i = 0; i < warmUp; ++i) {
                queueAll(movers);
                renderer.flush();
                glfwSwapBuffers(window);
            }
            Clock::time_point start = Clock::now();
            for (int i = 0; i < frames; ++i) {
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                queueAll(movers);
                renderer.flush();
                glfwSwapBuffers(window);
                glfwPollEvents();
            }
            glFinish();
            const double frameSeconds = secondsSince(start) / frames;

            // The same work without GL: queue, collect, sort and gather.
            skipDepthSort = false;
            size_t steadyAllocations = 0;
            start = Clock::now();
            const int cpuFrames = frames * 4;
            for (int i = 0; i < cpuFrames; ++i) {
                const size_t before = allocations;
                queueAll(movers);
                renderer.collectBatch(renderer.spriteBatch);
                steadyAllocations += allocations - before;
            }
            const double cpuSeconds = secondsSince(start) / cpuFrames;

            std::printf("%8zu %12.3f %8.1f %14.4f %14.1f %18.2f\n", count, frameSeconds * 1e3,
                1.0 / frameSeconds, cpuSeconds * 1e3, cpuSeconds * 1e9 / static_cast<double>(count),
                static_cast<double>(steadyAllocations) / cpuFrames);
        }
        renderer.release();
        assets.textureCache = TextureCache();
    }
    glfwTerminate();
    return status;
}
