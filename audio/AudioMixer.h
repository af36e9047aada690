#pragma once

#include "audio/AudioModule.h"
#include "foundation/T_SimpleList.h"

#include <string>

class WavFileWriter;

// A node that sums its children (in insertion order, which is render order)
// and applies a volume. The child list does not own its children.
//
// Rendering rules:
// - the first child that produces sound writes the buffer directly; later
//   children render into a scratch buffer that is added value by value with
//   plain 32-bit wrap-around (saturation happens only at the 16-bit
//   conversion of the output);
// - the volume pass is skipped at exactly unity (0x8000);
// - with rendering to file on, a buffer is always written, silence included,
//   so that a rendered file stays in time with playback.
//
// Render runs on the audio thread; the child list and the render-to-file
// state change only under the mixer lock or while the output is stopped.
class AudioMixer : public AudioModule, public T_SimpleList<AudioModule> {
public:
  explicit AudioMixer(const char *name);
  virtual ~AudioMixer();

  virtual bool Render(fixed *buffer, int samplecount);
  // Hands the gain and the sum down to the children where the values come
  // out the same: with one child, the one gain of this mixer's volume and
  // the parent's (when at most one of them is not unity) goes down with
  // it; with several, only when both are unity. Otherwise, and while
  // writing a file, it renders apart (the AudioModule default).
  virtual bool RenderMix(fixed *buffer, int samplecount, fixed gain, bool add, fixed *scratch);

  // The WAV file written while rendering is on (path aliases allowed).
  void SetFileRenderer(const char *path);
  // Switching on creates the writer (the file is created and its header
  // written); switching off finalises the file. Nothing when unchanged.
  void EnableRendering(bool enable);
  bool IsRenderingEnabled() const { return renderEnabled_; }

  void SetVolume(fixed volume);
  fixed GetVolume() const { return volume_; }

  const std::string &GetName() const { return name_; }

private:
  AudioMixer(const AudioMixer &) = delete;
  AudioMixer &operator=(const AudioMixer &) = delete;

  bool renderEnabled_;
  std::string renderPath_;
  WavFileWriter *writer_;
  fixed volume_;
  std::string name_;

  // The scratch buffer for at least `samplecount` frames; null when it
  // cannot be had.
  fixed *Scratch(int samplecount);
  // The children's sum at gain `g` (see the definition).
  bool MixChildren(fixed *buffer, int samplecount, fixed g, bool add, fixed *scratch);

  // Scratch buffer for the second and later sounding children. It is kept
  // and only grown, so a steady stream of ticks allocates nothing.
  fixed *scratch_;
  int scratchFrames_;
};
