// FluidSynth, loaded when the game first calls it instead of when the program starts.
//
// Linked the usual way, FluidSynth and the forty-odd libraries it pulls in (GLib, the sound
// servers' clients, libsndfile, ...) are loaded and relocated before main runs, on the path to the
// first frame, and they slow the loading of the OpenGL driver after them. So the game does not
// link it: this file defines each FluidSynth function the game uses, with the signature
// <fluidsynth.h> declares, and forwards it to the library opened with dlopen on the first call.
// The first call comes from the start-up thread that opens the synthesizer, beside the window's
// opening. When the library cannot be opened every function fails as FluidSynth itself fails
// (no settings, no synthesizer, FLUID_FAILED), and the MIDI start-up reports it as any other
// failure to start the synthesizer.
#include <dlfcn.h>
#include <fluidsynth.h>

#include <mutex>
#include <type_traits>

namespace {

// Every function used, by name: the return type and parameters come from <fluidsynth.h>.
#define FLUIDSYNTH_FUNCTIONS(X)            \
    X(new_fluid_settings)                  \
    X(delete_fluid_settings)               \
    X(fluid_settings_setint)               \
    X(fluid_settings_setnum)               \
    X(fluid_settings_setstr)               \
    X(fluid_set_log_function)              \
    X(new_fluid_synth)                     \
    X(delete_fluid_synth)                  \
    X(fluid_synth_sfload)                  \
    X(fluid_synth_get_sfont_by_id)         \
    X(fluid_sfont_get_preset)              \
    X(fluid_synth_noteon)                  \
    X(fluid_synth_noteoff)                 \
    X(fluid_synth_program_select)          \
    X(fluid_synth_set_channel_type)        \
    X(fluid_synth_all_sounds_off)          \
    X(fluid_synth_write_float)             \
    X(new_fluid_audio_driver)              \
    X(delete_fluid_audio_driver)           \
    X(new_fluid_sequencer2)                \
    X(delete_fluid_sequencer)              \
    X(fluid_sequencer_get_tick)            \
    X(fluid_sequencer_send_at)             \
    X(fluid_sequencer_remove_events)       \
    X(fluid_sequencer_register_fluidsynth) \
    X(new_fluid_event)                     \
    X(delete_fluid_event)                  \
    X(fluid_event_set_source)              \
    X(fluid_event_set_dest)                \
    X(fluid_event_program_select)          \
    X(fluid_event_noteon)                  \
    X(fluid_event_noteoff)

struct FluidSynthLibrary {
#define FLUIDSYNTH_POINTER(name) decltype(&::name) name = nullptr;
    FLUIDSYNTH_FUNCTIONS(FLUIDSYNTH_POINTER)
#undef FLUIDSYNTH_POINTER
};

// Opens the library once, whichever thread asks first; all pointers stay empty if it is missing
// or lacks any of the functions.
const FluidSynthLibrary& fluidSynth() {
    static FluidSynthLibrary library;
    static std::once_flag opened;
    std::call_once(opened, [] {
        void* handle = dlopen("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        FluidSynthLibrary found;
        bool complete = true;
#define FLUIDSYNTH_LOOKUP(name)                                                \
    found.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    complete = complete && found.name;
        FLUIDSYNTH_FUNCTIONS(FLUIDSYNTH_LOOKUP)
#undef FLUIDSYNTH_LOOKUP
        if (complete) library = found;
    });
    return library;
}

// What a function without its library gives: nothing made, or failure.
template <typename Result>
Result unavailable() {
    if constexpr (std::is_pointer_v<Result>) return nullptr;
    else if constexpr (!std::is_void_v<Result>) return static_cast<Result>(FLUID_FAILED);
}

// The call through the loaded library, or what FluidSynth gives on failure.
template <typename Result, typename... Parameters, typename... Arguments>
Result call(Result (*function)(Parameters...), Arguments... arguments) {
    if (!function) return unavailable<Result>();
    return function(arguments...);
}

}  // namespace

#define FLUIDSYNTH_CALL(name, ...) call(fluidSynth().name, __VA_ARGS__)

extern "C" {

fluid_settings_t* new_fluid_settings(void) { return call(fluidSynth().new_fluid_settings); }
void delete_fluid_settings(fluid_settings_t* settings) { FLUIDSYNTH_CALL(delete_fluid_settings, settings); }
int fluid_settings_setint(fluid_settings_t* settings, const char* name, int value) {
    return FLUIDSYNTH_CALL(fluid_settings_setint, settings, name, value);
}
int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double value) {
    return FLUIDSYNTH_CALL(fluid_settings_setnum, settings, name, value);
}
int fluid_settings_setstr(fluid_settings_t* settings, const char* name, const char* value) {
    return FLUIDSYNTH_CALL(fluid_settings_setstr, settings, name, value);
}
fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t function, void* data) {
    return FLUIDSYNTH_CALL(fluid_set_log_function, level, function, data);
}
fluid_synth_t* new_fluid_synth(fluid_settings_t* settings) { return FLUIDSYNTH_CALL(new_fluid_synth, settings); }
void delete_fluid_synth(fluid_synth_t* synth) { FLUIDSYNTH_CALL(delete_fluid_synth, synth); }
int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int resetPresets) {
    return FLUIDSYNTH_CALL(fluid_synth_sfload, synth, filename, resetPresets);
}
fluid_sfont_t* fluid_synth_get_sfont_by_id(fluid_synth_t* synth, int id) {
    return FLUIDSYNTH_CALL(fluid_synth_get_sfont_by_id, synth, id);
}
fluid_preset_t* fluid_sfont_get_preset(fluid_sfont_t* soundFont, int bank, int program) {
    return FLUIDSYNTH_CALL(fluid_sfont_get_preset, soundFont, bank, program);
}
int fluid_synth_noteon(fluid_synth_t* synth, int channel, int key, int velocity) {
    return FLUIDSYNTH_CALL(fluid_synth_noteon, synth, channel, key, velocity);
}
int fluid_synth_noteoff(fluid_synth_t* synth, int channel, int key) {
    return FLUIDSYNTH_CALL(fluid_synth_noteoff, synth, channel, key);
}
int fluid_synth_program_select(fluid_synth_t* synth, int channel, int soundFontId, int bank, int program) {
    return FLUIDSYNTH_CALL(fluid_synth_program_select, synth, channel, soundFontId, bank, program);
}
int fluid_synth_set_channel_type(fluid_synth_t* synth, int channel, int type) {
    return FLUIDSYNTH_CALL(fluid_synth_set_channel_type, synth, channel, type);
}
int fluid_synth_all_sounds_off(fluid_synth_t* synth, int channel) {
    return FLUIDSYNTH_CALL(fluid_synth_all_sounds_off, synth, channel);
}
int fluid_synth_write_float(fluid_synth_t* synth, int length, void* left, int leftOffset, int leftStep, void* right,
                            int rightOffset, int rightStep) {
    return FLUIDSYNTH_CALL(fluid_synth_write_float, synth, length, left, leftOffset, leftStep, right, rightOffset,
                           rightStep);
}
fluid_audio_driver_t* new_fluid_audio_driver(fluid_settings_t* settings, fluid_synth_t* synth) {
    return FLUIDSYNTH_CALL(new_fluid_audio_driver, settings, synth);
}
void delete_fluid_audio_driver(fluid_audio_driver_t* driver) { FLUIDSYNTH_CALL(delete_fluid_audio_driver, driver); }
fluid_sequencer_t* new_fluid_sequencer2(int useSystemTimer) {
    return FLUIDSYNTH_CALL(new_fluid_sequencer2, useSystemTimer);
}
void delete_fluid_sequencer(fluid_sequencer_t* sequencer) { FLUIDSYNTH_CALL(delete_fluid_sequencer, sequencer); }
unsigned int fluid_sequencer_get_tick(fluid_sequencer_t* sequencer) {
    // No sequencer without the library, so no tick to read: 0 rather than FLUID_FAILED.
    const auto function = fluidSynth().fluid_sequencer_get_tick;
    return function ? function(sequencer) : 0;
}
int fluid_sequencer_send_at(fluid_sequencer_t* sequencer, fluid_event_t* event, unsigned int time, int absolute) {
    return FLUIDSYNTH_CALL(fluid_sequencer_send_at, sequencer, event, time, absolute);
}
void fluid_sequencer_remove_events(fluid_sequencer_t* sequencer, fluid_seq_id_t source, fluid_seq_id_t destination,
                                   int type) {
    FLUIDSYNTH_CALL(fluid_sequencer_remove_events, sequencer, source, destination, type);
}
fluid_seq_id_t fluid_sequencer_register_fluidsynth(fluid_sequencer_t* sequencer, fluid_synth_t* synth) {
    return FLUIDSYNTH_CALL(fluid_sequencer_register_fluidsynth, sequencer, synth);
}
fluid_event_t* new_fluid_event(void) { return call(fluidSynth().new_fluid_event); }
void delete_fluid_event(fluid_event_t* event) { FLUIDSYNTH_CALL(delete_fluid_event, event); }
void fluid_event_set_source(fluid_event_t* event, fluid_seq_id_t source) {
    FLUIDSYNTH_CALL(fluid_event_set_source, event, source);
}
void fluid_event_set_dest(fluid_event_t* event, fluid_seq_id_t destination) {
    FLUIDSYNTH_CALL(fluid_event_set_dest, event, destination);
}
void fluid_event_program_select(fluid_event_t* event, int channel, unsigned int soundFontId, short bank,
                                short program) {
    FLUIDSYNTH_CALL(fluid_event_program_select, event, channel, soundFontId, bank, program);
}
void fluid_event_noteon(fluid_event_t* event, int channel, short key, short velocity) {
    FLUIDSYNTH_CALL(fluid_event_noteon, event, channel, key, velocity);
}
void fluid_event_noteoff(fluid_event_t* event, int channel, short key) {
    FLUIDSYNTH_CALL(fluid_event_noteoff, event, channel, key);
}

}  // extern "C"
