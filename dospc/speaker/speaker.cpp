#include "dospc/speaker/speaker.h"

#include <cstddef>

namespace dospc {
namespace {

struct SpeakerState {
    unsigned frequency_hz = 0;
    // Index in `tones` of the tone now sounding.
    std::size_t sounding = 0;
    std::vector<Tone> tones;
    // The latest machine beep, played while no program tone sounds.
    Tone beep;
};

SpeakerState state;

// Drops the oldest tones once the record holds twice what it keeps, so that
// the record stays bounded at a cost of next to nothing a tone. The tone
// still sounding stays, first, so that its end can be noted.
void KeepRecordBounded() {
    if (state.tones.size() < 2 * kRecordedToneLimit) {
        return;
    }
    std::size_t drop = state.tones.size() - kRecordedToneLimit;
    if (state.frequency_hz != 0 && state.sounding < drop) {
        --drop;
        state.tones[drop] = state.tones[state.sounding];
        state.sounding = 0;
    } else if (state.frequency_hz != 0) {
        state.sounding -= drop;
    }
    state.tones.erase(state.tones.begin(), state.tones.begin() + static_cast<std::ptrdiff_t>(drop));
}

}  // namespace

void SpeakerOn(unsigned frequency_hz, uint64_t now_us) {
    if (frequency_hz == state.frequency_hz) {
        return;
    }
    SpeakerOff(now_us);
    if (frequency_hz == 0) {
        return;
    }
    state.frequency_hz = frequency_hz;
    state.sounding = state.tones.size();
    state.tones.push_back(Tone{.frequency_hz = frequency_hz, .start_us = now_us, .length_us = 0});
    KeepRecordBounded();
}

void SpeakerOff(uint64_t now_us) {
    if (state.frequency_hz == 0) {
        return;
    }
    Tone& tone = state.tones[state.sounding];
    tone.length_us = now_us > tone.start_us ? now_us - tone.start_us : 0;
    state.frequency_hz = 0;
}

void SpeakerBeep(unsigned frequency_hz, uint64_t now_us, uint64_t length_us) {
    state.beep = Tone{.frequency_hz = frequency_hz, .start_us = now_us, .length_us = length_us};
    state.tones.push_back(state.beep);
    KeepRecordBounded();
}

unsigned SpeakerFrequencyAt(uint64_t now_us) {
    if (state.frequency_hz != 0) return state.frequency_hz;
    const Tone& beep = state.beep;
    const bool beeping = now_us >= beep.start_us && now_us - beep.start_us < beep.length_us;
    return beeping ? beep.frequency_hz : 0;
}

unsigned SpeakerFrequency() {
    return state.frequency_hz;
}

const std::vector<Tone>& RecordedTones() {
    return state.tones;
}

void ClearRecordedTones() {
    // A tone still sounding stays on record so that its end can be noted.
    if (state.frequency_hz == 0) {
        state.tones.clear();
        return;
    }
    const Tone sounding = state.tones[state.sounding];
    state.tones.assign(1, sounding);
    state.sounding = 0;
}

void SpeakerReset() {
    state = SpeakerState{};
}

}  // namespace dospc
