#include "model/SampleInstrument.h"

#include "audio/Audio.h"
#include "engine/CommandList.h"
#include "engine/RenderKernel.h"
#include "engine/SampleEngineState.h"
#include "engine/SyncMaster.h"
#include "foundation/SafeArith.h"
#include "foundation/Variable.h"
#include "foundation/WatchedVariable.h"
#include "model/SampleVariable.h"
#include "samples/SamplePool.h"
#include "samples/SoundSource.h"

#include <cmath>
#include <cstring>

namespace {

const char *const interpolNames[] = {"linear", "none"};
const char *const filterModeNames[] = {"original", "bassy", "scream"};
const char *const loopModeNames[] = {"none", "loop", "oscillator", "looper sync"};

// Frames between two parameter updates inside a Render call.
const int UPDATE_PERIOD = 101;

// The highest speed a note may take: 32768 source frames per output frame.
// Only a broken file or a pile of extreme glides gets near it; it keeps the
// position arithmetic far from overflowing.
const int32_t MAX_SPEED = 1 << 30;

struct PanTable {
  fixed values[SampleInstrument::PAN_TABLE_SIZE];
  PanTable() {
    for (int i = 0; i < SampleInstrument::PAN_TABLE_SIZE; ++i)
      values[i] = static_cast<fixed>(std::floor(32768.0 * std::sqrt(i / 254.0)));
  }
};
const PanTable panTable;

// What an instrument without note states shows (built before any thread
// starts, so that the audio thread reads it without a first-use guard).
const RenderState freshState;

int32_t ClampSpeed(int64_t s) {
  if (s < 0) return 0;
  if (s > MAX_SPEED) return MAX_SPEED;
  return static_cast<int32_t>(s);
}

int PanIndex(int pan) {
  int i = pan >> 15;
  if (i < 0) return 0;
  if (i > 254) return 254;
  return i;
}

float OutputRate() {
  // The installed Audio object's rate; 44100 (the handheld's) before one
  // is installed, as the sync master assumes too.
  Audio *audio = Audio::GetInstance();
  const int rate = audio ? audio->GetSampleRate() : 44100;
  return static_cast<float>(rate > 0 ? rate : 44100);
}

float SamplesPerTableTick() { return SyncMaster::GetInstance()->GetSamplesPerTableTick(); }

// A 0..255 parameter as fixed 0..1: int(v / 255 * 32768) in float.
fixed UnitFromByte(int v) { return TruncToInt(static_cast<float>(v) / 255.0f * 32768.0f); }

}  // namespace

SampleInstrument::SampleInstrument() : source_(nullptr), running_(false), sampleChanged_(false) {
  sample_ = Keep(new SampleVariable("sample", FourCC("SMPL")));
  volume_ = Keep(new Variable("volume", FourCC("VOLM"), 128));
  interpol_ = Keep(new Variable("interpol", FourCC("INTP"), interpolNames, 2, 0));
  crush_ = Keep(new Variable("crush", FourCC("CRSH"), 16));
  crushDrive_ = Keep(new Variable("crushdrive", FourCC("CRSV"), 255));
  downsample_ = Keep(new Variable("downsample", FourCC("DSPL"), 0));
  rootNote_ = Keep(new Variable("root note", FourCC("ROOT"), 60));
  fineTune_ = Keep(new Variable("fine tune", FourCC("FNTN"), 127));
  pan_ = Keep(new Variable("pan", FourCC("PAN_"), 127));
  filterCut_ = Keep(new Variable("filter cut", FourCC("FCUT"), 255));
  filterRes_ = Keep(new Variable("filter res", FourCC("FRES"), 0));
  filterType_ = Keep(new Variable("filter type", FourCC("FMIX"), 0));
  filterMode_ = Keep(new Variable("filter mode", FourCC("FIMO"), filterModeNames, 3, 0));
  start_ = Keep(new WatchedVariable("start", FourCC("STRT"), 0));
  loopMode_ = Keep(new Variable("loopmode", FourCC("LMOD"), loopModeNames, 4, 0));
  loopStart_ = Keep(new WatchedVariable("loopstart", FourCC("LSTA"), 0));
  end_ = Keep(new WatchedVariable("end", FourCC("END_"), 0));
  table_ = Keep(new Variable("table", FourCC("TABL"), -1));
  tableAutomation_ = Keep(new Variable("table automation", FourCC("TBLA"), false));
  feedbackTune_ = Keep(new Variable("feedback tune", FourCC("FBTU"), 176));
  feedbackMix_ = Keep(new Variable("feedback mix", FourCC("FBMX"), 0));

  sample_->AddObserver(*this);
  start_->AddObserver(*this);
  loopStart_->AddObserver(*this);
  end_->AddObserver(*this);

  loopMode_->SetInt(LOOP_NONE, true);
  tableState_.Clear();
}

