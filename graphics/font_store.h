#pragma once

// Placeholder until the font store lands.
struct FontStore {};
