/*
 * Drives one zintor-render child process at a time and turns its outcome into a state and a result
 * text. Start prepares the snapshot and a partial output path, spawns the child with its error
 * output on a pipe, and gives the read end to a thread running Watch. Watch collects percentages
 * and messages, waits for the child to exit and sets ended_. Poll must then run to join the
 * thread, keep or discard the output and clear pid_; until that happens Start refuses another
 * render. Watch passes its findings to the other methods under lock_ and does not touch the path
 * members.
 */
#include "ui/BackgroundRender.h"

#include "foundation/Config.h"
#include "foundation/PersistencyService.h"
#include "foundation/Trace.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char **environ;

const char *const BackgroundRender::MIX_FILE = "mixdown.wav";
const char *const BackgroundRender::STEMS_FOLDER = "stems";

namespace {

const char *const SAVE_NAME = PersistencyService::SAVE_FILE_NAME;
const int CHANNELS = 8;
// The renderer's exit status when it was interrupted, and when nothing
// plays from the start row.
const int EXIT_INTERRUPTED = 130;
const int EXIT_EMPTY_SONG = 5;

// The configuration keys that change what a render sounds like: the
// renderer gets the program's values.
const char *const RENDER_KEYS[] = {"LEGACYDOWNSAMPLING", "SAMPLEMEMORYLIMIT"};

bool IsExecutable(const std::string &path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

std::string ExecutableFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so one byte is kept back for it.
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return std::string();
  path[n] = '\0';
  std::string text(path);
  size_t slash = text.rfind('/');
  // "/opt/app/bin/prog" gives "/opt/app/bin". A program directly under the root gives an empty
  // string, which RendererPath takes as no folder.
  return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

// The part folder and the final folder use the same names, so Finish can move each file by name
// and RemovePart can empty the folder before its rmdir.
std::string ChannelName(int c) { return "channel" + std::to_string(c) + ".wav"; }

// "zintor-render: FILE: 1905076 frames, 43.20 s, ..." gives the frames.
long long SummaryFrames(const std::string &line) {
  size_t at = line.find(" frames, ");
  if (at == std::string::npos) return -1;
  // Walks back from the space before "frames" over the digits, so the line above yields 1905076.
  // Without digits there the answer is -1, which Watch takes to mean that the line is no summary.
  size_t start = at;
  while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') start--;
  if (start == at) return -1;
  return std::atoll(line.substr(start, at - start).c_str());
}

// The reason of the renderer's last message, without its name.
std::string Reason(const std::string &line) {
  static const char prefix[] = "zintor-render: ";
  // The - 1 leaves the array's terminating zero out of the comparison. A line shorter than the
  // prefix compares unequal and is returned whole.
  if (line.compare(0, sizeof(prefix) - 1, prefix) == 0) return line.substr(sizeof(prefix) - 1);
  return line;
}

}  // namespace

// A pid_ of -1 means there is no child to signal or clean up after. An empty notify is allowed, as
// Watch tests it before calling.
BackgroundRender::BackgroundRender(std::function<void()> notify)
    : notify_(notify), state_(IDLE), kind_(MIX), percent_(0), ended_(false), exitStatus_(0), pid_(-1),
      cancelled_(false) {}

BackgroundRender::~BackgroundRender() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    cancelled_ = true;
  }
  // Watch returns only after it has waited for the child, so once joined nothing is left writing
  // to the files removed below. Destroying a thread object that is still joinable would end the
  // program.
  if (watcher_.joinable()) watcher_.join();
  if (pid_ > 0) {
    RemovePart();
    RemoveSnapshot();
  }
}

std::string BackgroundRender::RendererPath() {
  const char *configured = Config::GetInstance()->GetValue("RENDERER");
  // A configured path that cannot be executed gives an empty result; the search beside the program
  // is not tried in its place.
  if (configured && *configured) return IsExecutable(configured) ? std::string(configured) : std::string();
  const std::string folder = ExecutableFolder();
  if (folder.empty()) return std::string();
  if (IsExecutable(folder + "/zintor-render")) return folder + "/zintor-render";
  if (IsExecutable(folder + "/../tools/zintor-render")) return folder + "/../tools/zintor-render";
  return std::string();
}

