#include "platform/hosts/sdl/audio.hh"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vellux::platform {

namespace {
constexpr int16_t amplitude = 6000;  // a speaker, not an alarm
constexpr int max_queued_ms = 300;   // older sound is dropped rather than lagging behind
constexpr int max_tone_ms = 10000;   // the sound of a longer tone ends there (its wait does not)

// Sound libraries report a machine without sound on standard error, line
// after line; that is no news for an editor, which then stays silent.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace

bool SdlSpeaker::open() {
  if (device_) return true;
  QuietStderr quiet;
  if (!audio_initialised_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audio_initialised_ = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) return false;
  rate_ = have.freq;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSpeaker::close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (audio_initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_initialised_ = false;
}

void SdlSpeaker::play(int hz, int ms) {
  if (!device_ || ms <= 0) return;
  ms = std::min(ms, max_tone_ms);
  if (SDL_GetQueuedAudioSize(device_) > static_cast<Uint32>(rate_ / 1000 * max_queued_ms * 2)) stop();
  size_t count = static_cast<size_t>(rate_) * ms / 1000;
  std::vector<int16_t> samples(count, 0);
  // Below 20 Hz and above half the sample rate there is nothing to hear.
  if (hz >= 20 && hz < rate_ / 2) {
    for (size_t i = 0; i < count; ++i) {
      // The half period a sample falls in, counted in whole cycles x 2.
      long long half = static_cast<long long>(i) * hz * 2 / rate_;
      samples[i] = half % 2 ? -amplitude : amplitude;
    }
  }
  SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(count * sizeof(int16_t)));
}

void SdlSpeaker::stop() {
  if (device_) SDL_ClearQueuedAudio(device_);
}

}  // namespace vellux::platform
