#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

// Screen-space drawing for the game states' interface: the 640 by 360 view, origin at its
// top-left corner, y down, one unit per image pixel. Everything is queued and drawn by the
// next flush: images, then text, then the fade overlay.

// drawImage calls since the last flush; the main loop resets it after every flush. Image n of
// a frame lies at z = 1 - n/1000, so a later image lies in front of an earlier one.
extern uint32_t imageDrawCount;

// Queues the source rectangle src (x, y, width, height in image pixels) of the texture,
// stretched over w x h units with its top-left at (x, y) and multiplied by colour.
void drawImage(int32_t x, int32_t y, int32_t w, int32_t h, const glm::vec4& src, const glm::vec4& colour,
    const std::string& textureKey);
// As above, drawn at the source rectangle's own size (truncated to whole units).
void drawImage(
    int32_t x, int32_t y, const glm::vec4& src, const glm::vec4& colour, const std::string& textureKey);
// The whole image at its own size, untinted.
void drawImage(int32_t x, int32_t y, const std::string& textureKey);

// Queues the text with its line's top-left at (x, y), in rgb. A font the store does not hold
// draws nothing.
void drawText(int32_t x, int32_t y, const glm::vec3& rgb, const std::string& fontName,
    const std::string& sizeLabel, const std::string& text);
// In white.
void drawText(
    int32_t x, int32_t y, const std::string& fontName, const std::string& sizeLabel, const std::string& text);
// In white, at the size label "default".
void drawText(int32_t x, int32_t y, const std::string& fontName, const std::string& text);