SampleInstrument::~SampleInstrument() {
  sample_->RemoveObserver(*this);
  start_->RemoveObserver(*this);
  loopStart_->RemoveObserver(*this);
  end_->RemoveObserver(*this);
}

// --- Sample selection ---

void SampleInstrument::FetchSource() {
  int index = sample_->GetInt();
  source_ = index >= 0 && states_ ? SamplePool::GetInstance()->GetSource(index) : nullptr;
}

void SampleInstrument::MakeStates() {
  if (!states_) states_.reset(new RenderState[SONG_CHANNEL_COUNT]);
}

void SampleInstrument::ChangeSample() {
  FetchSource();
  SetSource(source_);
}

void SampleInstrument::EndNotesNotOn(const SoundSource *source) {
  if (!states_) return;
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    RenderState &rs = states_[c];
    if (rs.sampleData && rs.source != source) {
      rs.sampleData = nullptr;
      rs.finished = 1;
    }
  }
}

void SampleInstrument::SetSource(SoundSource *source) {
  // Stop clears the running flag for the whole instrument, so the sample
  // can change while the instrument still sounds on another channel.
  EndNotesNotOn(source);
  source_ = source;
  int length = 0;
  if (source_ && !source_->IsMulti()) length = source_->GetSize(-1);
  if (length < 0) length = 0;
  end_->SetInt(length, true);
  loopStart_->SetInt(0, true);
  start_->SetInt(0, true);
  sampleChanged_ = false;
}

void SampleInstrument::AssignSource(SoundSource *source) {
  if (source) MakeStates();
  SetSource(source);
  SetChanged();
  NotifyObservers();
}

void SampleInstrument::Update(Observable &o, void *data) {
  (void)data;
  if (&o != static_cast<Observable *>(sample_)) return;
  // Made here, on the main thread, for a change held back until the next
  // Start too.
  if (sample_->GetInt() >= 0) MakeStates();
  if (running_) {
    sampleChanged_ = true;
    return;
  }
  ChangeSample();
  SetChanged();
  NotifyObservers();
}

bool SampleInstrument::Init() {
  // Only the source: a sample change here would overwrite the loaded
  // "start", "loopstart" and "end".
  if (sample_->GetInt() >= 0) MakeStates();
  FetchSource();
  tableState_.Clear();
  return true;
}

void SampleInstrument::OnStart() { tableState_.Clear(); }

bool SampleInstrument::IsInitialized() { return source_ != nullptr; }

bool SampleInstrument::IsEmpty() { return sample_->GetInt() < 0; }

InstrumentType SampleInstrument::GetType() { return IT_SAMPLE; }

const char *SampleInstrument::GetName() {
  int index = sample_->GetInt();
  SamplePool *pool = SamplePool::GetInstance();
  if (index >= 0 && index < pool->GetNameListSize() && pool->GetNames()[index]) return pool->GetNames()[index];
  return "";
}

void SampleInstrument::Purge() {
  I_Iterator<Variable> *it = GetIterator();
  for (it->Begin(); !it->IsDone(); it->Next()) it->CurrentItem()->Reset();
  delete it;
  // "sample" is back to none, so the source goes too: the samples no
  // instrument uses are deleted from the pool right after a purge, and a
  // later note must not reach into a deleted one.
  EndNotesNotOn(nullptr);
  source_ = nullptr;
  sampleChanged_ = false;
}