bool BackgroundRender::Start(Kind kind, const std::string &projectFolder, const std::string &snapshotText,
                             std::string &error) {
  if (IsRunning() || pid_ > 0) {
    error = "a render is running";
    return false;
  }
  // Assigning a new thread to watcher_ while it is still joinable would end the program.
  if (watcher_.joinable()) watcher_.join();
  const std::string renderer = RendererPath();
  if (renderer.empty()) {
    error = "zintor-render not found";
    return false;
  }
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zintor-render-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable copy with a terminating
  // zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    error = std::string("no snapshot folder: ") + std::strerror(errno);
    return false;
  }
  snapshot_ = name.data();
  // Absolute: the link to the samples is read from the snapshot folder.
  char resolved[PATH_MAX];
  folder_ = realpath(projectFolder.c_str(), resolved) ? std::string(resolved) : projectFolder;
  kind_ = kind;
  // The state on screen, as a save would write it, beside the samples it
  // names; the project's own save file is not touched.
  const std::string samples = folder_ + "/samples";
  // The order matters: an empty text stops before anything is written. RemoveSnapshot copes with a
  // folder filled only halfway.
  if (snapshotText.empty() ||
      !PersistencyService::GetInstance()->WriteText(snapshot_ + "/" + SAVE_NAME, snapshotText) ||
      symlink(samples.c_str(), (snapshot_ + "/samples").c_str()) != 0) {
    error = "could not take a snapshot of the song";
    RemoveSnapshot();
    return false;
  }
  // The part lies in the project folder like the final file, since rename cannot move a file to
  // another file system.
  part_ = folder_ + (kind == MIX ? "/.mixdown.wav.part" : "/.stems.part");
  // Clears what an earlier run may have left behind. kind_ must already be set, as it decides
  // between removing a file and a folder.
  RemovePart();

  std::vector<std::string> args = {renderer, "--progress", "-o", part_};
  if (kind == STEMS) args.push_back("--split");
  for (const char *key : RENDER_KEYS) {
    const char *value = Config::GetInstance()->GetValue(key);
    if (value) args.push_back(std::string(key) + "=" + value);
  }
  args.push_back("--");
  args.push_back(snapshot_);
  std::vector<char *> argv;
  // The pointers lead into the strings of args, so args must not change from here until the spawn.
  for (std::string &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  int fds[2];
  // Close-on-exec keeps the write end out of other children the program starts. One that held it
  // open would keep Watch from seeing the end of the output.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("no pipe: ") + std::strerror(errno);
    RemoveSnapshot();
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the error output is read; standard input and output go to /dev/null.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  // Nothing of the program's own (the audio device, the MIDI port, the
  // log) stays open in the renderer.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // Whatever the program blocks or ignores, the renderer must see the
  // TERM that cancels it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Without these flags the spawn ignores the mask and the default set above.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, renderer.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must go, or read in Watch would never report the end of the
  // file.
  close(fds[1]);
  // posix_spawn returns the error number itself, so the message uses spawned and not errno.
  if (spawned != 0) {
    close(fds[0]);
    error = std::string("could not start zintor-render: ") + std::strerror(spawned);
    RemoveSnapshot();
    return false;
  }
  Trace::Log("RENDER", "Rendering %s with %s", kind == MIX ? "the mix" : "the stems", renderer.c_str());
  {
    // Everything is reset before the thread starts, so Watch finds the right pid_ and none of its
    // news is overwritten. A Start that fails earlier leaves the previous state_ and result_
    // standing.
    std::lock_guard<std::mutex> guard(lock_);
    pid_ = pid;
    cancelled_ = false;
    ended_ = false;
    exitStatus_ = 0;
    lastLine_.clear();
    summaryLine_.clear();
    state_ = RUNNING;
    percent_ = 0;
    result_.clear();
  }
  // Watch takes over the read end and closes it.
  watcher_ = std::thread(&BackgroundRender::Watch, this, fds[0]);
  return true;
}

void BackgroundRender::Watch(int fd) {
  std::string pending;
  char buffer[512];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    bool news = false;
    // A read may end in the middle of a line, so the remainder stays in pending until its newline
    // arrives. "45%" sets the percentage to 45; other non-empty lines are kept as the last
    // message.
    while ((end = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      std::lock_guard<std::mutex> guard(lock_);
      if (!line.empty() && line.back() == '%' && line.find_first_not_of("0123456789%") == std::string::npos) {
        percent_ = std::atoi(line.c_str());
      } else if (!line.empty()) {
        lastLine_ = line;
        if (SummaryFrames(line) >= 0) summaryLine_ = line;
      }
      news = true;
    }
    // Called with the lock released, so that the callback may use the status queries, which take
    // the same lock.
    if (news && notify_) notify_();
  }
  close(fd);
  int status = 0;
  pid_t pid;
  {
    std::lock_guard<std::mutex> guard(lock_);
    pid = pid_;
  }
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    ended_ = true;
    // A death by signal becomes 128 plus its number, as in a shell. SIGINT, 2, gives 130, which
    // Poll treats as cancelled; SIGKILL, 9, gives 137, a failure unless Cancel was called.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
  if (notify_) notify_();
}

void BackgroundRender::Cancel() {
  std::lock_guard<std::mutex> guard(lock_);
  // Once ended_ is set the child has been waited for and its number may belong to another process,
  // so no signal is sent.
  if (state_ != RUNNING || pid_ <= 0 || ended_) return;
  cancelled_ = true;
  kill(pid_, SIGTERM);
}

