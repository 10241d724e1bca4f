#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "core/clock.h"
#include "core/text_file.h"
#include "graphics/assets.h"

bool skipDepthSort = false;

namespace
{

// The unit quad: (x, y, u, v) for top left, bottom right, top right, bottom left. v = 0 is
// the top edge, which meets an image's top row.
// clang-format off
const float quadVertices[16] = {
    0.0f, 1.0f, 0.0f, 0.0f,
    1.0f, 0.0f, 1.0f, 1.0f,
    1.0f, 1.0f, 1.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 1.0f,
};
// clang-format on
// Two counter-clockwise triangles with y up.
const uint16_t quadIndices[6] = { 0, 1, 2, 0, 3, 1 };

const float pi = 3.14159274f;
const std::string overlayTexture = "white.png";

const GLsizei instanceStride = sizeof(Instance);
const GLsizei textStride = 7 * sizeof(float);

// Below this many instances a comparison sort beats the radix passes.
const size_t radixThreshold = 256;

// The z the world is ordered by: the third float of the model's translation column.
float depthOf(const Instance& instance)
{
    return instance.model[3][2];
}

// An unsigned key whose order is the order of the float: negatives flip entirely, positives
// get the sign bit. Every bit pattern has its place, so a NaN z from bad data sorts at one
// end instead of breaking the sort.
uint32_t depthKey(float z)
{
    uint32_t bits;
    std::memcpy(&bits, &z, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// Orders the (depth key << 32 | index) entries by their depth key, stably: four byte-wide
// counting passes over the key's bytes.
void radixSortByKey(std::vector<uint64_t>& entries, std::vector<uint64_t>& swap)
{
    swap.resize(entries.size());
    uint64_t* from = entries.data();
    uint64_t* to = swap.data();
    for (int shift = 32; shift < 64; shift += 8) {
        size_t counts[256] = {};
        for (size_t i = 0; i < entries.size(); ++i)
            ++counts[(from[i] >> shift) & 0xFF];
        size_t offset = 0;
        for (size_t& count : counts) {
            size_t n = count;
            count = offset;
            offset += n;
        }
        for (size_t i = 0; i < entries.size(); ++i)
            to[counts[(from[i] >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    // An even number of passes ends in `entries` itself.
}

} // namespace

bool compareDepth(const Instance& a, const Instance& b)
{
    return depthOf(a) < depthOf(b);
}

GLuint compileShader(const std::string& path, GLenum type)
{
    char* source = readFile(path.c_str());
    if (!source)
        return 0;
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    delete[] source;

    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    // The log is dropped: the game shows and logs nothing. A failed shader is useless, so it
    // does not outlive the failure.
    glDeleteShader(shader);
    return 0;
}

GLuint linkProgram(const std::string& vertexPath, const std::string& fragmentPath)
{
    GLuint vertex = compileShader(vertexPath, GL_VERTEX_SHADER);
    if (!vertex)
        return 0;
    GLuint fragment = compileShader(fragmentPath, GL_FRAGMENT_SHADER);
    if (!fragment) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);

    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) {
        // They stay attached for the program's life; flagged now, they go with the program.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return program;
    }
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)));
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return 0;
}

glm::mat4 worldProjection()
{
    const float halfWidth = static_cast<float>(viewWidth) / 2.0f;
    const float halfHeight = static_cast<float>(viewHeight) / 2.0f;
    return glm::ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, -20.0f, 1.0f);
}

glm::mat4 screenProjection()
{
    return glm::ortho(
        0.0f, static_cast<float>(viewWidth), static_cast<float>(viewHeight), 0.0f, 1.0f, -10.0f);
}

glm::mat4 viewMatrix()
{
    // Tenths of a unit, halves away from zero.
    const float cx = std::roundf(renderer.camera.x * 10.0f) / 10.0f;
    const float cy = std::roundf(renderer.camera.y * 10.0f) / 10.0f;
    return glm::inverse(glm::translate(glm::mat4(1.0f), glm::vec3(cx, cy, 1.0f)));
}

Renderer::~Renderer()
{
    release();
}