int SampleInstrument::GetTable() { return table_->GetInt(); }

bool SampleInstrument::GetTableAutomation() { return tableAutomation_->GetBool(); }

void SampleInstrument::GetTableState(TableSaveState &state) { state = tableState_; }

void SampleInstrument::SetTableState(const TableSaveState &state) { tableState_ = state; }

const fixed *SampleInstrument::GetPanTable() { return panTable.values; }

const RenderState &SampleInstrument::GetRenderState(int channel) const {
  return states_ ? states_[channel] : freshState;
}

// --- Notes ---

void SampleInstrument::PrepareRetriggered(RenderState &rs) {
  rs.retriggerOn = 0;
  rs.retriggerPeriod = 0;
  rs.retriggerCounter = 0;
  rs.retriggerJump = 0;
  rs.baseCut = rs.cut = UnitFromByte(filterCut_->GetInt());
  rs.baseRes = rs.res = UnitFromByte(filterRes_->GetInt());
  rs.crushBits = static_cast<unsigned char>(crush_->GetInt());
  rs.drive = static_cast<unsigned char>(crushDrive_->GetInt());
  rs.downsample = static_cast<unsigned char>(downsample_->GetInt());
  rs.DeactivateAll();
  rs.prepared = true;
}

bool SampleInstrument::Start(int channel, unsigned char note, bool retrigger) {
  if (channel < 0 || channel >= SONG_CHANNEL_COUNT) return false;
  if (sampleChanged_) ChangeSample();
  running_ = true;
  if (!source_) return false;

  RenderState &rs = states_[channel];
  const int n = note;
  rs.note = note;
  const short *data = source_->GetSampleBuffer(n);
  const int channels = data ? source_->GetChannelCount(n) : 0;
  const int size = data ? source_->GetSize(n) : 0;
  if (!data || (channels != 1 && channels != 2) || size <= 0) {
    // Nothing to play; the state must not go on reading what it had.
    rs.sampleData = nullptr;
    rs.finished = 1;
    return false;
  }
  // A channel's first note without an instrument number sounds as if it
  // had named its instrument: its filter, crush and retrigger values would
  // otherwise be whatever the state was built with.
  if (!rs.prepared) retrigger = true;

  rs.sampleData = data;
  rs.source = source_;
  rs.channelCount = channels;
  rs.sampleSize = size;

  rs.baseVolume = rs.volume = static_cast<int>(static_cast<uint32_t>(volume_->GetInt()) << 15);
  rs.basePan = rs.pan = static_cast<int>(static_cast<uint32_t>(pan_->GetInt()) << 15);

  if (!source_->IsMulti()) {
    rs.loopStart = loopStart_->GetInt();
    rs.loopEnd = end_->GetInt();
  } else if (source_->GetLoopStart(n) < 1) {
    rs.loopStart = 0;
    rs.loopEnd = source_->GetSize(n);
    loopMode_->SetInt(LOOP_NONE, true);
  } else {
    rs.loopStart = source_->GetLoopStart(n);
    rs.loopEnd = source_->GetLoopEnd(n);
    loopMode_->SetInt(LOOP_LOOP, true);
  }

  rs.reverse = 0;
  const float r = OutputRate();
  switch (loopMode_->GetInt()) {
    case LOOP_OSCILLATOR: {
      int64_t len = static_cast<int64_t>(rs.loopEnd) - rs.loopStart;
      if (len < 0) {
        rs.reverse = 1;
        len = -len;
      }
      // The loop is one cycle of a tone at 261.6256 Hz.
      const float l = len == 0 ? 1.0f : static_cast<float>(len);
      rs.baseSpeed = ClampSpeed(TruncToInt(l * 261.6256f / r * 32768.0f));
      rs.startFrame = rs.loopStart;
      if (retrigger) rs.position = static_cast<float>(rs.loopStart);
      break;
    }
    case LOOP_LOOPER_SYNC: {
      int64_t len = static_cast<int64_t>(rs.loopEnd) - rs.loopStart;
      if (len < 0) {
        rs.reverse = 1;
        len = -len;
      }
      // The loop lasts 96 table ticks. A tick shorter than a frame gives
      // no length to divide by: the note then stands still.
      const int tickFrames = TruncToInt(SamplesPerTableTick());
      const float ticks = static_cast<float>(static_cast<int64_t>(tickFrames) * 96);
      rs.baseSpeed = ticks > 0.0f ? ClampSpeed(TruncToInt(static_cast<float>(len) / ticks * 32768.0f)) : 0;
      rs.startFrame = rs.loopStart;
      if (retrigger) rs.position = static_cast<float>(rs.loopStart);
      break;
    }
    default: {
      const int start = start_->GetInt();
      rs.startFrame = start;
      rs.position = static_cast<float>(start);
      rs.baseSpeed = ClampSpeed(TruncToInt(static_cast<float>(source_->GetSampleRate(n)) / r * 32768.0f));
      rs.reverse = static_cast<float>(rs.loopEnd) < rs.position;
      break;
    }
  }

  // Pitch. A plain WAV answers root 60, so the note equal to "root note"
  // plays at the file's own rate with "fine tune" 127.
  const float fine = static_cast<float>(static_cast<int64_t>(fineTune_->GetInt()) - 127) / 128.0f;
  int64_t semis = static_cast<int64_t>(n) - (static_cast<int64_t>(rootNote_->GetInt()) + source_->GetRootNote(n) - 60);
  // Down by octaves until it is 127 or below (in one step, whatever a file
  // put in "root note").
  if (semis > 127) semis -= 12 * ((semis - 127 + 11) / 12);
  const float exponent = (static_cast<float>(semis) + fine) / 12.0f;
  const float ratio = static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
  const fixed k = TruncToInt(ratio * 32768.0f);
  rs.speed = rs.baseSpeed = ClampSpeed((static_cast<int64_t>(rs.baseSpeed) * k + 16384) >> 15);

  rs.finished = 0;
  // Start does not clear the ring: the part not yet written is cleared the
  // moment feedback is first switched on, which is the only time it could
  // be read before being overwritten.
  SampleEngineState::Get().StartRing(channel, &rs);
  rs.fbWritePos = 0;
  rs.fbMode = 0;
  rs.baseFbTune = rs.fbTune = UnitFromByte(feedbackTune_->GetInt());
  rs.baseFbMix = rs.fbMix = UnitFromByte(feedbackMix_->GetInt());

  if (retrigger) PrepareRetriggered(rs);
  return true;
}

