#include "tools/OfflineRender.h"

#include "audio/AudioOut.h"
#include "audio/MixerService.h"
#include "audio/WavFileWriter.h"
#include "audio/player/PlayerMixer.h"
#include "engine/CommandList.h"
#include "engine/player/Player.h"
#include "engine/player/PlayerEvent.h"
#include "model/Groove.h"
#include "model/Project.h"
#include "model/Song.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "tools/WaveOverview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const double SAMPLE_RATE = 44100.0;

// Makes sure the file can be created before anything is rendered (the
// writer itself would only log); an existing file is not truncated here.
bool CanWrite(const std::string &path, std::string &error) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  close(fd);
  return true;
}

// -1 for anything but a regular file: a device such as /dev/null or a pipe
// takes what is written without keeping it, so there is nothing to check.
long long FileSize(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

}  // namespace

OfflineRender::OfflineRender()
    : project_(nullptr), mode_(ONE_PASS), loops_(1), passEnded_(false), stopSeen_(false), returned_(false),
      stopRow_(-1) {
  for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
    played_[c] = done_[c] = ranOut_[c] = false;
    startRow_[c] = 0;
    returns_[c] = 0;
  }
}

OfflineRender::~OfflineRender() {}

std::vector<std::string> OfflineRender::OutputFiles(const Request &request) {
  std::vector<std::string> files;
  if (request.output.empty()) return files;
  if (!request.split) {
    files.push_back(request.output);
    return files;
  }
  for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
    char name[32];
    std::snprintf(name, sizeof(name), "/channel%d%s", c, RenderEncoder::Extension(request.container));
    files.push_back(request.output + name);
  }
  return files;
}

bool OfflineRender::SongStartsAt(const Song &song, int row) {
  if (row < 0 || row >= SONG_ROW_COUNT) return false;
  for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
    unsigned char chain = song.data[row * SONG_CHANNEL_COUNT + c];
    if (chain == EMPTY_VALUE || chain >= CHAIN_COUNT) continue;
    if (song.chains.data[chain * STEPS_PER_CHAIN] != EMPTY_VALUE) return true;
  }
  return false;
}

void OfflineRender::Update(Observable &, void *data) {
  const PlayerEvent *event = static_cast<const PlayerEvent *>(data);
  if (!event) return;
  if (event->kind == PET_STOP && !stopSeen_) {
    stopSeen_ = true;
    // The row of the channel whose phrase step holds the STOP.
    ViewContext *context = project_->GetViewContext();
    const PhraseBank &phrases = project_->GetProject()->song->phrases;
    for (int c = 0; c < SONG_CHANNEL_COUNT && stopRow_ < 0; c++) {
      const int phrase = context->playPhrase[c];
      const int step = context->phrasePlayRow[c];
      if (phrase >= PHRASE_COUNT || step < 0 || step >= STEPS_PER_PHRASE) continue;
      const int at = phrase * STEPS_PER_PHRASE + step;
      if (phrases.cmd1[at] == CMD_STOP || phrases.cmd2[at] == CMD_STOP) stopRow_ = context->songPlayRow[c];
    }
    for (int c = 0; c < SONG_CHANNEL_COUNT && stopRow_ < 0; c++)
      if (played_[c] && !done_[c]) stopRow_ = context->songPlayRow[c];
    for (int c = 0; c < SONG_CHANNEL_COUNT && stopRow_ < 0; c++) stopRow_ = context->songPlayRow[c];
  }
  if (event->kind != PET_UPDATE) return;
  if (mode_ == ONE_PASS && !passEnded_) CheckPass(event->tickCount);
}

void OfflineRender::CheckPass(unsigned int tickCount) {
  ViewContext *context = project_->GetViewContext();
  PlayerMixer *mixer = PlayerMixer::GetInstance();
  Groove *groove = Groove::GetInstance();
  bool all = true;
  for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
    if (!played_[c] || done_[c]) continue;
    if (!mixer->IsChannelActive(c)) {
      done_[c] = true;
      ranOut_[c] = true;
      continue;
    }
    // Positions move on the first tick of a step, never on the first tick
    // after the start. Landing on the start position then means the song
    // row has looped back to it, even when nothing else changed (a song of
    // one step on one row).
    bool stepped = tickCount > 1 && groove->IsStepTick(c);
    bool atStart =
        context->songPlayRow[c] == startRow_[c] && context->chainPlayRow[c] == 0 && context->phrasePlayRow[c] == 0;
    if (stepped && atStart) returned_ = true;
    if (stepped && atStart && ++returns_[c] >= loops_)
      done_[c] = true;
    else
      all = false;
  }
  if (!all) return;
  // This tick belongs to the next pass: close the files before the buffer
  // is rendered, as a "STOP" in this tick would.
  passEnded_ = true;
  mixer->OnPlayerStop();
}

