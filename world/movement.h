#pragma once

// How characters walk, jump, fall and climb. Speeds in world units per second, accelerations
// in units per second squared, clock rates in animation cells per second. Every change of a
// speed or of the animation clock is worked out in double and stored as float once, so the
// exact values below are part of the feel: from rest, eight frames at 60 Hz reach top speed.

constexpr double walkAcceleration = 512;
constexpr double braking = 512; // on the ground, in the air and on a ladder alike
constexpr float standstillSpeed = 10; // a braked speed at or below this is exactly 0
constexpr float topSpeed = 64; // walking and climbing
constexpr double climbAcceleration = 512;
constexpr double gravity = 465;
constexpr double jumpSpeed = 216; // also the lift per second of the jump's own frame
constexpr double walkClockRate = 10;
constexpr double climbClockRate = 6;

// The foot point is the middle of the 48-unit-wide body.
constexpr float halfWidth = 24;

// Sprite depths: the player is drawn in front of the other characters.
constexpr float climbingDepth = 3.5f;
constexpr float climbingDepthPlayer = 3.75f;
constexpr float walkingDepth = 2.25f;
constexpr float walkingDepthPlayer = 2.75f;

// The bobbing platform's surface stands this far above the bottom of its cell, moved by
// floor(amplitude x sin(clock)).
constexpr double bobbingRestHeight = 42;
constexpr double bobbingAmplitude = 3;
