#include "world/main_menu.h"