void SampleInstrument::Stop(int channel) {
  (void)channel;
  running_ = false;
}

// --- Rendering ---

void SampleInstrument::SetupFeedback(RenderState &rs, int channel, int loopMode) {
  if (rs.fbMix == 0) return;
  const int t = static_cast<int>((static_cast<int64_t>(rs.fbTune) * 255) >> 15);
  int offset;
  int mode = 1;
  if (loopMode == LOOP_OSCILLATOR && t >= 128) {
    offset = t + 3244;
    mode = 2;
  } else if (t < 128) {
    offset = 3499 - t;
  } else {
    offset = 3499 - 10 * t;
  }
  if (rs.fbMode == 0) SampleEngineState::Get().ValidateRing(channel);
  rs.fbMode = mode;
  int64_t read = (static_cast<int64_t>(rs.fbWritePos) + offset) % RenderKernel::RING_FRAMES;
  if (read < 0) read += RenderKernel::RING_FRAMES;
  rs.fbReadPos = static_cast<int>(read);
}

RenderParams SampleInstrument::ApplyUpdaters(RenderState &rs, bool tableTick) {
  for (int i = 0; i < rs.activeCount; ++i) rs.activeUpdaters[i]->Trigger(tableTick);
  RenderParams rp;
  for (int i = 0; i < rs.activeCount; ++i) rs.activeUpdaters[i]->Apply(rp);
  rs.volume = WrapAdd(rs.baseVolume, rp.volumeDelta);
  rs.pan = WrapAdd(rs.basePan, rp.panDelta);
  rs.speed = ClampSpeed((static_cast<int64_t>(rs.baseSpeed) * rp.speedFactor + 16384) >> 15);
  return rp;
}

