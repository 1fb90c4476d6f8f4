#include "content/cue_sheet.hpp"
