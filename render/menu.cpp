// The start menu's three items and pointer, and the tutorial's timed captions.
#include "render/menu.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "render/text.h"

const MenuItem MenuItems[MenuItemCount] = {
    // text        width factor
    {"Tutorial",   7.5f},
    {"Play",       4.0f},
    {"Exit",       4.0f},
};

// The captions start on the song clock, which begins at 0 when the tutorial starts. Row 1's second
// line carries 13 trailing spaces so that "ADB" sits under the start of "Automatic Defense Base"
// (row 2), which shows at the same time. The last row only marks the end of the sequence.
const TutorialCaption TutorialCaptions[TutorialCaptionCount] = {
    // start   first line                  second line              emphasis
    {0.0f,   "Move mouse sideways",      nullptr,                 false},
    {4.0f,   "",                         "ADB             ",      false},
    {5.5f,   "Automatic Defense Base",   nullptr,                 false},
    {9.0f,   "Base defends green lanes", nullptr,                 false},
    {11.0f,  "",                         "You defend blue lanes", false},
    {16.0f,  "Mouse buttons fire",       nullptr,                 false},
    {20.0f,  "Left = power shot",        nullptr,                 true },
    {24.0f,  "Kills most enemies",       nullptr,                 true },
    {30.0f,  "Hold down for",            "auto-repeat fire",      true },
    {38.0f,  "Power shot uses",          "humans as ammo",        false},
    {43.0f,  "Right mouse button",       "fires weak shot",       false},
    {48.0f,  "Ineffective against",      "most targets",          false},
    {53.0f,  "Use against",              "tiny invaders",         false},
    {58.0f,  "Weak shot does NOT",       "consume humans",        true },
    {66.0f,  "Hold down right",          "for rapid weak shot",   true },
    {79.0f,  "Enemies have",             "varying abilities",     false},
    {83.0f,  "Spinners drop more bombs", "as they get closer",    true },
    {92.0f,  "Minimize casualties",      "by shooting in order",  true },
    {99.0f,  "Collect powerups by",      "colliding with them",   true },
    {112.0f, "GOOD LUCK",                nullptr,                 false},
    {200.0f, nullptr,                    nullptr,                 false},
};

const char* const PausedTitle = "Paused";
const char* const PausedHint = "Click, Space, P or Start to play on";

namespace {

constexpr float SelectedScale = 4.5f;
constexpr float PausedHintScale = 1.5f;
constexpr float ItemScale = 3.8f;
constexpr float CaptionScale = 2.5f;
constexpr float CaptionGlyphWidth = 40.0f;  // one character at the caption scale
constexpr float CaptionShowsFor = 12.0f;    // a row is not looked at this long after its start
// Caption lines hang this far below the top of the overlay: the first line, the first line of an
// emphasised caption (raised), and the second line.
constexpr int FirstLineDrop = 200;
constexpr int RaisedFirstLineDrop = 150;
constexpr int SecondLineDrop = 300;

// Width in whole overlay units of a caption line at the wobbled scale.
int captionWidth(const char* line, float wobble) {
    if (!line) return 0;
    const int plain = static_cast<int>(CaptionGlyphWidth * static_cast<float>(std::strlen(line)));
    return static_cast<int>(static_cast<float>(plain) * wobble);
}

// How much of a row shows d seconds after its start: full for its hold time, fading out over one
// more second; 0 once gone.
float captionFade(const TutorialCaption& row, float d) {
    const float hold = row.secondLine ? 3.5f : 2.0f;
    if (d > hold + 1.0f) return 0.0f;
    if (d <= hold) return 1.0f;
    return 1.0f - (d - hold);
}

}  // namespace

TextPlacement menuItemPlacement(int index, int selection, int width, int height) {
    const float s = index == selection ? SelectedScale : ItemScale;
    TextPlacement p;
    p.text = MenuItems[index].text;
    p.scale = s;
    p.x = static_cast<float>(width / 2) - s * MenuItems[index].widthFactor * 8.0f - s * 8.0f;
    // The (s - 3) * 16 term keeps an enlarged item's middle where it was: text hangs down from y.
    p.y = static_cast<float>(3 * height / 4 - (index * (height / 2)) / 3) + (s - 3.0f) * 16.0f;
    p.alpha = 0.8f;
    return p;
}

