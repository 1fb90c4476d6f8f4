#include "headless.hpp"