bool OfflineRender::Run(ProjectSession &project, const Request &request, Result &result, Progress *progress,
                        int interval) {
  result = Result();
  result.files = OutputFiles(request);
  if (!project.IsOpen()) {
    result.error = "no project is open";
    return false;
  }
  for (const std::string &file : result.files)
    if (!CanWrite(file, result.error)) return false;

  project_ = &project;
  mode_ = request.mode;
  loops_ = request.loops < 1 ? 1 : request.loops;
  passEnded_ = false;
  meter_.Reset();

  MixerService *service = MixerService::GetInstance();
  service->SetRenderMode(request.split ? MSM_FILESPLIT : MSM_FILE);
  service->SetOfflineThread(false);

  Player *player = Player::GetInstance();
  if (!player->Init(project.GetProject(), project.GetViewContext())) {
    player->Close();
    result.error = "the silent output could not be opened";
    return false;
  }

  // The nodes only say when the files are open (from the player's start to
  // its stop or the pass's end); the meters feed the files themselves.
  AudioOut *out = service->GetAudioOut();
  for (int c = 0; c < SONG_CHANNEL_COUNT; c++) service->GetBus(c)->SetFileRenderer("");
  out->SetFileRenderer("");
  const int64_t gain = OutputMeter::GainFromDecibels(request.gainDb);
  const int64_t fadeFrames = static_cast<int64_t>(request.fadeSeconds * SAMPLE_RATE + 0.5);
  for (size_t f = 0; f < result.files.size(); f++) {
    RenderEncoder *encoder = RenderEncoder::Create(request.container, request.sample, result.files[f], result.error);
    if (!encoder) {
      for (size_t g = 0; g < f; g++) sinks_[g].Finish(result.error);
      player->Close();
      return false;
    }
    sinks_[f].Start(encoder, fadeFrames);
  }
  MixBus *master = service->GetMasterBus();
  out->Remove(master);
  out->Insert(&meter_);
  meter_.Attach(master, request.split ? static_cast<AudioMixer *>(service->GetBus(0)) : out);
  meter_.SetOverview(request.split ? nullptr : request.overviews);
  meter_.SetSink(request.split || result.files.empty() ? nullptr : &sinks_[0]);
  meter_.SetGain(request.split ? int64_t(1) << 24 : gain);
  // Each channel file is what its bus renders: a meter in the bus's place
  // in the master bus sees exactly those values.
  if (request.split) {
    master->Empty();
    for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
      busMeters_[c].Reset();
      busMeters_[c].Attach(service->GetBus(c), service->GetBus(c));
      busMeters_[c].SetOverview(request.overviews ? &request.overviews[c] : nullptr);
      busMeters_[c].SetSink(result.files.empty() ? nullptr : &sinks_[c]);
      busMeters_[c].SetGain(gain);
      master->Insert(&busMeters_[c]);
    }
    for (int b = SONG_CHANNEL_COUNT; b < MIXER_BUS_COUNT; b++) master->Insert(service->GetBus(b));
  }

  for (int c = 0; c < SONG_CHANNEL_COUNT; c++) player->SetChannelMute(c, (request.mutedChannels >> c) & 1);
  // The start takes the song cursor's row; the top of the screen stays in
  // the song view's range.
  const int startRow = request.startRow < 0 ? 0 : request.startRow % SONG_ROW_COUNT;
  ViewContext *context = project.GetViewContext();
  context->songTop = startRow > SONG_ROW_COUNT - 24 ? SONG_ROW_COUNT - 24 : startRow;
  context->songRow = startRow - context->songTop;

  stopSeen_ = false;
  stopRow_ = -1;
  returned_ = false;
  for (int c = 0; c < SONG_CHANNEL_COUNT; c++) played_[c] = done_[c] = ranOut_[c] = false;
  player->AddObserver(this);
  player->OnSongStartButton(0, SONG_CHANNEL_COUNT - 1, false, false);

  PlayerMixer *mixer = PlayerMixer::GetInstance();
  for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
    played_[c] = mixer->IsChannelActive(c);
    done_[c] = ranOut_[c] = false;
    returns_[c] = 0;
    startRow_[c] = context->songPlayRow[c];
  }

  const double capFrames = request.capSeconds * loops_ * SAMPLE_RATE;
  const double secondFrames = request.seconds * SAMPLE_RATE;
  result.end = END_FAILED;
  if (player->IsRunning()) {
    for (;;) {
      if (!service->RenderOfflineBuffer()) {
        result.error = "the output stopped rendering";
        break;
      }
      if (!player->IsRunning()) {
        result.end = END_STOP;
        break;
      }
      if (request.interrupt && request.interrupt->load(std::memory_order_relaxed)) {
        result.end = END_INTERRUPTED;
        break;
      }
      if (passEnded_) {
        result.end = END_PASS;
        break;
      }
      if (request.mode == TICKS && meter_.Buffers() >= request.ticks) {
        result.end = END_LIMIT;
        break;
      }
      if (request.mode == SECONDS && meter_.Frames() >= secondFrames) {
        result.end = END_LIMIT;
        break;
      }
      if (request.mode == ONE_PASS && meter_.Frames() >= capFrames) {
        result.end = END_CAP;
        break;
      }
      if (progress && interval > 0 && meter_.Buffers() % interval == 0) {
        int row = -1;
        for (int c = 0; c < SONG_CHANNEL_COUNT && row < 0; c++)
          if (mixer->IsChannelActive(c)) row = context->songPlayRow[c];
        int pass = loops_;
        for (int c = 0; c < SONG_CHANNEL_COUNT; c++)
          if (played_[c] && !done_[c] && returns_[c] < pass) pass = returns_[c];
        progress->OnProgress(meter_.Frames(), meter_.Buffers(), row, pass < loops_ ? pass : loops_ - 1);
      }
    }
  } else if (stopSeen_) {
    // A "STOP" on the song's very first step: the player started and
    // stopped inside its start, so the files were opened and closed empty.
    result.end = END_STOP;
  } else {
    result.error = "the player did not start";
  }

  player->RemoveObserver(this);
  if (player->IsRunning()) player->Stop();  // finalises the files
  service->OnPlayerStop();
  out->Remove(&meter_);
  out->Insert(master);
  if (request.split) {
    master->Empty();
    for (int c = 0; c < MIXER_BUS_COUNT; c++) master->Insert(service->GetBus(c));
  }
  player->Close();
  bool encoded = true;
  for (size_t f = 0; f < result.files.size(); f++) {
    std::string why;
    if (!sinks_[f].Finish(why) && encoded) {
      encoded = false;
      result.error = why;
      result.failedFile = result.files[f];
    }
  }
  meter_.SetSink(nullptr);
  for (int c = 0; c < SONG_CHANNEL_COUNT; c++) busMeters_[c].SetSink(nullptr);

  result.frames = meter_.Frames();
  result.ticks = meter_.Buffers();
  result.peak = meter_.Peak();
  result.clipped = meter_.Clipped();
  for (int c = 0; c < SONG_CHANNEL_COUNT && request.split; c++) {
    result.channelPeak[c] = busMeters_[c].Peak();
    result.channelClipped[c] = busMeters_[c].Clipped();
  }
  result.stopRow = result.end == END_STOP ? stopRow_ : -1;
  result.returned = returned_;
  // The pass the slowest channel still playing was in.
  int passes = loops_;
  for (int c = 0; c < SONG_CHANNEL_COUNT; c++)
    if (played_[c] && !ranOut_[c] && returns_[c] < passes) passes = returns_[c];
  result.passes = result.end == END_PASS ? loops_ : (passes < loops_ ? passes : loops_);
  project_ = nullptr;
  if (result.end == END_FAILED) return false;
  if (!encoded) {
    result.end = END_FAILED;
    return false;
  }

  // Every file is finalised: its size must match what was rendered. The
  // first file that falls short is the one that failed.
  const long long frameBytes = WavFileWriter::FrameBytes(RenderEncoder::WavFormat(request.sample));
  const long long headerBytes = WavFileWriter::HeaderBytes(RenderEncoder::WavFormat(request.sample));
  for (const std::string &file : result.files) {
    if (request.stream || request.container != RenderEncoder::WAV) break;
    const long long size = FileSize(file);
    if (size >= 0 && size != headerBytes + frameBytes * result.frames) {
      result.error = "could not write " + file;
      result.failedFile = file;
      result.end = END_FAILED;
      return false;
    }
  }
  return true;
}
