#include "logging.hpp"
