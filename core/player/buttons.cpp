#include "player/buttons.hpp"
