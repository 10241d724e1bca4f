/*
 * Runs the game only when init succeeds, with the main menu queued as its first state; shutdown
 * and deletion follow either way.
 */
#include <memory>

#include "app/game.h"
#include "core/state_stack.h"
#include "world/main_menu.h"

int main()
{
    Game::getInstance();
    if (Game::init()) {
        Game::setup();
        pendingPush = std::make_unique<MainMenu>();
        Game::run();
    }
    if (Game::instance) {
        Game::shutdown();
        delete Game::instance;
        Game::instance = nullptr;
    }
    return 0;
}
