#pragma once

// Placeholder until the texture cache lands.
class TexturePreloader final {};