namespace {

// Filter on/off and its loop variant for the state's present cutoff and
// resonance.
int FilterKindFor(const RenderState &rs, int mode) {
  if (rs.cut < FIXED_ONE || rs.res > 0)
    return mode == SampleInstrument::FILTER_SCREAM ? RenderKernel::FILTER_SCREAM : RenderKernel::FILTER_PLAIN;
  return RenderKernel::FILTER_OFF;
}

// Frames that can be rendered before the end test fires, from a position
// at which it has not fired. -1 when it never fires at this increment.
int64_t FramesToEnd(int64_t pos, int32_t inc, int64_t end, bool reverse) {
  if (!reverse) {
    if (inc <= 0) return -1;
    return (end - pos + inc - 1) / inc;
  }
  if (inc >= 0) return -1;
  return (pos - end) / -static_cast<int64_t>(inc) + 1;
}

}  // namespace

bool SampleInstrument::Render(int channel, fixed *buffer, int size, bool tableTick) {
  return RenderVoice(channel, buffer, size, tableTick, FIXED_ONE, false);
}

bool SampleInstrument::RenderMix(int channel, fixed *buffer, int size, bool tableTick, fixed gain, bool add,
                                 fixed *scratch) {
  (void)scratch;
  return RenderVoice(channel, buffer, size, tableTick, gain, add);
}