void Renderer::init()
{
    camera = glm::vec2(0.0f, 0.0f);
    fadeOverlay = Instance(glm::mat4(1.0f));
    fadeOverlay.colour = glm::vec4(0.0f, 0.0f, 0.0f, 0.0f);
    createQuad();
    spriteProgram = linkProgram("data/shaders/sprite.vert", "data/shaders/sprite.frag");
    imageProgram = linkProgram("data/shaders/img.vert", "data/shaders/img.frag");
    textProgram = linkProgram("data/shaders/text.vert", "data/shaders/text.frag");
    setProjections();
}

void Renderer::createQuad()
{
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);

    glGenBuffers(1, &quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quadVertices, quadVertices, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(1);

    glGenBuffers(1, &quadEbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quadIndices, quadIndices, GL_STATIC_DRAW);

    glGenBuffers(1, &instanceVbo);
}

void Renderer::setProjections()
{
    const glm::mat4 world = worldProjection();
    const glm::mat4 screen = screenProjection();
    const GLuint programs[3] = { spriteProgram, imageProgram, textProgram };
    for (GLuint program : programs) {
        GLint location = glGetUniformLocation(program, "projection");
        glUseProgram(program);
        glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(program == spriteProgram ? world : screen));
    }

    // Corner (x, y) to screen (640 - 640x, 360y) at z 0, mirrored like every screen image.
    const float width = static_cast<float>(viewWidth);
    const float height = static_cast<float>(viewHeight);
    glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(width, 0.0f, 0.0f));
    model = glm::rotate(model, pi, glm::vec3(0.0f, 1.0f, 0.0f));
    fadeOverlay.model = glm::scale(model, glm::vec3(width, height, 1.0f));
}

void Renderer::release()
{
    // Names of 0 are skipped rather than passed to GL: the destructor runs this again after
    // the context is gone, when no GL call may be made at all.
    if (vao)
        glDeleteVertexArrays(1, &vao);
    const GLuint buffers[3] = { quadVbo, quadEbo, instanceVbo };
    for (GLuint buffer : buffers)
        if (buffer)
            glDeleteBuffers(1, &buffer);
    const GLuint programs[3] = { spriteProgram, imageProgram, textProgram };
    for (GLuint program : programs)
        if (program)
            glDeleteProgram(program);
    if (textureArray)
        glDeleteTextures(1, &textureArray);
    vao = quadVbo = quadEbo = instanceVbo = 0;
    spriteProgram = imageProgram = textProgram = 0;
    textureArray = 0;
}

std::vector<Instance>& Renderer::appendTo(InstanceBatch& batch, const std::string& textureName)
{
    auto it = batch.find(textureName);
    if (it != batch.end())
        return it->second;
    // A key new this frame takes a node of an emptied batch, with its key string's and its
    // list's capacity, instead of allocating both.
    if (!scratch.spareNodes.empty()) {
        InstanceBatch::node_type node = std::move(scratch.spareNodes.back());
        scratch.spareNodes.pop_back();
        node.key() = textureName;
        return batch.insert(std::move(node)).position->second;
    }
    return batch.emplace(textureName, std::vector<Instance>()).first->second;
}

void Renderer::queueSprite(const std::string& textureName, const Instance& instance)
{
    submitSprite(textureName, instance);
}

void Renderer::submitSprite(const std::string& textureName, const Instance& instance)
{
    appendTo(spriteBatch, textureName).push_back(instance);
}

void Renderer::submitImage(const std::string& textureName, const Instance& instance)
{
    appendTo(imageBatch, textureName).push_back(instance);
}

void Renderer::queueText(TextMesh mesh)
{
    submitText(std::move(mesh));
}

void Renderer::submitText(TextMesh mesh)
{
    textBatch[mesh.texture].push_back(std::move(mesh));
}

void Renderer::flush()
{
    glBindTexture(GL_TEXTURE_2D, 0);

    const glm::mat4 view = viewMatrix();
    GLint viewLocation = glGetUniformLocation(spriteProgram, "view");
    glUseProgram(spriteProgram);
    glUniformMatrix4fv(viewLocation, 1, GL_FALSE, glm::value_ptr(view));

    glActiveTexture(GL_TEXTURE0);
    if (assets.textureCache.dirty) {
        assets.textureCache.dirty = false;
        assets.textureCache.upload(textureArray);
    }

    glBindVertexArray(vao);
    glUseProgram(spriteProgram);
    skipDepthSort = false;
    drawBatch(spriteBatch);

    glUseProgram(imageProgram);
    skipDepthSort = true;
    drawBatch(imageBatch);

    drawTexts();

    glBindVertexArray(vao);
    glUseProgram(imageProgram);
    submitImage(overlayTexture, fadeOverlay);
    drawBatch(imageBatch);
}