void drawMenu(World& w, int width, int height) {
    const int selection = w.menuAtRest ? NoMenuItem : w.menuSelection;
    for (int i = 0; i < MenuItemCount; ++i) {
        // A white outline under blue letters, the same glow as the captions'; an item only ever
        // shows at two sizes, so each is drawn once and kept.
        const TextPlacement p = menuItemPlacement(i, selection, width, height);
        drawStillGlowText(w, p.scale, p.x, p.y, p.text, p.alpha);
    }
    if (w.menuAtRest) return;
    // The pointer is a small letter whose top-left corner is at the pointer.
    glColor4f(0.8f, 1.0f, 0.8f, 0.7f);
    drawText(w, 1.0f, static_cast<float>(w.menuPointerX), static_cast<float>(w.menuPointerY), "x");
}

void pausedLines(int width, int height, TextPlacement lines[PausedLineCount]) {
    const float middle = static_cast<float>(height / 2);
    const auto centred = [&](const char* text, float scale, float top) {
        const float textWidth = scale * GlyphAdvance * static_cast<float>(std::strlen(text));
        return TextPlacement{text, scale, static_cast<float>(width / 2) - textWidth / 2.0f, top, 0.9f};
    };
    // The title's glyphs hang down from its y: its middle sits a little above the screen's.
    lines[0] = centred(PausedTitle, SelectedScale, middle + SelectedScale * GlyphHeight * 0.75f);
    lines[1] = centred(PausedHint, PausedHintScale, middle - SelectedScale * GlyphHeight * 0.4f);
}

void drawPaused(World& w, int width, int height) {
    TextPlacement lines[PausedLineCount];
    pausedLines(width, height, lines);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Still for as long as the pause lasts: drawn once and kept, like the menu items.
    for (const TextPlacement& line : lines) drawStillGlowText(w, line.scale, line.x, line.y, line.text, line.alpha);
}

int tutorialCaptionLines(const World& w, double t, int width, int height,
                         TextPlacement lines[MaxCaptionLines]) {
    if (!w.tutorialMode || t > TutorialCaptions[TutorialCaptionCount - 1].start) return 0;
    const float song = static_cast<float>(w.songTime);
    const float pulse = 1.0f - (std::sin(4.0f * song) + 1.0f) * 0.25f;
    const float wobble = 1.0f + 0.05f * std::sin(3.0f * song);
    const float swayX = 6.0f * std::sin(song / 8.0f);
    const float swayY = 4.0f * std::cos(song / 8.0f);
    const float centre = static_cast<float>(width / 2);

    int count = 0;
    for (const TutorialCaption& row : TutorialCaptions) {
        if (!row.firstLine || t < row.start || t > row.start + CaptionShowsFor) continue;
        const float fade = captionFade(row, static_cast<float>(t - row.start));
        if (fade <= 0.0f) continue;

        float alpha = pulse * 0.75f * fade;
        float firstY = static_cast<float>(height - FirstLineDrop);
        if (row.emphasis) {
            alpha *= 0.8f;
            firstY = static_cast<float>(height - RaisedFirstLineDrop);
        }
        const int firstWidth = captionWidth(row.firstLine, wobble);
        lines[count++] = {row.firstLine, CaptionScale * wobble,
                          centre + swayX - static_cast<float>(firstWidth / 2), firstY + swayY, alpha};
        if (row.secondLine) {
            if (row.emphasis) alpha *= 0.7f;
            const int secondWidth = captionWidth(row.secondLine, wobble);
            lines[count++] = {row.secondLine, CaptionScale * wobble,
                              centre + swayX - static_cast<float>(secondWidth / 2),
                              static_cast<float>(height - SecondLineDrop) + swayY, alpha};
        }
    }
    return count;
}

void drawTutorial(World& w, double t, int width, int height) {
    TextPlacement lines[MaxCaptionLines];
    const int count = tutorialCaptionLines(w, t, width, height, lines);
    for (int i = 0; i < count; ++i) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawGlowText(w, lines[i].scale, lines[i].x, lines[i].y, lines[i].text, lines[i].alpha);
    }
}
