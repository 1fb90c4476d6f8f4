#include "video/video_decoder.hpp"
