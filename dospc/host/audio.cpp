// The speaker through SDL audio.
#include "dospc/host/private/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "dospc/host/private/sdl_library.h"

namespace dospc {
namespace {

constexpr int kSampleRateHz = 48000;
constexpr Uint16 kBufferSamples = 512;  // about 11 ms: tones start and stop promptly

// Sound libraries report a missing device on standard error (ALSA does, at
// length); a machine without sound is normal here, so they are kept quiet
// while the device is looked for. Nothing else runs at that moment.
class QuietStandardError {
   public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_fd_ = dup(STDERR_FILENO);
        const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_fd_ >= 0 && null_fd >= 0) {
            dup2(null_fd, STDERR_FILENO);
        }
        if (null_fd >= 0) {
            close(null_fd);
        }
    }
    ~QuietStandardError() {
        if (saved_fd_ >= 0) {
            std::fflush(stderr);
            dup2(saved_fd_, STDERR_FILENO);
            close(saved_fd_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

   private:
    int saved_fd_ = -1;
};

}  // namespace

void SquareWave::Fill(int16_t* samples, std::size_t count, unsigned frequency_hz) {
    if (frequency_hz == 0 || frequency_hz * 2 > static_cast<unsigned>(sample_rate_hz_)) {
        std::fill(samples, samples + count, int16_t{0});
        phase_ = 0.0;
        return;
    }
    const double step = static_cast<double>(frequency_hz) / sample_rate_hz_;
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
        phase_ += step;
        if (phase_ >= 1.0) {
            phase_ -= 1.0;
        }
    }
}

std::unique_ptr<AudioOutput> AudioOutput::Open() {
    std::unique_ptr<AudioOutput> output(new AudioOutput());
    const QuietStandardError quiet;
    if (Sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return nullptr;
    }
    output->subsystem_started_ = true;

    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = &AudioOutput::Callback;
    wanted.userdata = output.get();
    SDL_AudioSpec obtained{};
    // The device may pick its own rate; the wave follows it.
    const SDL_AudioDeviceID device =
        Sdl().OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        return nullptr;  // the destructor stops the subsystem again
    }
    output->wave_ = std::make_unique<SquareWave>(obtained.freq);
    output->device_ = device;
    Sdl().PauseAudioDevice(device, 0);
    return output;
}

AudioOutput::~AudioOutput() {
    if (device_ != 0) {
        Sdl().CloseAudioDevice(device_);
    }
    if (subsystem_started_) {
        Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioOutput::Callback(void* self, uint8_t* stream, int length_bytes) {
    auto* output = static_cast<AudioOutput*>(self);
    const unsigned frequency_hz = output->frequency_hz_.load(std::memory_order_relaxed);
    output->wave_->Fill(reinterpret_cast<int16_t*>(stream),
                        static_cast<std::size_t>(length_bytes) / sizeof(int16_t), frequency_hz);
}

}  // namespace dospc
