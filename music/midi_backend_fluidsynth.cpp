// The FluidSynth back end: the only unit that talks to FluidSynth. It opens the synthesizer with
// a General MIDI SoundFont, starts the audio output with small buffers so that a note reaches the
// speaker within about 10 ms, and turns the game's short messages into synthesizer events, each
// played by FluidSynth's sequencer at its time on the synthesizer's sample clock (the sequencer
// counts the milliseconds of sound rendered, so a WAV keeps the grid to the sample block).
//
// FluidSynth's own log is kept off the console: the only thing the game prints is the report of a
// failed start-up, and the last error FluidSynth logged goes into that report.
#include <dlfcn.h>
#include <fluidsynth.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "music/instrument_slot.h"
#include "music/midi_backend.h"

constexpr int ClockReadings = 512;  // enough for two seconds of frames at 250 frames a second

struct MidiSynth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_sequencer_t* sequencer = nullptr;  // counts the milliseconds the synthesizer rendered
    fluid_seq_id_t synthClient = -1;         // the synthesizer, as the sequencer's destination
    fluid_audio_driver_t* driver = nullptr;
    int soundFontId = -1;
    std::string soundFontPath;

    // The sample clock minus the frame clock, seconds, as followed by followSynthClock.
    bool clockFollowed = false;
    double clockOffset = 0;
    double lastFollow = 0;     // frame clock at the last follow
    double readings[ClockReadings] = {};      // sample clock minus frame clock, seconds
    double readingTimes[ClockReadings] = {};  // frame clock of each reading
    int readingCount = 0, readingNext = 0;
    unsigned int tickSeen = 0; // sample clock at the last follow, sequencer ticks
    double tickMoved = 0;      // frame clock when the sample clock last moved on
    bool movedSinceOpen = false;  // a sound server may take a while to start pulling
    unsigned int tickAtOpen = 0;

    // An output that stopped pulling sound is closed; until it opens again nothing is scheduled.
    std::string driverName;
    bool outputLost = false;
    bool reopened = false;     // opened again after a loss: its server may take a while to pull
    double lastReopen = 0;     // frame clock of the last try

    // Per channel and key the tick of the last event, and whether it was a note on; per channel
    // the tick of its program change and of its latest event.
    unsigned int keyTick[16][128] = {};
    bool keyOn[16][128] = {};
    unsigned int programTick[16] = {};
    unsigned int channelTick[16] = {};
};