const std::vector<Instance>& Renderer::collectBatch(InstanceBatch& batch)
{
    std::vector<Instance>& collected = scratch.collected;
    collected.clear();
    for (auto& entry : batch) {
        const int32_t layer = assets.textureCache.layerOf(entry.first);
        const size_t start = collected.size();
        collected.insert(collected.end(), entry.second.begin(), entry.second.end());
        for (size_t i = start; i < collected.size(); ++i)
            collected[i].layer = layer;
    }

    while (!batch.empty()) {
        scratch.spareNodes.push_back(batch.extract(batch.begin()));
        scratch.spareNodes.back().mapped().clear();
    }

    if (skipDepthSort)
        return collected;

    // Sort small (key, index) entries rather than the 112-byte instances, then gather.
    std::vector<uint64_t>& order = scratch.order;
    order.resize(collected.size());
    for (size_t i = 0; i < collected.size(); ++i)
        order[i] = (static_cast<uint64_t>(depthKey(depthOf(collected[i]))) << 32) | i;
    if (order.size() < radixThreshold)
        std::sort(order.begin(), order.end());
    else
        radixSortByKey(order, scratch.orderSwap);

    std::vector<Instance>& sorted = scratch.sorted;
    sorted.resize(collected.size());
    for (size_t i = 0; i < order.size(); ++i)
        sorted[i] = collected[order[i] & 0xFFFFFFFFu];
    return sorted;
}

void Renderer::drawBatch(InstanceBatch& batch)
{
    if (batch.empty())
        return;
    const std::vector<Instance>& instances = collectBatch(batch);
    uploadInstances(instances);
    glDrawElementsInstanced(
        GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(instances.size()));
}

void Renderer::uploadInstances(const std::vector<Instance>& instances)
{
    // Needs GL 4.3 or ARB_invalidate_subdata; where the entry point is missing, the fresh
    // glBufferData below replaces the storage anyway.
    if (glInvalidateBufferData)
        glInvalidateBufferData(instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
        instances.data(), GL_STATIC_DRAW);

    struct Attribute {
        GLuint location;
        GLint size;
        size_t offset;
    };
    // The layer is declared as one float over the integer's bits; the shader turns the bits
    // back into the integer.
    const Attribute attributes[8] = {
        { 2, 4, 0 },
        { 3, 4, 16 },
        { 4, 4, 32 },
        { 5, 4, 48 },
        { 6, 4, 64 },
        { 7, 2, 80 },
        { 8, 2, 88 },
        { 9, 1, 96 },
    };
    for (const Attribute& a : attributes) {
        glVertexAttribPointer(
            a.location, a.size, GL_FLOAT, GL_FALSE, instanceStride, reinterpret_cast<void*>(a.offset));
        glEnableVertexAttribArray(a.location);
        glVertexAttribDivisor(a.location, 1);
    }
}

void Renderer::drawTexts()
{
    glUseProgram(textProgram);
    for (auto& entry : textBatch) {
        glBindTexture(GL_TEXTURE_2D, entry.first);
        for (const TextMesh& mesh : entry.second) {
            GLuint meshVao = 0;
            GLuint buffers[2] = { 0, 0 };
            glGenVertexArrays(1, &meshVao);
            glBindVertexArray(meshVao);
            glGenBuffers(2, buffers);

            glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(float)),
                mesh.vertices.data(), GL_STATIC_DRAW);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, textStride, reinterpret_cast<void*>(0));
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, textStride, reinterpret_cast<void*>(8));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, textStride, reinterpret_cast<void*>(16));
            glEnableVertexAttribArray(2);

            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)), mesh.indices.data(),
                GL_STATIC_DRAW);
            glDrawElements(
                GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_SHORT, nullptr);

            glDeleteVertexArrays(1, &meshVao);
            glDeleteBuffers(1, &buffers[0]);
            glDeleteBuffers(1, &buffers[1]);
        }
    }
    textBatch.clear();
}
