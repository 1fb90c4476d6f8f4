#include "video/frame.hpp"
