// The PC speaker made audible: a square wave at the speaker's frequency.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace dospc {

// Generates the wave sample by sample; the phase carries over between calls
// so that a steady tone has no seams.
class SquareWave {
   public:
    // About a tenth of full scale: a beep, not a blast.
    static constexpr int16_t kAmplitude = 3200;

    explicit SquareWave(int sample_rate_hz) : sample_rate_hz_(sample_rate_hz) {}

    // Silence for 0 Hz and for tones the sample rate cannot carry.
    void Fill(int16_t* samples, std::size_t count, unsigned frequency_hz);

   private:
    int sample_rate_hz_ = 0;
    double phase_ = 0.0;  // 0..1 within one period
};

// An open SDL audio device playing the wave; closing it stops the audio
// thread before the state the thread reads goes away.
class AudioOutput {
   public:
    // Null when no audio device can be opened: the run goes on silently.
    static std::unique_ptr<AudioOutput> Open();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void SetFrequency(unsigned frequency_hz) {
        frequency_hz_.store(frequency_hz, std::memory_order_relaxed);
    }

   private:
    AudioOutput() = default;
    static void Callback(void* self, uint8_t* stream, int length_bytes);

    uint32_t device_ = 0;  // SDL_AudioDeviceID
    bool subsystem_started_ = false;
    std::atomic<unsigned> frequency_hz_{0};
    std::unique_ptr<SquareWave> wave_;  // touched only by the audio thread once open
};

}  // namespace dospc