namespace {

constexpr double SampleRate = 44100.0;
constexpr double TicksPerSecond = 1000.0;   // the sequencer's default scale: milliseconds
// The mapping of the frame clock onto the sample clock follows the top of the last two seconds'
// readings: a driver renders whole periods ahead and then waits, so the sample clock reads
// highest right after each period, and one reading a frame catches that moment only now and then
// (the file driver's periods are 10 ms: a quarter second of readings at 30 frames a second misses
// the top by up to 3 ms). The top falls behind for good when the two clocks drift, and when the
// output runs dry on a busy machine (the sound server plays on without the samples that came
// late). Before the song's first note the mapping goes straight to the top (a sound server may
// take seconds to start pulling). Once the song plays, every move of the mapping moves the notes
// after it against those before, so it stays put while the top is within a millisecond below it
// (what is left of the readings' scatter) and beyond that moves by at most 5 ms a second, a
// millisecond a beat, as the lead does: not heard as a stumble. A top that rises is left be for
// 5 ms: through a sound server the whole sawtooth of readings crept up by 4 ms in half a minute
// while the sink played exactly in time with the frame clock (the server held more of the sound
// in its buffer), and following it moved every later note 4 ms off the grid in what was heard.
// A top that falls is sound that came late and will be heard late: that is followed beyond the
// millisecond, as said. An output that keeps running dry loses more than that (a sound server starved of CPU: 8 % of the time on a machine whose cores
// the software renderer fills); the mapping is then kept within 10 ms of the top, or the notes
// would wait ever longer behind the picture.
constexpr double ReadingWindow = 2.0;        // seconds
constexpr double PlayingFollowRate = 0.005;  // seconds per second
constexpr double FollowDeadBand = 0.001;     // seconds
constexpr double FollowDeadBandAhead = 0.005; // seconds, for a top that rises: see followSynthClock
constexpr double FurthestFromTop = 0.010;    // seconds
constexpr double StalledOutput = 1.0;       // seconds of a standing sample clock: the output is gone
constexpr double SlowStart = 5.0;           // as long, when it has not moved since it was opened
constexpr double ReopenEvery = 1.0;         // seconds between tries to open it again
// ALSA: two periods of 128 frames, 5.8 ms of buffered sound.
constexpr int LowLatencyPeriodSize = 128;
constexpr int LowLatencyPeriods = 2;
// FluidSynth asks a PulseAudio server for one period as the stream's whole latency, whatever the
// number of periods, and the server gives a quarter of it to the sink. With 441 frames (10 ms) a
// late wake-up of any thread on the way (the server's, libpulse's, the synthesizer's) ran the
// stream dry whenever the machine's other cores were busy: the synthesizer's clock ran at 0.65 to
// 0.99 of the wall clock, and the sound heard slipped against the notes. 1024 frames (23 ms) held
// 1.000 with every core busy; the sound then trails the picture by L + 23 ms.
constexpr int SoundServerPeriodSize = 1024;
constexpr int AudioThreadPriority = 60;  // FluidSynth's own default for its audio thread
// The file driver writes one period per timer tick of whole milliseconds: 441 frames are exactly
// 10 ms, so the WAV keeps pace with the wall clock.
constexpr int FilePeriodSize = 441;
const char* const DefaultAudioFile = "beatlanes.wav";

char lastFluidError[512] = "";

void keepLastError(int, const char* message, void*) {
    std::snprintf(lastFluidError, sizeof lastFluidError, "%s", message ? message : "");
}

void quietFluidLog() {
    fluid_set_log_function(FLUID_PANIC, keepLastError, nullptr);
    fluid_set_log_function(FLUID_ERR, keepLastError, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
}

// ALSA's library writes its own complaints (a missing card, say) straight to standard error. It is
// loaded with FluidSynth; when it is, give it a handler that says nothing. The failure itself still
// reaches the player through the report.
void quietAlsaErrorHandler(const char*, int, const char*, int, const char*, ...) {}

void quietAlsaLog() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* symbol = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler");
    if (symbol) reinterpret_cast<SetHandler>(symbol)(quietAlsaErrorHandler);
}

std::string fluidSaid() {
    if (!*lastFluidError) return "";
    return std::string("\nFluidSynth said: ") + lastFluidError;
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : separator) + item;
    return out;
}

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::string findSoundFont() {
    const char* requested = environment("BEATLANES_SOUNDFONT");
    const std::vector<std::string> candidates = soundFontCandidates(requested);
    for (const std::string& path : candidates)
        if (isRegularFile(path)) return path;
    if (requested)
        throw midiFailure(MidiErrorNoSoundFont,
                          "BEATLANES_SOUNDFONT names a SoundFont that does not exist:\n  " +
                              candidates[0] +
                              "\nSet it to a General MIDI SoundFont (.sf2 or .sf3), or unset it to "
                              "use the one\nfrom the Debian package fluid-soundfont-gm. The game "
                              "plays on without sound.",
                          "findSoundFont()", __LINE__);
    throw midiFailure(MidiErrorNoSoundFont,
                      "No General MIDI SoundFont was found. Tried:\n  " + joined(candidates, "\n  ") +
                          "\nInstall the Debian package fluid-soundfont-gm, or set "
                          "BEATLANES_SOUNDFONT\nto a General MIDI SoundFont (.sf2 or .sf3). The game "
                          "plays on without sound.",
                      "findSoundFont()", __LINE__);
}

