#include "player/player.hpp"