void BackgroundRender::Stop() {
  Cancel();
  // After the join ended_ is set, so a single Poll is enough to finish and clean up.
  if (watcher_.joinable()) watcher_.join();
  Poll();
}

bool BackgroundRender::Poll() {
  bool ended, cancelled;
  int status;
  std::string line, summary;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (state_ != RUNNING) return false;
    ended = ended_;
    cancelled = cancelled_;
    status = exitStatus_;
    line = lastLine_;
    summary = summaryLine_;
  }
  if (!ended) return true;  // the percentage moved
  // The thread may still be inside its last notify_, and the join waits for that. So notify_ must
  // neither call Poll itself nor wait for the thread that does.
  if (watcher_.joinable()) watcher_.join();
  // A cancel wins even when the renderer managed to finish with status 0: its output is discarded.
  if (cancelled || status == EXIT_INTERRUPTED) {
    RemovePart();
    std::lock_guard<std::mutex> guard(lock_);
    state_ = CANCELLED;
    result_ = "Render cancelled";
  } else if (status != 0) {
    RemovePart();
    std::lock_guard<std::mutex> guard(lock_);
    state_ = FAILED;
    result_ = status == EXIT_EMPTY_SONG ? "the song is empty" : (line.empty() ? "zintor-render failed" : Reason(line));
    Trace::Error("Render failed (exit status %d): %s", status, line.c_str());
  } else {
    // Called without the lock, because Finish takes it and the mutex is not recursive.
    Finish(summary);
  }
  RemoveSnapshot();
  {
    std::lock_guard<std::mutex> guard(lock_);
    pid_ = -1;
  }
  return true;
}

void BackgroundRender::Finish(const std::string &summary) {
  // Complete: now it takes the final name (a rename, so that a reader
  // never sees half a file there).
  bool moved = true;
  std::string name;
  if (kind_ == MIX) {
    name = MIX_FILE;
    moved = rename(part_.c_str(), (folder_ + "/" + MIX_FILE).c_str()) == 0;
  } else {
    name = STEMS_FOLDER;
    const std::string stems = folder_ + "/" + STEMS_FOLDER;
    // A folder left from an earlier render is reused.
    if (mkdir(stems.c_str(), 0755) != 0 && errno != EEXIST) moved = false;
    for (int c = 0; c < CHANNELS && moved; c++)
      moved = rename((part_ + "/" + ChannelName(c)).c_str(), (stems + "/" + ChannelName(c)).c_str()) == 0;
  }
  // Taken before RemovePart, whose own system calls may change errno.
  const std::string why = std::strerror(errno);
  RemovePart();
  std::lock_guard<std::mutex> guard(lock_);
  if (!moved) {
    state_ = FAILED;
    result_ = "could not write " + name + ": " + why;
    return;
  }
  state_ = DONE;
  percent_ = 100;
  const long long frames = SummaryFrames(summary);
  char text[64];
  // With 1905076 frames the mix reads "mixdown.wav 43.20 s".
  if (frames >= 0)
    std::snprintf(text, sizeof text, "%s %.2f s", name.c_str(), frames / 44100.0);
  else
    std::snprintf(text, sizeof text, "%s written", name.c_str());
  result_ = text;
  Trace::Log("RENDER", "Wrote %s", text);
}

void BackgroundRender::RemovePart() {
  if (part_.empty()) return;
  if (kind_ == STEMS) {
    // Failures are ignored: after a successful Finish the files have already moved, and rmdir
    // removes the folder only if it is empty.
    for (int c = 0; c < CHANNELS; c++) unlink((part_ + "/" + ChannelName(c)).c_str());
    rmdir(part_.c_str());
  } else {
    unlink(part_.c_str());
  }
}

void BackgroundRender::RemoveSnapshot() {
  if (snapshot_.empty()) return;
  unlink((snapshot_ + "/" + SAVE_NAME).c_str());
  // Removes the link alone, not the project's samples behind it.
  unlink((snapshot_ + "/samples").c_str());
  unlink((snapshot_ + "/" + SAVE_NAME + ".new").c_str());
  rmdir(snapshot_.c_str());
  snapshot_.clear();
}

bool BackgroundRender::IsRunning() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Remains true after the child has exited, until Poll has dealt with the result.
  return state_ == RUNNING;
}

BackgroundRender::State BackgroundRender::GetState() const {
  std::lock_guard<std::mutex> guard(lock_);
  return state_;
}

BackgroundRender::Kind BackgroundRender::GetKind() const {
  std::lock_guard<std::mutex> guard(lock_);
  return kind_;
}

int BackgroundRender::GetPercent() const {
  std::lock_guard<std::mutex> guard(lock_);
  return percent_;
}

std::string BackgroundRender::GetResult() const {
  std::lock_guard<std::mutex> guard(lock_);
  return result_;
}
