#pragma once

#include <map>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "graphics/instance.h"

// Queued world quads or screen images by texture key, each list in submission order.
using InstanceBatch = std::map<std::string, std::vector<Instance>>;
// Queued text meshes by glyph-atlas texture name, each list in submission order.
using TextBatch = std::map<GLuint, std::vector<TextMesh>>;

// Working storage of the batch draws, kept across frames so that a steady frame allocates
// nothing per sprite. It is not part of the renderer's state: copying a renderer copies none
// of it, and a batch behaves the same whether or not the storage is warm.
struct BatchScratch {
    // The emptied batches' map nodes, each with its key string and its list's capacity.
    std::vector<InstanceBatch::node_type> spareNodes;
    std::vector<Instance> collected; // one batch's instances in key order
    std::vector<uint64_t> order; // depth key (high 32 bits) and index (low 32 bits)
    std::vector<uint64_t> orderSwap; // the radix sort's second buffer
    std::vector<Instance> sorted; // the collected instances in depth order

    BatchScratch() = default;
    BatchScratch(const BatchScratch&) { }
    BatchScratch& operator=(const BatchScratch&) { return *this; }
    BatchScratch(BatchScratch&&) = default;
    BatchScratch& operator=(BatchScratch&&) = default;
};

// The only place where queued drawing becomes OpenGL calls. The game queues world quads,
// screen images and text during a frame; flush draws them all once a frame and empties the
// batches. A GL name of 0 means no object; the record owns every object it names.
struct Renderer {
    glm::vec2 camera { 0.0f, 0.0f }; // world point at the centre of the view
    GLuint vao = 0; // the unit quad's vertex array, with the instance attributes
    GLuint quadVbo = 0; // four vertices (x, y, u, v)
    GLuint quadEbo = 0; // six 16-bit indices
    GLuint instanceVbo = 0; // per-instance data, refilled for every batch draw
    GLuint spriteProgram = 0; // world quads
    GLuint imageProgram = 0; // screen images and the fade overlay
    GLuint textProgram = 0; // text meshes
    GLuint textureArray = 0; // every image, one layer per key; created by the texture cache
    InstanceBatch spriteBatch;
    InstanceBatch imageBatch;
    TextBatch textBatch;
    Instance fadeOverlay; // covers the view; its alpha is the fade
    BatchScratch scratch;

    Renderer() = default;
    Renderer(const Renderer&) = default;
    Renderer& operator=(const Renderer&) = default;
    Renderer(Renderer&&) = default;
    Renderer& operator=(Renderer&&) = default;
    ~Renderer();

    // Builds the quad, the three programs and the projections; needs the GL context.
    void init();
    void createQuad();
    // Sets "projection" in the three programs and places the fade overlay.
    void setProjections();
    // Deletes the objects that exist and zeroes their names: a second release, or one without
    // a GL context after nothing was created, makes no GL call at all.
    void release();

    // Queues a world quad (from Sprite::draw).
    void queueSprite(const std::string& textureName, const Instance& instance);
    // Appends a copy of the instance to the key's list in the sprite batch.
    void submitSprite(const std::string& textureName, const Instance& instance);
    // Appends a copy of the instance to the key's list in the image batch.
    void submitImage(const std::string& textureName, const Instance& instance);
    // Queues a text mesh (from drawText).
    void queueText(TextMesh mesh);
    // Files the mesh under its atlas texture in the text batch.
    void submitText(TextMesh mesh);

    // Draws everything queued this frame: world, screen images, text, then the fade overlay.
    void flush();
    // Draws and empties the batch as one instanced draw.
    void drawBatch(InstanceBatch& batch);
    // The part of drawBatch without GL: fills every instance's layer from its key, gathers the
    // lists in key order, empties the batch and, unless skipDepthSort, orders them by z. The
    // result lies in the returned list, valid until the next collection.
    const std::vector<Instance>& collectBatch(InstanceBatch& batch);
    // Fills the instance buffer with the list and declares attributes 2 to 9.
    void uploadInstances(const std::vector<Instance>& instances);
    // Draws and empties the text batch, one draw call per mesh.
    void drawTexts();

private:
    std::vector<Instance>& appendTo(InstanceBatch& batch, const std::string& textureName);
};

// Whether a batch draw keeps key order (screen images) instead of sorting by depth (world).
extern bool skipDepthSort;

// The depth order of the world: a before b when a's z is below b's.
bool compareDepth(const Instance& a, const Instance& b);

// The shader of the file, or 0 when it cannot be read or does not compile.
GLuint compileShader(const std::string& path, GLenum type);
// The program of the two files, or 0 when either shader fails or the link fails.
GLuint linkProgram(const std::string& vertexPath, const std::string& fragmentPath);

// The 640 by 360 view centred on the origin, y up, world z from 0 (far) to 21 (near).
glm::mat4 worldProjection();
// The 640 by 360 view from its top-left corner, y down, screen z from -1 (near) to 10 (far).
glm::mat4 screenProjection();
// Moves the camera, rounded to a tenth of a unit, to the view's centre.
glm::mat4 viewMatrix();

extern Renderer renderer;
