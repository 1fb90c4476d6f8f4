#include "content/disc_image.hpp"
