#pragma once

#include "core/state.h"

// Placeholder until the title menu lands: a state that draws nothing.
class MainMenu final : public State {};
