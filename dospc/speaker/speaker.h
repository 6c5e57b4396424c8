// The PC speaker. Every tone is recorded with its emulated start and length so
// tests can assert beeps; the host backend makes them audible.
#pragma once

#include <cstdint>
#include <vector>

namespace dospc {

struct Tone {
    unsigned frequency_hz = 0;
    uint64_t start_us = 0;
    uint64_t length_us = 0;  // set when the tone ends
};

void SpeakerOn(unsigned frequency_hz, uint64_t now_us);
void SpeakerOff(uint64_t now_us);
// Frequency now sounding, 0 when silent.
unsigned SpeakerFrequency();
const std::vector<Tone>& RecordedTones();
void ClearRecordedTones();

}  // namespace dospc
