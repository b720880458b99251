// Textures: image files decoded with stb_image and uploaded as mipmapped OpenGL textures, the
// alpha-only font variant that carries the letter shapes, pictures shown only at their own size,
// and the one sampling setup every texture uses.
// A texture is an OpenGL texture name; 0 means none, and every failed load returns 0 quietly.
// Everything here runs on the main thread with the window's context current, at start-up, except
// decodePictureAhead, which needs no context.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// The picture of that name as it is, or 0 when no candidate path holds a picture we can decode.
uint32_t loadTexture(const char* name);
// A picture that is only ever shown at its own size, texel for pixel at a whole-pixel place (the
// Earth behind the scene): when the file is shownWidth x shownHeight it goes up as one level
// without mipmaps, sampled nearest, which shows exactly what linear filtering would; a picture of
// any other size loads as loadTexture loads it.
uint32_t loadUnscaledTexture(const char* name, int32_t shownWidth, int32_t shownHeight);
// The same lookup; the texture is alpha only (it draws as a white picture would) and its alpha
// carries the picture: the red channel for pictures without alpha (grey or RGB), the picture's own
// alpha otherwise.
uint32_t loadFontTexture(const char* name);
// A new texture from width x height RGBA bytes, rows from the top, with the full mipmap chain and
// the default sampling; it is left bound. The caller keeps the pixels. 0 if it cannot be made.
// Every chain comes out as gluBuild2DMipmaps builds it (GLU builds those not made here).
uint32_t uploadTexture(int32_t width, int32_t height, const uint8_t* pixels);
// How a picture will be loaded: by loadTexture, loadFontTexture or loadUnscaledTexture.
enum class PictureUse { Mipmapped, FontAlpha, Unscaled };
// Decoding and building mipmaps need no OpenGL context, so start-up readies its pictures on a
// thread of its own while the window opens. decodePictureAhead decodes the picture of that name
// (same lookup as the loads) and readies it for that use (the font's alpha, the mipmap chain where
// the sides are powers of two) and keeps it; the next load of that name and use takes it instead
// of reading the file again, and only uploads it. False when no candidate path holds a picture we
// can decode. Safe to call from any thread.
bool decodePictureAhead(const char* name, PictureUse use);
// Frees the pictures decoded ahead that no load has taken.
void dropPicturesDecodedAhead();
// A texture laid out as the window's pixels are (Mesa's choice for an unsized format given as BGRA
// bytes), so that copies between it and the window need no conversion; one level, sampled nearest,
// its pixels given (BGRA, rows from the bottom) or left undefined for nullptr. It is left bound.
uint32_t makeWindowLikeTexture(int32_t width, int32_t height, const uint8_t* pixels);
// A framebuffer around the texture's level 0 to draw into or copy from; 0 (and none made) where it
// would be incomplete. Framebuffer objects must be available.
uint32_t makeFramebufferAround(uint32_t texture);
// On the bound texture: repeat in s and t, linear magnification, trilinear minification.
void setDefaultSampling();
// Binds the texture and clamps it to its edges in s and t (the font, the lane-line glow).
void setWrapClampClamp(uint32_t texture);
// Whether the context can draw into textures (framebuffer objects, OpenGL 3 or the extension).
// Whether the current context offers a feature: core from OpenGL major.minor on, or through one of
// these extensions in an older context.
bool glFeatureAvailable(int major, int minor, std::initializer_list<const char*> extensions);
bool framebufferObjectsAvailable();

// Where a picture is looked for, in order: the name itself (relative to the working directory),
// "data/" + name, then the data directory beside the program and the installed one, which the
// build places relative to the program (<prefix>/share/beatlanes/data beside <prefix>/bin, or
// /usr/share/games/beatlanes beside /usr/games in the Debian package), so the game finds its files
// wherever it is started from and once installed. An empty programDir leaves the last two out.
std::vector<std::string> imageSearchPaths(const char* name, const std::string& programDir);
// The directory holding the running program, or "" when the system does not say.
std::string programDirectory();

// The start of the key of a picture the renderer draws from the picture of that name, to be kept
// between runs (render/kept_pictures.h): the program, the OpenGL driver of the current context,
// and the picture file the lookup finds; "" (keep nothing) when the file or the program cannot be
// told apart from another. Needs the context.
std::string keptPictureKey(const char* drawnFrom);

// Pictures larger than this are refused before decoding: no picture of ours comes near it, and a
// corrupt or hostile header must not make us allocate gigabytes.
constexpr int32_t MaxImageSide = 16384;
constexpr int64_t MaxImagePixels = int64_t(1) << 26;
