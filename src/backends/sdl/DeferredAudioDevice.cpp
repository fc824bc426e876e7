/*
 * Passes audio calls on to an SdlAudioDevice that is created late, on the calling thread, once
 * SDL_mixer has been loaded by a helper thread. A pause state or clips given before that are
 * stored and replayed in Device(). Play creates the device at once, waiting for the loader if it
 * is still running.
 */
#include "backends/sdl/DeferredAudioDevice.h"

#include "backends/sdl/SdlMixerLibrary.h"

namespace brisolia {

DeferredAudioDevice::DeferredAudioDevice(SdlAudioOptions options) : options_(std::move(options)) {}

DeferredAudioDevice::~DeferredAudioDevice() {
  if (loader_.joinable()) loader_.join();
}

void DeferredAudioDevice::StartLoading() {
  if (device_ || loader_.joinable()) return;
  loader_ = std::thread([this] {
    SdlMixerLibrary::Load();
    loaded_ = true;
  });
}

void DeferredAudioDevice::OpenWhenLoaded() {
  // loaded_ is the last thing the loader sets, so the join in Device() hardly waits here.
  if (!device_ && loaded_) Device();
}

SdlAudioDevice& DeferredAudioDevice::Device() {
  if (!device_) {
    // Without StartLoading there is nothing to join; the SdlAudioDevice constructor loads the
    // library itself.
    if (loader_.joinable()) loader_.join();
    device_ = std::make_unique<SdlAudioDevice>(options_);
    if (paused_) device_->SetPaused(true);
    for (const AudioClip& clip : prepared_) device_->Prepare(clip);
    prepared_.clear();
  }
  return *device_;
}

int DeferredAudioDevice::Play(const AudioClip& clip, float volume, int priority) {
  return Device().Play(clip, volume, priority);
}

// No voice can have been handed out before the output was opened.
void DeferredAudioDevice::Stop(int voice) {
  if (device_) device_->Stop(voice);
}

bool DeferredAudioDevice::IsPlaying(int voice) { return device_ && device_->IsPlaying(voice); }

void DeferredAudioDevice::Prepare(const AudioClip& clip) {
  if (device_) device_->Prepare(clip);
  else prepared_.push_back(clip);
}

void DeferredAudioDevice::SetPaused(bool paused) {
  paused_ = paused;
  if (device_) device_->SetPaused(paused);
}

}  // namespace brisolia
