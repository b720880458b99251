// A hidden GLFW window with a legacy OpenGL context for the tests that draw (under CTest they run
// inside their own Xvfb), and reading back what they drew.
#pragma once

#include <GL/gl.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

// Opens a hidden window whose context offers the fixed-function pipeline and makes it current.
// Returns none when no display or context is to be had.
inline GLFWwindow* openHiddenGlWindow(int width, int height, const char* title) {
    if (!glfwInit()) return nullptr;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (window) glfwMakeContextCurrent(window);
    return window;
}

inline void closeHiddenGlWindow(GLFWwindow*& window) {
    if (window) {
        glfwMakeContextCurrent(nullptr);
        glfwDestroyWindow(window);
    }
    window = nullptr;
}

struct Pixel {
    int r, g, b;
    bool dark() const { return r + g + b < 12; }
};

// Back-buffer pixel, x from the left and y from the bottom, as OpenGL counts.
inline Pixel backBufferPixel(int x, int y) {
    unsigned char rgba[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

// Writes the back buffer as a binary PPM, top row first, to $BUILD_DIR/artifacts/<name>.ppm for a
// person to look at. Does nothing outside CTest.
inline void saveBackBufferArtifact(const char* name, int width, int height) {
    const char* build = std::getenv("BUILD_DIR");
    if (!build) return;
    const std::string dir = std::string(build) + "/artifacts";
    mkdir(dir.c_str(), 0755);
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    FILE* f = std::fopen((dir + "/" + name + ".ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (int row = height - 1; row >= 0; --row)
        std::fwrite(&rgb[static_cast<size_t>(row) * width * 3], 1, static_cast<size_t>(width) * 3, f);
    std::fclose(f);
}
