#include "audio/xa_decoder.hpp"
