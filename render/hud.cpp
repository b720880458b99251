// HUD: status lines, the Earth's population, the powerup banners and the slow-time cue note.
#include "render/hud.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "music/midi_channels.h"
#include "music/note_scheduler.h"
#include "render/text.h"

namespace {

constexpr float StatusScale = 0.5f;
constexpr float StatusAlpha = 0.55f;
constexpr float PopulationAlpha = 0.65f;
// Banners grow from this scale as they fade out (the ending banner shrinks toward it).
constexpr float BannerScale = 3.5f;
// Half of each banner's width per unit of scale (16 units a character), so banners are centred.
constexpr float TimeSlowHalfWidth = 72;     // "TIME SLOW"
constexpr float TimeRestoreHalfWidth = 96;  // "TIME RESTORE"
constexpr float HarvesterHalfWidth = 112;   // "SOUL HARVESTER"
constexpr float BannerSeconds = 2;

// The cue note on CueChannel: a bright bell, one second before slow time ends.
constexpr int32_t CueNote = 64;
constexpr int32_t CueVelocity = 127;
constexpr float CueSeconds = 1.0f;

}  // namespace

const char* formatGrouped(double value) {
    static char text[128];
    size_t length = 0;
    auto append = [&](int written) {
        if (written > 0) length = std::min(sizeof text - 1, length + static_cast<size_t>(written));
    };

    // Billions, millions, thousands: a group is written once the value reaches it, and after the
    // first written group every later one is zero-padded; a missing leading group is three spaces.
    const double above[3] = {999999999.0, 999999.0, 999.0};
    const double groupSize[3] = {1e9, 1e6, 1e3};
    const double groupScale[3] = {1e-9, 1e-6, 1e-3};
    bool started = false;
    for (int i = 0; i < 3; ++i) {
        if (started || value > above[i]) {
            const long long group = static_cast<long long>(std::floor(value * groupScale[i]));
            append(std::snprintf(text + length, sizeof text - length, started ? "%03lld," : "%3lld,", group));
            value -= static_cast<double>(group) * groupSize[i];
            started = true;
        } else {
            append(std::snprintf(text + length, sizeof text - length, "   "));
        }
    }
    // The units, with the comma that would end them cut off.
    const long long units = static_cast<long long>(value);
    append(std::snprintf(text + length, sizeof text - length, started ? "%03lld," : "%3lld,", units));
    if (length > 0 && text[length - 1] == ',') text[--length] = '\0';
    return text;
}

std::string frameTimeText(const World& w) {
    char text[64];
    std::snprintf(text, sizeof text, " Frame rate %5.1fms/frame ", w.rawFrameDt * 1000.0);
    return text;
}

std::string songPositionText(const World& w) {
    char text[64];
    std::snprintf(text, sizeof text, " Measure: %d  Time: %6.0lf", measureNumber(w), w.songTime);
    return text;
}

std::vector<HudText> statusLines(const World& w) {
    return {
        {frameTimeText(w),    StatusScale, 10, 20, StatusAlpha},
        {songPositionText(w), StatusScale, 10, 30, StatusAlpha},
    };
}

std::vector<HudText> populationDisplay(const World& w) {
    if (w.inMenu) return {};
    const int32_t centre = w.windowWidth / 2;
    const int32_t top = w.windowHeight;
    return {
        {"Earth Population",          1.2f, float(centre - 160), float(top - 10), PopulationAlpha},
        {formatGrouped(w.population), 2.0f, float(centre - 260), float(top - 40), PopulationAlpha},
    };
}

std::vector<HudText> powerupBanners(const World& w) {
    const float centre = float(w.windowWidth / 2);
    const float y = float(w.windowHeight / 4);
    std::vector<HudText> banners;

    const float slowAge = w.powerupAge[TimeSlow];
    if (slowAge < BannerSeconds) {
        const float scale = slowAge + BannerScale;
        banners.push_back({"TIME SLOW", scale, centre - TimeSlowHalfWidth * scale, y, (1 - 0.5f * slowAge) * 0.5f});
    }
    const float slowLeft = w.powerupTimer[TimeSlow];
    if (slowLeft > 0 && slowLeft < BannerSeconds) {
        const float scale = slowLeft + BannerScale;
        banners.push_back({"TIME RESTORE", scale, centre - TimeRestoreHalfWidth * scale, y,
                           (1 - 0.5f * slowLeft) * 0.25f});
    }
    const float harvesterAge = w.powerupAge[SoulHarvester];
    if (w.powerupTimer[SoulHarvester] > 0 && harvesterAge < BannerSeconds) {
        const float scale = harvesterAge + BannerScale;
        banners.push_back({"SOUL HARVESTER", scale, centre - HarvesterHalfWidth * scale, y,
                           (1 - 0.5f * harvesterAge) * 0.5f});
    }
    return banners;
}

bool slowTimeCueDue(const World& w) {
    // The cue belongs to the ending banner, so it is only considered while that banner shows. The
    // crossing is judged from the timer's value at the previous frame rather than from the frame's
    // raw step, which is not the (clamped, slowed) step the timer runs on: that way the note
    // sounds exactly once, with F held too.
    const float left = w.powerupTimer[TimeSlow];
    const bool ending = left > 0 && left < BannerSeconds;
    return ending && left < 1 && w.hudSlowTimerSeen >= 1;
}

void soundSlowTimeCue(World& w) {
    if (slowTimeCueDue(w)) playNote(w, CueChannel, CueNote, CueVelocity, CueSeconds);
    w.hudSlowTimerSeen = w.powerupTimer[TimeSlow];
}

static void drawWhite(const World& w, const HudText& t) {
    glColor4f(1, 1, 1, t.alpha);
    drawText(w, t.scale, t.x, t.y, "%s", t.text.c_str());
}

void drawHud(World& w) {
    for (const HudText& line : statusLines(w)) drawWhite(w, line);
    // The population colour is set on the menu too: the menu is drawn in it.
    glColor4f(1, 1, 1, PopulationAlpha);
    for (const HudText& item : populationDisplay(w)) drawWhite(w, item);
}

void drawBanners(World& w) {
    for (const HudText& b : powerupBanners(w)) drawGlowText(w, b.scale, b.x, b.y, b.text.c_str(), b.alpha);
    soundSlowTimeCue(w);
}
