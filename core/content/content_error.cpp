#include "content/content_error.hpp"