void configureSynth(MidiSynth& s) {
    fluid_settings_setnum(s.settings, "synth.sample-rate", SampleRate);
    // FluidSynth's own gain (0.2) leaves the game about 6 dB quieter than other games; this one
    // puts busy play near -20 LUFS with its true peak well under full scale (see the README).
    fluid_settings_setnum(s.settings, "synth.gain", synthGain(environment("BEATLANES_VOLUME")));
    // Measured at well under 1 % of one core for a dozen notes (see the music benchmark):
    // cheap, and the instruments sound as their SoundFont means them to.
    fluid_settings_setint(s.settings, "synth.reverb.active", 1);
    fluid_settings_setint(s.settings, "synth.chorus.active", 1);
    // Half FluidSynth's 256 voices: thirty minutes of busy play never had more than 55 sounding at
    // once (see the README), and every voice costs memory whether it sounds or not.
    fluid_settings_setint(s.settings, "synth.polyphony", 128);
    // Load samples only for the presets that get selected; all six are selected before play
    // begins, so nothing is loaded during play. SF3 samples would be decoded on every load, which
    // is slower than taking them all at once.
    fluid_settings_setint(s.settings, "synth.dynamic-sample-loading",
                          isCompressedSoundFont(s.soundFontPath) ? 0 : 1);
}

void loadSoundFont(MidiSynth& s, const SynthInstrument* needed, int neededCount) {
    // Presets are not reset: channels stay empty until the game selects their instruments, so no
    // sample of an unused preset is ever loaded.
    s.soundFontId = fluid_synth_sfload(s.synth, s.soundFontPath.c_str(), 0);
    if (s.soundFontId == FLUID_FAILED)
        throw midiFailure(MidiErrorSoundFontUnread,
                          "The SoundFont could not be read:\n  " + s.soundFontPath +
                              "\nReinstall fluid-soundfont-gm, or set BEATLANES_SOUNDFONT to "
                              "another General MIDI\nSoundFont (.sf2 or .sf3). The game plays on "
                              "without sound." + fluidSaid(),
                          "fluid_synth_sfload()", __LINE__);
    fluid_sfont_t* soundFont = fluid_synth_get_sfont_by_id(s.synth, s.soundFontId);
    std::vector<std::string> missing;
    for (int i = 0; i < neededCount; ++i) {
        if (soundFont && fluid_sfont_get_preset(soundFont, needed[i].bank, needed[i].program)) continue;
        missing.push_back(std::string(needed[i].name) + " (bank " + std::to_string(needed[i].bank) +
                          ", program " + std::to_string(needed[i].program) + ")");
    }
    if (!missing.empty())
        throw midiFailure(MidiErrorNotGeneralMidi,
                          "The SoundFont is not a General MIDI SoundFont:\n  " + s.soundFontPath +
                              "\nIt lacks " + joined(missing, ", ") +
                              ".\nSet BEATLANES_SOUNDFONT to a General MIDI SoundFont, or unset it "
                              "to use the one\nfrom the Debian package fluid-soundfont-gm. The game "
                              "plays on without sound.",
                          "fluid_sfont_get_preset()", __LINE__);
}

void configureDriver(MidiSynth& s, const std::string& driver) {
    fluid_settings_setstr(s.settings, "audio.driver", driver.c_str());
    if (driver == "file") {
        const char* file = environment("BEATLANES_AUDIO_FILE");
        fluid_settings_setstr(s.settings, "audio.file.name", file ? file : DefaultAudioFile);
        fluid_settings_setstr(s.settings, "audio.file.type", "wav");
        fluid_settings_setint(s.settings, "audio.period-size", FilePeriodSize);
        return;
    }
    const bool soundServer = driver == "pulseaudio";
    fluid_settings_setint(s.settings, "audio.period-size",
                          soundServer ? SoundServerPeriodSize : LowLatencyPeriodSize);
    fluid_settings_setint(s.settings, "audio.periods", LowLatencyPeriods);
    // Without this PulseAudio would grow the buffer to its own liking, far past 10 ms.
    fluid_settings_setint(s.settings, "audio.pulseaudio.adjust-latency", 0);
    fluid_settings_setint(s.settings, "audio.realtime-prio", AudioThreadPriority);
}

// A sound server's client library moves the sound to the server on a thread of its own, which it
// starts while the output opens and which takes the scheduling of the thread that opened it. On a
// machine whose cores are busy (a software renderer fills them) that thread, at normal priority,
// came late often enough to run the stream dry; the synthesizer's own thread is real-time. So the
// output opens from a thread raised to the synthesizer's real-time priority for the moment; where
// the system allows no real-time scheduling both stay as they were.
fluid_audio_driver_t* openOutput(MidiSynth& s, const std::string& driver) {
    int policy = SCHED_OTHER;
    sched_param before{};
    bool raised = false;
    if (driver == "pulseaudio" && pthread_getschedparam(pthread_self(), &policy, &before) == 0) {
        sched_param realTime{};
        realTime.sched_priority = std::clamp(AudioThreadPriority, sched_get_priority_min(SCHED_FIFO),
                                             sched_get_priority_max(SCHED_FIFO));
        raised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) == 0;
    }
    fluid_audio_driver_t* opened = new_fluid_audio_driver(s.settings, s.synth);
    if (raised) pthread_setschedparam(pthread_self(), policy, &before);
    return opened;
}

