// The process-wide records, defined together so that the language fixes their order: built
// before main in the order written here, destroyed after it returns in the reverse order. Each
// is declared in the header of the subsystem it belongs to; the libraries below the
// application only declare them, and every program built from those libraries (the game and
// each test) links this one definition.
#include "core/input.h"
#include "core/state_stack.h"
#include "graphics/assets.h"
#include "graphics/renderer.h"

Renderer renderer;
std::deque<std::unique_ptr<State>> stateStack;
Assets assets;
std::map<int, bool> keysNow;
std::map<int, bool> keysBefore;
