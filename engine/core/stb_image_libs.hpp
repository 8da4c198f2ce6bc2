#pragma once
// The declarations of the stb picture readers and writers (implemented in stb_image_libs.cpp).
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