void startAudio(MidiSynth& s) {
    const std::vector<std::string> drivers = audioDriverCandidates(environment("BEATLANES_AUDIO_DRIVER"));
    std::string said;
    for (const std::string& driver : drivers) {
        lastFluidError[0] = '\0';
        configureDriver(s, driver);
        s.driver = openOutput(s, driver);
        if (s.driver) {
            s.driverName = driver;
            return;
        }
        said += "\n  " + driver + ": " + (*lastFluidError ? lastFluidError : "failed");
    }
    const bool requested = drivers.size() == 1;
    throw midiFailure(MidiErrorNoAudioDriver,
                      std::string("No audio output could be opened. Tried:") + said +
                          (requested ? "\nBEATLANES_AUDIO_DRIVER asked for this driver; set it to "
                                       "another FluidSynth driver\n(pulseaudio, alsa, jack, sdl2, or "
                                       "file with BEATLANES_AUDIO_FILE naming a WAV),\nor unset it."
                                     : "\nStart the desktop's sound server (PulseAudio or PipeWire), "
                                       "check that a sound card\nis present, or set "
                                       "BEATLANES_AUDIO_DRIVER to another FluidSynth driver (jack, "
                                       "sdl2,\nor file with BEATLANES_AUDIO_FILE naming a WAV).") +
                          " The game plays on without sound.",
                      "new_fluid_audio_driver()", __LINE__);
}

// Channel 10 is not the General MIDI drum channel, so the kit's channel is made one before the
// kit is selected. Nothing resets the synthesizer afterwards; a reset would have to select every
// channel's instrument again.
void selectChannelType(MidiSynth& s, int channel, const InstrumentSlot& slot) {
    fluid_synth_set_channel_type(s.synth, channel, slot.drumKit ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
}

// The sequencer tick of frame clock time t; before the clock was first followed, t as it is.
unsigned int tickOf(const MidiSynth& s, double t) {
    const double ticks = std::round(synthTimeOf(s, t) * TicksPerSecond);
    return ticks <= 0 ? 0u : ticks >= 4294967295.0 ? 4294967295u : static_cast<unsigned int>(ticks);
}

// The output stopped pulling sound (its sound server went away): close it, and drop the notes
// that waited to be played, which would otherwise come all at once when sound returns. Program
// changes still waiting stay: the channels need their instruments when it does.
void loseOutput(MidiSynth& s, double now) {
    delete_fluid_audio_driver(s.driver);
    s.driver = nullptr;
    s.outputLost = true;
    s.lastReopen = now;
    for (int type : {FLUID_SEQ_NOTEON, FLUID_SEQ_NOTEOFF})
        fluid_sequencer_remove_events(s.sequencer, -1, -1, type);
    fluid_synth_all_sounds_off(s.synth, -1);
}

AudioOutputChange reopenOutput(MidiSynth& s, double now) {
    if (now - s.lastReopen < ReopenEvery) return AudioOutputChange::None;
    s.lastReopen = now;
    s.driver = openOutput(s, s.driverName);
    if (!s.driver) return AudioOutputChange::None;
    s.outputLost = false;
    s.reopened = true;
    s.movedSinceOpen = false;
    s.tickAtOpen = fluid_sequencer_get_tick(s.sequencer);
    s.clockFollowed = false;  // the sample clock stood still meanwhile: find it again
    followSynthClock(s, now, true);
    return AudioOutputChange::Back;
}

// A reopened output whose server has not started pulling sound yet: its sample clock stands.
bool awaitingSound(const MidiSynth& s) { return s.reopened && !s.movedSinceOpen; }

void releaseSynth(MidiSynth* s) {
    closeSynth(*s);
    delete s;
}

}  // namespace

