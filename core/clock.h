#pragma once

#include <cstdint>

// The frame clock, in seconds since GLFW started. Read once at the start of every frame; every
// fade, timer and movement of that frame uses dt = currentTime - previousTime, computed in
// double by each user, never stored, clamped or smoothed.
extern double currentTime;
extern double previousTime;

// The view in game units and the window's client area in pixels: two pixels per unit.
constexpr uint16_t viewWidth = 640;
constexpr uint16_t viewHeight = 360;
constexpr uint16_t windowWidth = 1280;
constexpr uint16_t windowHeight = 720;
