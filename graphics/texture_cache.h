#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

// One decoded picture: 8-bit RGBA, rows from the top down, no padding. Null pixels and size
// 0 x 0 when the file could not be opened or decoded.
struct Image {
    unsigned char* pixels = nullptr; // owned by the texture cache; freed with stbi_image_free
    int32_t width = 0;
    int32_t height = 0;

    // Decodes "data/images/" + key into this record.
    void load(const std::string& key);
};

// What the GL implementation's texture array can hold. One image too wide or too tall, or one
// key too many, would make GL reject the whole array and every sprite lose its image, so the
// cache leaves such a key out instead. Only a GL context knows the limits: until they are
// queried nothing is left out.
struct TextureLimits {
    int32_t maxSize = std::numeric_limits<int32_t>::max(); // GL_MAX_TEXTURE_SIZE, pixels
    int32_t maxLayers = std::numeric_limits<int32_t>::max(); // GL_MAX_ARRAY_TEXTURE_LAYERS
};

// The limits of the current GL context.
TextureLimits queryTextureLimits();

// Every image the game has asked for, by texture key, all uploaded together into one texture
// array. A key's layer is its position in the ordered key set, so adding a key moves every
// later key up one layer; the flush after an addition re-uploads the whole array. Images are
// never unloaded.
class TextureCache final
{
public:
    std::map<std::string, Image> images; // byte-wise key order
    bool dirty = false; // a key was added since the last upload
    bool created = false; // the array's GL name has been generated
    TextureLimits limits;
    // Keys decoded once and left out for their size; they are not decoded again.
    std::set<std::string> tooLarge;

    TextureCache() = default;
    // The cache owns its pixel buffers: it moves, it never copies.
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    TextureCache(TextureCache&& other) noexcept;
    TextureCache& operator=(TextureCache&& other) noexcept;
    ~TextureCache();

    // Decodes and adds the key unless the cache holds it already. A file that cannot be read
    // still gets its key and its layer. A key beyond the limits is left out: it then has no
    // layer and draws nothing.
    void load(const std::string& key);
    void loadAll(const std::vector<std::string>& keys);
    bool has(const std::string& key) const;
    // The key's 0-based layer, or -1 when the cache does not hold it.
    int32_t layerOf(const std::string& key) const;
    // Width and height in pixels; (0, 0) for a key the cache does not hold.
    glm::vec2 imageSize(const std::string& key) const;
    // Rebuilds the array from every image, generating its name into textureArray the first
    // time. Needs the GL context, texture unit 0 active.
    void upload(GLuint& textureArray);

private:
    void freePixels();
};

// Loads the textures every game state may need from the start: "white.png" (the fade
// overlay's image) and "blocks.png".
class TexturePreloader final
{
public:
    TexturePreloader();
};
