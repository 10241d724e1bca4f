#pragma once

#include <cstdint>

// drawImage calls since the last flush; the main loop resets it after every flush.
extern uint32_t imageDrawCount;
