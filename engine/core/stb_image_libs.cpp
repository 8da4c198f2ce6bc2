// The one translation unit that compiles the stb picture libraries; it is built without
// our warning flags because the code is not ours.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "engine/core/stb_image_libs.hpp"
