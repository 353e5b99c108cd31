// The PC speaker of the SDL window: square waves queued on an SDL audio
// device. Without a device it stays silent; the callers keep the timing.
#pragma once

#include "platform/hosts/sdl/library.hh"

namespace vellux::platform {

class SdlSpeaker {
 public:
  SdlSpeaker() = default;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;
  ~SdlSpeaker() { close(); }

  // Opens the default output device; false (and silence) when there is none.
  bool open();
  void close();
  // Queues `ms` milliseconds of a square wave of `hz` (silence for a
  // frequency the device cannot play) and returns at once.
  void play(int hz, int ms);
  // Drops what is still queued.
  void stop();

 private:
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  bool audio_initialised_ = false;
};

}  // namespace vellux::platform
