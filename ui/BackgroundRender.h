#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Renders the open project in the background, as zintor-render with its
// defaults renders a project folder: the on-screen state is written as a
// save file into a private snapshot folder (beside a link to the project's
// samples), the renderer runs on it as a child process, and its file goes
// under a hidden name in the project folder until it is complete. The
// renderer is its own process with its own player and mixer, so live
// playback and the main loop go on untouched; the project's own save file
// is not written.
//
// Results: "mixdown.wav", or the folder "stems" with channel0.wav ...
// channel7.wav, in the project folder. A cancelled or failed render leaves
// nothing under those names (an older file stays as it was).
//
// Threads: Start, Cancel and Poll on the main thread; a watcher thread reads
// the renderer's progress and calls `notify` when there is news (the window
// then calls Poll on the main thread). The status queries lock.
class BackgroundRender {
public:
  enum Kind { MIX, STEMS };
  enum State { IDLE, RUNNING, DONE, FAILED, CANCELLED };

  explicit BackgroundRender(std::function<void()> notify);
  // A render still running is cancelled and cleaned away.
  ~BackgroundRender();

  // Writes the snapshot (`snapshotText`, the save file's text built under
  // the mixer lock, so that it is of one moment) and starts the renderer
  // on it; false, with the reason in `error`, when it could not start.
  // Call without the mixer lock: the write is durable and the renderer is
  // spawned, both of which wait on the system.
  bool Start(Kind kind, const std::string &projectFolder, const std::string &snapshotText, std::string &error);
  // Asks the renderer to stop after its current tick.
  void Cancel();
  // Cancels, waits for the renderer to end and cleans up (the program is
  // leaving: nothing may go on writing into the project folder).
  void Stop();
  // Finishes a render whose process has ended: moves the file into place
  // or removes it, and says what happened. True when the state changed.
  bool Poll();

  bool IsRunning() const;
  State GetState() const;
  Kind GetKind() const;
  int GetPercent() const;
  // Done: the file and its length; failed: why.
  std::string GetResult() const;

  // Where the renderer is: the configuration key "RENDERER", else
  // "zintor-render" beside the program, else in the build tree's tools/
  // folder beside the program's app/ folder. Empty when none is there.
  static std::string RendererPath();
  // The final names in the project folder.
  static const char *const MIX_FILE;      // "mixdown.wav"
  static const char *const STEMS_FOLDER;  // "stems"

private:
  BackgroundRender(const BackgroundRender &) = delete;
  BackgroundRender &operator=(const BackgroundRender &) = delete;

  void Watch(int fd);
  void Finish(const std::string &summary);
  void RemovePart();
  void RemoveSnapshot();

  std::function<void()> notify_;
  mutable std::mutex lock_;
  State state_;
  Kind kind_;
  int percent_;
  std::string result_;
  // Set by the watcher when the process has ended.
  bool ended_;
  int exitStatus_;
  std::string lastLine_;
  std::string summaryLine_;

  pid_t pid_;
  bool cancelled_;
  std::thread watcher_;
  std::string folder_;
  std::string snapshot_;
  std::string part_;
};
