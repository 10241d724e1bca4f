#pragma once

struct GLFWwindow;
class Input;
class Music;
class TexturePreloader;

// The application object: the start-up, the frame loop and the stop order. It has no data of
// its own; what it manages is class-wide, null until set.
class Game final {
public:
    // Creates the one application object on the first call; later calls return it.
    static Game* getInstance();

    // GLFW, the window, the OpenGL context and its fixed state, GLEW and the renderer. False
    // when GLFW, the window or GLEW cannot be started.
    static bool init();
    // Keyboard, fonts, start-up textures and music; once, after a successful init.
    static void setup();
    // The frame loop; returns once the loop has ended and GLFW has been terminated.
    static void run();
    // Deletes what setup created, each only if it exists. Safe when setup never ran.
    static void shutdown();

    static Game* instance;
    static GLFWwindow* window;
    static Input* input;
    static TexturePreloader* texturePreloader;
    static Music* music;
};
