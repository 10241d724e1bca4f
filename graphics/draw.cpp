#include "graphics/draw.h"

#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "graphics/assets.h"
#include "graphics/renderer.h"

uint32_t imageDrawCount = 0;

namespace
{

constexpr float pi = 3.14159274f;
// Screen z step between two images of one frame.
constexpr float imageDepthStep = 1000.0f;

} // namespace

void drawImage(int32_t x, int32_t y, int32_t w, int32_t h, const glm::vec4& src, const glm::vec4& colour,
    const std::string& textureKey)
{
    float z = 1.0f - static_cast<float>(imageDrawCount) / imageDepthStep;
    // Mirrored in x so that the quad stays counter-clockwise under the y-down projection;
    // translating by x + w brings it back over x .. x + w.
    glm::mat4 model
        = glm::translate(glm::mat4(1.0f), glm::vec3(static_cast<float>(x + w), static_cast<float>(y), z));
    model = glm::rotate(model, pi, glm::vec3(0.0f, 1.0f, 0.0f));
    model = glm::scale(model, glm::vec3(static_cast<float>(w), static_cast<float>(h), 1.0f));

    Instance instance(model);
    instance.colour = colour;
    instance.srcPos = glm::vec2(src.x, src.y);
    instance.srcSize = glm::vec2(src.z, src.w);
    renderer.submitImage(textureKey, instance);
    ++imageDrawCount;
}

void drawImage(
    int32_t x, int32_t y, const glm::vec4& src, const glm::vec4& colour, const std::string& textureKey)
{
    drawImage(x, y, static_cast<int32_t>(src.z), static_cast<int32_t>(src.w), src, colour, textureKey);
}

void drawImage(int32_t x, int32_t y, const std::string& textureKey)
{
    glm::vec2 size = assets.textureCache.imageSize(textureKey);
    glm::vec4 src(0.0f, 0.0f, static_cast<float>(static_cast<int32_t>(size.x)),
        static_cast<float>(static_cast<int32_t>(size.y)));
    drawImage(x, y, src, glm::vec4(1.0f), textureKey);
}

void drawText(int32_t x, int32_t y, const glm::vec3& rgb, const std::string& fontName,
    const std::string& sizeLabel, const std::string& text)
{
    // Kept from call to call so that its one entry is overwritten instead of allocated anew
    // for every text of every frame.
    static std::map<int32_t, glm::vec3> colours { { 0, glm::vec3(1.0f) } };
    colours[0] = rgb;
    renderer.queueText(assets.fontStore.buildTextMesh(text.c_str(), x, y, fontName, sizeLabel, colours));
}

void drawText(
    int32_t x, int32_t y, const std::string& fontName, const std::string& sizeLabel, const std::string& text)
{
    drawText(x, y, glm::vec3(1.0f), fontName, sizeLabel, text);
}

void drawText(int32_t x, int32_t y, const std::string& fontName, const std::string& text)
{
    drawText(x, y, fontName, "default", text);
}
