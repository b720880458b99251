// The one translation unit of the art generator that compiles the stb libraries'
// implementations (image writing, font rasterizing, Perlin noise).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>
