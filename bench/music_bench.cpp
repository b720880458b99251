// Costs of the music core: starting the synthesizer with the General MIDI SoundFont and giving
// the channels their instruments (time, and the resident memory of a process that has done it),
// one note's start and end through the scheduler, and the synthesizer's rendering with and
// without reverb and chorus (the reason they are on).
//
// Start-up is measured without an audio driver, which this benchmark cannot count on having;
// opening the driver adds the sound server's own connection time.
#include <benchmark/benchmark.h>
#include <fluidsynth.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/world.h"
#include "music/midi_backend.h"
#include "music/midi_out.h"
#include "music/note_scheduler.h"

namespace {

const char* const FluidR3 = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr int FrameOfSound = 44100 / 60;

bool useFluidR3(benchmark::State& state) {
    if (access(FluidR3, R_OK) != 0) {
        state.SkipWithError("FluidR3_GM.sf2 is not installed (fluid-soundfont-gm)");
        return false;
    }
    setenv("BEATLANES_SOUNDFONT", FluidR3, 1);
    return true;
}

// Resident and peak resident memory of this process, from the kernel's own accounting, in MB.
double statusMegabytes(const char* field) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kilobytes = 0;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0) kilobytes = std::atol(line + length);
    std::fclose(status);
    return kilobytes / 1024.0;
}

void BM_StartMidiAndSetupChannels(benchmark::State& state) {
    if (!useFluidR3(state)) return;
    for (auto _ : state) {
        auto w = std::make_unique<World>();
        startMidiOffline(*w);
        setupChannels(*w);
        if (!w->midiSynth) {
            state.SkipWithError("the synthesizer did not start");
            break;
        }
        benchmark::DoNotOptimize(w->midiSynth.get());
        state.PauseTiming();
        w.reset();  // releasing the synthesizer is not part of start-up
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartMidiAndSetupChannels)->Unit(benchmark::kMillisecond)->Iterations(10);

// A fresh process (forked before any synthesizer existed) starts MIDI once; its memory counts
// everything the game holds for its music, on top of this benchmark's own small baseline.
void BM_StartMidiResidentMemory(benchmark::State& state) {
    if (!useFluidR3(state)) return;
    for (auto _ : state) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            double figures[3] = {statusMegabytes("VmRSS:"), 0, 0};
            auto w = std::make_unique<World>();
            startMidiOffline(*w);
            setupChannels(*w);
            figures[1] = statusMegabytes("VmRSS:");
            figures[2] = statusMegabytes("VmHWM:");
            if (write(pipeEnds[1], figures, sizeof figures) < 0) _exit(1);
            _exit(w->midiSynth ? 0 : 1);
        }
        close(pipeEnds[1]);
        double figures[3] = {};
        const bool got = read(pipeEnds[0], figures, sizeof figures) == sizeof figures;
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the synthesizer did not start in the child");
            break;
        }
        state.counters["before_MB"] = figures[0];
        state.counters["resident_MB"] = figures[1];
        state.counters["peak_resident_MB"] = figures[2];
    }
}
BENCHMARK(BM_StartMidiResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// One note started and ended among two dozen others sounding, as in busy play. With the
// synthesizer, a 60 Hz frame's worth of sound is rendered (untimed) after each cycle, as the
// audio thread would, so that ended voices are freed instead of piling up; most of that cost is
// FluidSynth setting up the new note's voices.
template <bool WithSynth>
void BM_PlayNoteUpdateNotesCycle(benchmark::State& state) {
    auto w = std::make_unique<World>();
    if (WithSynth) {
        if (!useFluidR3(state)) return;
        startMidiOffline(*w);
        setupChannels(*w);
        if (!w->midiSynth) {
            state.SkipWithError("the synthesizer did not start");
            return;
        }
    }
    for (int i = 0; i < 24; ++i) playNote(*w, 1 + i % 5, 40 + i, 70, 1e9f);
    std::vector<float> left(FrameOfSound), right(FrameOfSound);
    for (auto _ : state) {
        playNote(*w, 10, 38, 90, 0.0f);
        updateNotes(*w, 1.0f / 60.0f);  // the new note ends; the others count down
        if (WithSynth) {
            state.PauseTiming();
            renderSynth(*w->midiSynth, left.data(), right.data(), FrameOfSound);
            state.ResumeTiming();
        }
    }
    state.counters["sounding"] = w->soundingCount;
}
BENCHMARK_TEMPLATE(BM_PlayNoteUpdateNotesCycle, false)->Name("BM_PlayNoteUpdateNotesCycle/silent");
BENCHMARK_TEMPLATE(BM_PlayNoteUpdateNotesCycle, true)->Name("BM_PlayNoteUpdateNotesCycle/fluidsynth");

void quiet(int, const char*, void*) {}

// One second of sound with a dozen notes of the game's bass and lead struck anew each second,
// reverb and chorus off (0) or on (1). The time is per second of sound, one core.
void BM_RenderOneSecond(benchmark::State& state) {
    if (access(FluidR3, R_OK) != 0) {
        state.SkipWithError("FluidR3_GM.sf2 is not installed (fluid-soundfont-gm)");
        return;
    }
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, quiet, nullptr);
    const int effects = static_cast<int>(state.range(0));
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
    fluid_settings_setint(settings, "synth.reverb.active", effects);
    fluid_settings_setint(settings, "synth.chorus.active", effects);
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    const int id = fluid_synth_sfload(synth, FluidR3, 0);
    fluid_synth_program_select(synth, 1, id, 0, 38);
    fluid_synth_program_select(synth, 3, id, 0, 80);
    std::vector<float> left(44100), right(44100);
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 6; ++k) {
            fluid_synth_noteon(synth, 1, 33 + k, 70);
            fluid_synth_noteon(synth, 3, 54 + 2 * k, 70);
        }
        state.ResumeTiming();
        fluid_synth_write_float(synth, 44100, left.data(), 0, 1, right.data(), 0, 1);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}
BENCHMARK(BM_RenderOneSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
