// The PC speaker. Tones are recorded with their emulated start and length so
// tests can assert beeps; the host backend makes them audible. The record
// keeps the latest tones only, so that a run of any length stays bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dospc_machine_face.h"  // machine face: not for programs or the toolkit

namespace dospc {

struct Tone {
    unsigned frequency_hz = 0;
    uint64_t start_us = 0;
    uint64_t length_us = 0;  // set when the tone ends
};

void SpeakerOn(unsigned frequency_hz, uint64_t now_us);
void SpeakerOff(uint64_t now_us);
// A tone of known length that the machine itself makes (the keyboard's beep
// on a full buffer); it leaves the program's own tone alone.
void SpeakerBeep(unsigned frequency_hz, uint64_t now_us, uint64_t length_us);
// Frequency of the program's tone now sounding, 0 when silent.
unsigned SpeakerFrequency();
// What the speaker plays at `now_us`: the program's tone, else a machine
// beep that covers that moment, else 0.
unsigned SpeakerFrequencyAt(uint64_t now_us);
// At least the latest kRecordedToneLimit tones (and the one sounding), in
// the order they started; never more than twice that many.
inline constexpr std::size_t kRecordedToneLimit = 1024;
const std::vector<Tone>& RecordedTones();
void ClearRecordedTones();
// Silence and no recorded tones (power-on).
void SpeakerReset();

}  // namespace dospc