std::shared_ptr<MidiSynth> openSynth(SynthOutput output, const SynthInstrument* needed,
                                     int neededCount) {
    quietFluidLog();
    quietAlsaLog();
    lastFluidError[0] = '\0';
    std::shared_ptr<MidiSynth> s(new MidiSynth, releaseSynth);
    s->soundFontPath = findSoundFont();
    s->settings = new_fluid_settings();
    if (!s->settings)
        throw midiFailure(MidiErrorSettings, "FluidSynth could not make its settings." + fluidSaid(),
                          "new_fluid_settings()", __LINE__);
    configureSynth(*s);
    s->synth = new_fluid_synth(s->settings);
    if (!s->synth)
        throw midiFailure(MidiErrorSynthesizer,
                          "FluidSynth could not create its synthesizer. Check that libfluidsynth3 is "
                          "installed\nand that the machine has memory to spare. The game plays on "
                          "without sound." + fluidSaid(),
                          "new_fluid_synth()", __LINE__);
    loadSoundFont(*s, needed, neededCount);
    // Before the audio output starts, so the sequencer's tick 0 is the first sample rendered.
    s->sequencer = new_fluid_sequencer2(0);
    if (s->sequencer) s->synthClient = fluid_sequencer_register_fluidsynth(s->sequencer, s->synth);
    if (!s->sequencer || s->synthClient == FLUID_FAILED)
        throw midiFailure(MidiErrorSynthesizer,
                          "FluidSynth could not create its sequencer. The game plays on without "
                          "sound." + fluidSaid(),
                          "new_fluid_sequencer2()", __LINE__);
    if (output == SynthOutput::Speakers) startAudio(*s);
    return s;
}

void playOnSynth(MidiSynth& s, uint32_t message, const InstrumentSlot* slots, int slotCount) {
    if (!s.synth) return;
    const int status = message & 0xf0;
    const int channel = message & 0x0f;
    const int data1 = (message >> 8) & 0xff;
    const int data2 = (message >> 16) & 0xff;
    switch (status) {
        case 0x90: fluid_synth_noteon(s.synth, channel, data1, data2); break;
        case 0x80: fluid_synth_noteoff(s.synth, channel, data1); break;
        case 0xc0: {
            if (data1 >= slotCount) break;
            const InstrumentSlot& slot = slots[data1];
            selectChannelType(s, channel, slot);
            fluid_synth_program_select(s.synth, channel, s.soundFontId, slot.bank, slot.program);
            break;
        }
        default: break;  // the game sends no other message
    }
}

void playOnSynthAt(MidiSynth& s, uint32_t message, double playTime, const InstrumentSlot* slots,
                   int slotCount) {
    if (!s.synth || !s.sequencer || s.outputLost) return;
    const int status = message & 0xf0;
    // Notes sent before a reopened output pulls sound would all come at once when it starts.
    if (awaitingSound(s) && status != 0xc0) return;
    const int channel = message & 0x0f;
    const int data1 = (message >> 8) & 0x7f;
    const int data2 = (message >> 16) & 0x7f;
    fluid_event_t* event = new_fluid_event();
    if (!event) return;  // out of memory: the message is lost
    fluid_event_set_source(event, -1);
    fluid_event_set_dest(event, s.synthClient);
    bool known = true;
    const bool off = status == 0x80 || (status == 0x90 && data2 == 0);
    switch (status) {
        case 0x90: fluid_event_noteon(event, channel, data1, data2); break;
        case 0x80: fluid_event_noteoff(event, channel, data1); break;
        case 0xc0: {
            if (data1 >= slotCount) {
                known = false;
                break;
            }
            const InstrumentSlot& slot = slots[data1];
            // Nothing sounds on the channel before its program comes, so its type changes now.
            selectChannelType(s, channel, slot);
            fluid_event_program_select(event, channel, static_cast<unsigned int>(s.soundFontId),
                                       static_cast<short>(slot.bank), static_cast<short>(slot.program));
            break;
        }
        default: known = false; break;  // the game sends no other message
    }
    if (known) {
        unsigned int tick = std::max(tickOf(s, playTime), fluid_sequencer_get_tick(s.sequencer));
        if (status == 0xc0) {
            tick = std::max(tick, s.channelTick[channel]);
            s.programTick[channel] = tick;
        } else {
            tick = std::max({tick, s.keyTick[channel][data1], s.programTick[channel]});
            // At one tick the sequencer plays note offs before note ons; an off that follows its
            // own on goes one tick later, so that the note is not left sounding.
            if (off && s.keyOn[channel][data1] && tick == s.keyTick[channel][data1]) ++tick;
            s.keyTick[channel][data1] = tick;
            s.keyOn[channel][data1] = !off;
        }
        s.channelTick[channel] = std::max(s.channelTick[channel], tick);
        fluid_sequencer_send_at(s.sequencer, event, tick, 1);
    }
    delete_fluid_event(event);
}

