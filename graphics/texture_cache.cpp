/*
 * Decodes images from the data folder into a map keyed by texture key and uploads them all as
 * layers of one 2D array texture sized to the largest image. A key's layer is its position in the
 * map's order. Keys past the GL limits are left out, and oversized ones are remembered so they are
 * not decoded again. The move operations hand the pixel buffers over and empty the source, so the
 * destructor frees each buffer once.
 */
#include "graphics/texture_cache.h"

#include <algorithm>
#include <cstdio>

// Debian's libstb carries the decoder itself.
#include <stb_image.h>

#include "core/text_file.h"
#include "graphics/assets.h"

namespace
{

const char* const imageFolder = "data/images/";

} // namespace

// Reset first, so that an open or decode failure leaves null pixels and a 0 x 0 size.
void Image::load(const std::string& key)
{
    pixels = nullptr;
    width = 0;
    height = 0;
    // A FIFO, a device or a folder under the key reads as a missing image, without waiting.
    std::FILE* file = openDataFile((imageFolder + key).c_str());
    if (!file)
        return;
    int w = 0;
    int h = 0;
    // Asking for 4 channels gives RGBA whatever the file holds. On a decode failure this returns
    // null, and the size stays 0 x 0.
    pixels = stbi_load_from_file(file, &w, &h, nullptr, 4);
    std::fclose(file);
    if (pixels) {
        width = w;
        height = h;
    }
}

TextureLimits queryTextureLimits()
{
    GLint size = 0;
    GLint layers = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &layers);
    return { size, layers };
}

TextureCache::TextureCache(TextureCache&& other) noexcept
    : images(std::move(other.images))
    , dirty(other.dirty)
    , created(other.created)
    , limits(other.limits)
    , tooLarge(std::move(other.tooLarge))
{
    // The source map is emptied, so its destructor frees none of the buffers it handed over.
    other.images.clear();
}

TextureCache& TextureCache::operator=(TextureCache&& other) noexcept
{
    if (this != &other) {
        // The cache's own buffers go first. The self-move check keeps a cache from freeing what it
        // is about to take.
        freePixels();
        images = std::move(other.images);
        other.images.clear();
        dirty = other.dirty;
        created = other.created;
        limits = other.limits;
        tooLarge = std::move(other.tooLarge);
    }
    return *this;
}

TextureCache::~TextureCache()
{
    freePixels();
}

void TextureCache::freePixels()
{
    for (auto& entry : images) {
        stbi_image_free(entry.second.pixels);
        entry.second.pixels = nullptr;
    }
    images.clear();
}

void TextureCache::load(const std::string& key)
{
    if (images.find(key) != images.end() || tooLarge.count(key) != 0)
        return;
    // A full array takes no further key; images are never unloaded, so it stays full and the
    // file need not be decoded.
    if (images.size() >= static_cast<size_t>(std::max(limits.maxLayers, 0)))
        return;
    Image image;
    image.load(key);
    // An unreadable file is 0 x 0, so it passes this check and keeps its key with null pixels.
    if (image.width > limits.maxSize || image.height > limits.maxSize) {
        stbi_image_free(image.pixels);
        tooLarge.insert(key);
        return;
    }
    images.emplace(key, image);
    dirty = true;
}

void TextureCache::loadAll(const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
        load(key);
}

bool TextureCache::has(const std::string& key) const
{
    return images.find(key) != images.end();
}

// The layer is a linear count of the keys before this one. With "a.png", "b.png" and "white.png"
// held, "white.png" is layer 2.
int32_t TextureCache::layerOf(const std::string& key) const
{
    int32_t layer = 0;
    for (const auto& entry : images) {
        if (entry.first == key)
            return layer;
        ++layer;
    }
    return -1;
}

glm::vec2 TextureCache::imageSize(const std::string& key) const
{
    auto it = images.find(key);
    if (it == images.end())
        return glm::vec2(0.0f, 0.0f);
    return glm::vec2(static_cast<float>(it->second.width), static_cast<float>(it->second.height));
}

void TextureCache::upload(GLuint& textureArray)
{
    // Only the first upload binds the array. Later uploads act on whatever array is bound to
    // GL_TEXTURE_2D_ARRAY at the time.
    if (!created) {
        glGenTextures(1, &textureArray);
        glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray);
        created = true;
    }
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);

    // Every layer gets the largest width and height. Images of 48 x 48 and 256 x 64 give layers of
    // 256 x 64, and the smaller image fills only the corner at texel (0, 0).
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    for (const auto& entry : images) {
        maxWidth = std::max(maxWidth, entry.second.width);
        maxHeight = std::max(maxHeight, entry.second.height);
    }
    // Allocating anew discards the earlier contents, so every image is uploaded again below.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA, maxWidth, maxHeight, static_cast<GLsizei>(images.size()), 0,
        GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    GLint layer = 0;
    for (const auto& entry : images) {
        const Image& image = entry.second;
        // A layer with null pixels still counts, so that later images stay on the layers that
        // layerOf reports.
        if (image.pixels)
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, image.width, image.height, 1, GL_RGBA,
                GL_UNSIGNED_BYTE, image.pixels);
        ++layer;
    }
}

TexturePreloader::TexturePreloader()
{
    assets.textureCache.loadAll({ "white.png", "blocks.png" });
}
