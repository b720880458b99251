// An instrument taken into a program slot by MIDI output; the slot number is the program that a
// program change selects. Shared by the World's slot table and the synthesizer back end.
#pragma once
#include <cstdint>

struct InstrumentSlot {
    int32_t collectionIndex = 0;  // the game's number for the instrument
    int32_t bank = 0;             // the General MIDI bank and program the synthesizer plays for it
    int32_t program = 0;
    bool drumKit = false;         // selecting it makes the channel a drum channel
};