AudioOutputChange followSynthClock(MidiSynth& s, double now, bool silent) {
    if (!s.sequencer) return AudioOutputChange::None;
    if (s.outputLost) return reopenOutput(s, now);
    const unsigned int tick = fluid_sequencer_get_tick(s.sequencer);
    const double measured = tick / TicksPerSecond - now;
    if (!s.clockFollowed) {
        s.clockFollowed = true;
        s.clockOffset = measured;
        s.lastFollow = now;
        s.tickSeen = tick;
        s.tickMoved = now;
        s.readingCount = 0;
    }
    s.readings[s.readingNext] = measured;
    s.readingTimes[s.readingNext] = now;
    s.readingNext = (s.readingNext + 1) % ClockReadings;
    s.readingCount = std::min(s.readingCount + 1, ClockReadings);
    if (tick != s.tickSeen || !s.driver) {
        // Beyond the buffer a driver fills before its server asks for more.
        s.movedSinceOpen = s.movedSinceOpen || tick > s.tickAtOpen + 50;
        s.tickSeen = tick;
        s.tickMoved = now;
    } else if (now - s.tickMoved > (s.movedSinceOpen ? StalledOutput : SlowStart)) {
        loseOutput(s, now);
        return AudioOutputChange::Lost;
    }
    double top = measured;
    for (int i = 0; i < s.readingCount; ++i)
        if (s.readingTimes[i] >= now - ReadingWindow) top = std::max(top, s.readings[i]);
    // Once the song plays, a bounded step toward the top: the mapping never jumps.
    const double elapsed = std::max(0.0, now - s.lastFollow);
    s.lastFollow = now;
    const double most = PlayingFollowRate * elapsed;
    const double away = top - s.clockOffset;
    if (awaitingSound(s))
        s.clockOffset = measured;  // nothing waits to be played: straight to where the clock stands
    else if (silent)
        s.clockOffset = top;
    else if (std::abs(away) > FurthestFromTop)
        s.clockOffset = top - std::copysign(FurthestFromTop, away);
    else if (std::abs(away) > (away > 0 ? FollowDeadBandAhead : FollowDeadBand))
        s.clockOffset += std::clamp(away - std::copysign(away > 0 ? FollowDeadBandAhead : FollowDeadBand, away),
                                    -most, most);
    return AudioOutputChange::None;
}

std::string synthAudioDriver(const MidiSynth& s) { return s.driver || s.outputLost ? s.driverName : ""; }

double synthClock(const MidiSynth& s) {
    if (!s.sequencer) return 0;
    return fluid_sequencer_get_tick(s.sequencer) / TicksPerSecond;
}

double synthTimeOf(const MidiSynth& s, double t) { return t + s.clockOffset; }

void renderSynth(MidiSynth& s, float* left, float* right, int frames) {
    if (s.synth) fluid_synth_write_float(s.synth, frames, left, 0, 1, right, 0, 1);
}

const std::string& synthSoundFontPath(const MidiSynth& s) { return s.soundFontPath; }

void closeSynth(MidiSynth& s) {
    // The driver goes first: it stops pulling sound and completes a WAV it was writing. The
    // sequencer, which the driver's rendering drives, goes next.
    if (s.driver) delete_fluid_audio_driver(s.driver);
    if (s.sequencer) delete_fluid_sequencer(s.sequencer);
    if (s.synth) delete_fluid_synth(s.synth);
    if (s.settings) delete_fluid_settings(s.settings);
    s.driver = nullptr;
    s.sequencer = nullptr;
    s.synth = nullptr;
    s.settings = nullptr;
}