bool SampleInstrument::RenderVoice(int channel, fixed *buffer, int size, bool tableTick, fixed gain, bool add) {
  if (channel < 0 || channel >= SONG_CHANNEL_COUNT) return false;
  SampleEngineState &engine = SampleEngineState::Get();
  // Without states the instrument never played: its note is a fresh
  // state's.
  engine.SetPreviousNote(channel, GetRenderState(channel).note);
  if (!source_) return false;
  RenderState &rs = states_[channel];
  if (rs.finished || !rs.sampleData) return false;
  if (size < 0) size = 0;

  // The buffer is cleared where the loop below does not store: every frame
  // up to the end of the note is stored, the rest stays zero (or, when
  // adding, gets nothing).
  const int filterType = filterType_->GetInt();
  const int filterMode = filterMode_->GetInt();
  const bool bassy = filterMode == FILTER_BASSY;
  ChannelFilter &filter = engine.Filter(channel);
  filter.Setup(rs.cut, rs.res, filterType, bassy);

  // Another instrument's note started on this channel since this state's
  // own: that start cleared the ring, apart from what its note wrote.
  engine.ClaimRing(channel, &rs);

  if (tableTick) {
    if (rs.activeCount > 0) ApplyUpdaters(rs, true);
    if (rs.retriggerOn) {
      if (rs.retriggerCounter == 0) {
        const float ticks = static_cast<float>(
            TruncToInt(static_cast<float>(rs.retriggerJump - rs.retriggerPeriod) * SamplesPerTableTick()));
        rs.position += ticks * (static_cast<float>(rs.speed) / 32768.0f);
        if (rs.position < 0.0f) rs.position = 0.0f;
        rs.retriggerCounter = rs.retriggerPeriod;
      }
      rs.retriggerCounter -= 1;
    }
  }

  // Values fixed for the call.
  const int loopMode = loopMode_->GetInt();
  RenderKernel k;
  k.data = rs.sampleData;
  k.channels = rs.channelCount;
  k.lastFrame = rs.sampleSize - 1;
  k.linear = interpol_->GetInt() != INTERPOL_NONE;
  k.filter = &filter;
  k.filterKind = FilterKindFor(rs, filterMode);
  k.ring = engine.Ring(channel);
  k.out = buffer;
  k.mixGain = gain;
  k.mixAdd = add;

  const unsigned bits = rs.crushBits;
  k.crushMask = (bits == 16 || bits > 31) ? -1 : static_cast<int32_t>(~0u << (31 - bits));
  k.drive = TruncToInt(static_cast<float>(rs.drive) / 255.0f * 32768.0f);
  const unsigned ds = rs.downsample > 31 ? 31 : rs.downsample;
  k.downsampleMask = static_cast<int64_t>(~0ull << ds);
  k.downsampleKind = ds == 0 ? RenderKernel::DS_NONE
                             : (engine.IsDownsamplingLegacy() ? RenderKernel::DS_LEGACY : RenderKernel::DS_NORMAL);
  k.startFrame = rs.startFrame;
  k.gain = fp_mul(rs.volume, 128);
  const int panIndex = PanIndex(rs.pan);
  k.panA = panTable.values[panIndex];
  k.panB = panTable.values[254 - panIndex];

  // The play position: frame and fraction as one number, the fraction
  // kept in 0..0x7FFF.
  const int32_t f0 = TruncToInt(rs.position);
  const int32_t frac0 = TruncToInt((rs.position - static_cast<float>(f0)) * 32768.0f);
  k.pos = static_cast<int64_t>(f0) * 32768 + frac0;
  bool reverse = rs.reverse != 0;
  k.inc = reverse ? -rs.speed : rs.speed;
  // Kept for the whole call, even if the direction changes inside it.
  const int64_t endFrame = reverse ? static_cast<int64_t>(rs.loopEnd) : static_cast<int64_t>(rs.loopEnd) - 1;
  const int64_t endPos = endFrame * 32768;
  const int64_t loopStart = rs.loopStart;

  SetupFeedback(rs, channel, loopMode);
  k.writePos = rs.fbWritePos;
  k.readPos = rs.fbReadPos;
  k.feedback = rs.fbMode != 0;
  k.subtract = rs.fbMode == 2;
  k.amount = static_cast<fixed>(4u * static_cast<uint32_t>(rs.fbMix));

  const bool updating = rs.activeCount > 0;
  int nextUpdate = 0;
  int i = 0;
  while (i < size) {
    bool atEnd = reverse ? k.pos < endPos : k.pos >= endPos;
    bool stuck = false;
    if (atEnd) {
      if (loopMode == LOOP_NONE) {
        rs.finished = 1;
        break;
      }
      // Every pass restarts at the loop start; the fraction runs on.
      k.pos = loopStart * 32768 + (k.pos & 0x7FFF);
      reverse = endFrame < loopStart;
      k.inc = reverse ? -rs.speed : rs.speed;
      // A loop that ends where it starts hits its end again on the next
      // frame: render this one frame and test again.
      stuck = reverse ? k.pos < endPos : k.pos >= endPos;
    }
    if (updating && i == nextUpdate) {
      const RenderParams rp = ApplyUpdaters(rs, false);
      rs.fbMix = WrapAdd(rs.baseFbMix, rp.fbMixDelta);
      rs.fbTune = WrapAdd(rs.baseFbTune, rp.fbTuneDelta);
      rs.res = WrapAdd(rs.baseRes, rp.resDelta);
      rs.cut = WrapAdd(rs.baseCut, rp.cutDelta);
      filter.Setup(rs.cut, rs.res, filterType, bassy);
      k.filterKind = FilterKindFor(rs, filterMode);
      rs.fbWritePos = k.writePos;
      rs.fbReadPos = k.readPos;
      SetupFeedback(rs, channel, loopMode);
      k.readPos = rs.fbReadPos;
      k.feedback = rs.fbMode != 0;
      k.subtract = rs.fbMode == 2;
      k.amount = static_cast<fixed>(4u * static_cast<uint32_t>(rs.fbMix));
      k.gain = fp_mul(rs.volume, 128);
      k.inc = reverse ? -rs.speed : rs.speed;
      nextUpdate += UPDATE_PERIOD;
    }
    int n = 1;
    if (!stuck) {
      int64_t limit = size - i;
      if (updating && nextUpdate - i < limit) limit = nextUpdate - i;
      const int64_t toEnd = FramesToEnd(k.pos, k.inc, endPos, reverse);
      if (toEnd >= 0 && toEnd < limit) limit = toEnd;
      n = static_cast<int>(limit);
    }
    k.Run(n);
    engine.AddRingFrames(channel, n);
    i += n;
  }

  if (i < size && !add) std::memset(buffer + 2 * i, 0, sizeof(fixed) * 2 * static_cast<size_t>(size - i));

  rs.reverse = reverse ? 1 : 0;
  const int64_t f = k.pos >> 15;
  rs.position = static_cast<float>(f) + static_cast<float>(k.pos & 0x7FFF) / 32768.0f;
  rs.fbWritePos = k.writePos;
  rs.fbReadPos = k.readPos;
  return true;
}

