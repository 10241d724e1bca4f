#pragma once

// Placeholders until the texture cache lands.
struct TextureCache {};
class TexturePreloader final {};
