#include "content/loader.hpp"