// --- Commands ---

void SampleInstrument::ProcessCommand(int channel, uint32_t cmd, unsigned short param) {
  if (!source_ || channel < 0 || channel >= SONG_CHANNEL_COUNT) return;
  RenderState &rs = states_[channel];
  const int hi = param >> 8;
  const int lo = param & 0xFF;

  if (cmd == CMD_CRSH) {
    if (hi != 0) rs.drive = static_cast<unsigned char>(hi);
    if ((lo & 0xF) != 0) rs.crushBits = static_cast<unsigned char>(lo & 0xF);
  } else if (cmd == CMD_LPOF) {
    // The tests bound only one of the two points; the other may come from
    // a file or a bank near the end of the range, and stops there.
    if (param <= 0x8000) {
      if (static_cast<int64_t>(rs.loopEnd) + param < source_->GetSize(rs.note)) {
        rs.loopStart = SatAdd(rs.loopStart, param);
        rs.loopEnd = SatAdd(rs.loopEnd, param);
      }
    } else {
      const int m = 0x10000 - param;
      if (rs.loopStart > m) {
        rs.loopStart = SatAdd(rs.loopStart, -m);
        rs.loopEnd = SatAdd(rs.loopEnd, -m);
      }
    }
  } else if (cmd == CMD_PLOF) {
    const int length = source_->GetSize(rs.note);
    // An empty sample has nowhere to wrap to.
    if (length <= 0) return;
    const float size = static_cast<float>(length);
    const float unit = size / 256.0f;
    const int signedLo = static_cast<signed char>(lo);
    if (hi != 0) rs.position = unit * static_cast<float>(hi);
    rs.position += unit * static_cast<float>(signedLo);
    if (rs.position >= size)
      rs.position -= size;
    else if (rs.position < 0.0f)
      rs.position += size;
    // A position that started far outside the sample needs more than one
    // turn; fmod does them all at once.
    if (rs.position >= size || rs.position < 0.0f) {
      rs.position = std::fmod(rs.position, size);
      if (rs.position < 0.0f) rs.position += size;
      if (rs.position >= size || rs.position < 0.0f) rs.position = 0.0f;
    }
  } else if (cmd == CMD_RTRG) {
    if (lo == 0) {
      rs.retriggerOn = 0;
    } else {
      rs.retriggerOn = 1;
      rs.retriggerPeriod = rs.retriggerCounter = lo;
      rs.retriggerJump = hi;
    }
  } else if (cmd == CMD_FLTR) {
    rs.baseCut = rs.cut = UnitFromByte(hi);
    rs.baseRes = rs.res = UnitFromByte(lo);
    rs.Deactivate(&rs.cutRamp);
    rs.Deactivate(&rs.resRamp);
  } else if (cmd == CMD_VOLM || cmd == CMD_PAN || cmd == CMD_FCUT || cmd == CMD_FRES || cmd == CMD_FBMX ||
             cmd == CMD_FBTN) {
    RampCommand(channel, cmd, param);
  } else if (cmd == CMD_PTCH) {
    const int signedLo = static_cast<signed char>(lo);
    const float target = std::pow(2.0f, static_cast<float>(signedLo) / 12.0f);
    const float step =
        hi == 0 ? 0.0f : (static_cast<float>(rs.speed) / 32768.0f) * 255.0f / static_cast<float>(hi) / 100.0f / 32.0f;
    rs.pitchRamp.Set(target, step, SpeedRatio(rs));
    rs.Activate(&rs.pitchRamp);
  } else if (cmd == CMD_LEGA) {
    const int signedLo = static_cast<signed char>(lo);
    float target;
    float current;
    if (signedLo == 0) {
      target = 1.0f;
      current = std::pow(2.0f, static_cast<float>(SampleEngineState::Get().PreviousNote(channel) - rs.note) / 12.0f);
    } else {
      target = std::pow(2.0f, static_cast<float>(signedLo) / 12.0f);
      current = SpeedRatio(rs);
    }
    const float step = hi == 0 ? 0.0f : 1.0f + 0.5f / static_cast<float>(hi);
    rs.legatoRamp.Set(target, step, current);
    rs.Activate(&rs.legatoRamp);
  } else if (cmd == CMD_PFIN) {
    float f = static_cast<float>(lo) / 128.0f;
    if (f > 1.0f) f -= 2.0f;
    const float target = std::pow(2.0f, f / 12.0f);
    const float current = rs.finePitchRamp.IsEnabled() ? rs.finePitchRamp.GetValue() : 1.0f;
    const float step = hi == 0 ? 0.0f : 1.0f + 0.5f / static_cast<float>(hi);
    rs.finePitchRamp.Set(target, step, current);
    rs.Activate(&rs.finePitchRamp);
  } else if (cmd == CMD_ARPG) {
    rs.arpeggio.Set(param);
    rs.Activate(&rs.arpeggio);
  }
}

