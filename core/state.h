#pragma once

// A game state: the title menu or a level. The state stack calls these hooks; each does
// nothing unless overridden. A state is destroyed through its own destructor when popped.
class State {
public:
    virtual ~State() = default;

    // Just pushed; now the top.
    virtual void enter() {}
    // Another state is about to be pushed on top.
    virtual void pause() {}
    // The top again, after the state above was popped.
    virtual void resume() {}
    // Once a frame while the top and the fade is exactly 0.
    virtual void update() {}
    // Once a frame while the top.
    virtual void draw() {}
};