float SampleInstrument::SpeedRatio(const RenderState &rs) {
  // A note that stands still has no ratio to continue from.
  if (rs.baseSpeed == 0) return 1.0f;
  return static_cast<float>(rs.speed) / static_cast<float>(rs.baseSpeed);
}

void SampleInstrument::RampCommand(int channel, uint32_t cmd, unsigned short param) {
  RenderState &rs = states_[channel];
  const int hi = param >> 8;
  const int lo = param & 0xFF;
  float target;
  int current;
  int base;
  if (cmd == CMD_VOLM) {
    target = static_cast<float>(lo);
    current = rs.volume;
    base = rs.baseVolume;
  } else if (cmd == CMD_PAN) {
    target = static_cast<float>(lo == 255 ? 254 : lo);
    current = rs.pan;
    base = rs.basePan;
  } else if (cmd == CMD_FCUT) {
    target = static_cast<float>(lo) / 255.0f;
    current = rs.cut;
    base = rs.baseCut;
  } else if (cmd == CMD_FRES) {
    target = static_cast<float>(lo) / 255.0f;
    current = rs.res;
    base = rs.baseRes;
  } else if (cmd == CMD_FBMX) {
    target = static_cast<float>(lo) / 255.0f;
    current = rs.fbMix;
    base = rs.baseFbMix;
  } else {
    target = static_cast<float>(lo) / 255.0f;
    current = rs.fbTune;
    base = rs.baseFbTune;
  }
  const float currentValue = static_cast<float>(current) / 32768.0f;
  const float baseValue = static_cast<float>(base) / 32768.0f;
  float step = 0.0f;
  if (hi != 0) {
    // The ramp takes about 4 * hi table ticks whatever its distance. A tick
    // shorter than a quarter frame still counts as one update's worth.
    int updates = TruncToInt(4.0f * SamplesPerTableTick());
    if (updates < 1) updates = 1;
    step = static_cast<float>(std::fabs(static_cast<double>(target) - static_cast<double>(currentValue)) * 100.0 / hi /
                              updates);
  }
  const float t = target - baseValue;
  const float c = currentValue - baseValue;
  I_SRPUpdater *updater;
  if (cmd == CMD_VOLM) {
    rs.volumeRamp.Set(t, step, c);
    updater = &rs.volumeRamp;
  } else if (cmd == CMD_PAN) {
    rs.panRamp.Set(t, step, c);
    updater = &rs.panRamp;
  } else if (cmd == CMD_FCUT) {
    rs.cutRamp.Set(t, step, c);
    updater = &rs.cutRamp;
  } else if (cmd == CMD_FRES) {
    rs.resRamp.Set(t, step, c);
    updater = &rs.resRamp;
  } else if (cmd == CMD_FBMX) {
    rs.fbMixRamp.Set(t, step, c);
    updater = &rs.fbMixRamp;
  } else {
    rs.fbTuneRamp.Set(t, step, c);
    updater = &rs.fbTuneRamp;
  }
  rs.Activate(updater);
}
