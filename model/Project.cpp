#include "model/Project.h"

#include "engine/SyncMaster.h"
#include "foundation/PersistencyService.h"
#include "foundation/Status.h"
#include "foundation/System.h"
#include "foundation/Trace.h"
#include "foundation/WatchedVariable.h"
#include "midi/MidiService.h"
#include "model/Groove.h"
#include "model/InstrumentBank.h"
#include "model/PhraseBank.h"
#include "model/SampleInstrument.h"
#include "model/Song.h"
#include "model/TableHolder.h"
#include "model/VariableText.h"
#include "samples/SamplePool.h"

#include <tinyxml.h>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The largest table ratio taken from a file; 0 and negative ratios would
// divide by zero (or never tick) and absurd ones overflow the ramp lengths.
const int TABLE_RATIO_MAX = 255;
// The range of tempos the program itself produces ("TMPO" down to 41, the
// tempo field up to 400); a stored tempo outside it is brought back in.
const int LOADED_TEMPO_MIN = 41;
// The master volume the project view offers.
const int LOADED_MASTER_MIN = 10;
const int LOADED_MASTER_MAX = 200;
// The transposition is added to a note modulo 256 (and older files stored
// it offset by 128): one byte's worth either way keeps every stored meaning
// and keeps the sum far from overflowing.
const int LOADED_TRANSPOSE_MIN = -255;
const int LOADED_TRANSPOSE_MAX = 255;

}  // namespace

Project::Project()
    : Persistent("PROJECT"), song(nullptr), instrumentBank(nullptr), midiDeviceCount(0), tempoNudge(0), tapCount(0) {
  tempo_ = Keep(new WatchedVariable("tempo", FourCC("TMPO"), 138));
  master_ = Keep(new Variable("master", FourCC("MSTR"), 100));
  wrap_ = Keep(new Variable("wrap", FourCC("WRAP"), false));
  transpose_ = Keep(new Variable("transpose", FourCC("TRSP"), 0));

  MidiService *midi = MidiService::GetInstance();
  if (midi) {
    for (int i = 0; i < midi->GetOutputDeviceCount(); ++i) {
      const char *name = midi->GetOutputDeviceName(i);
      midiDeviceNames_.push_back(name ? name : "");
    }
  }
  midiDeviceCount = static_cast<int>(midiDeviceNames_.size());
  for (int i = 0; i < midiDeviceCount; ++i) midiDeviceList_.push_back(midiDeviceNames_[i].c_str());
  midi_ = Keep(
      new WatchedVariable("midi", FourCC("MIDI"), midiDeviceCount ? &midiDeviceList_[0] : nullptr, midiDeviceCount, 0));
  midi_->AddObserver(this);

  song = new Song();
  instrumentBank = new InstrumentBank();
  TableHolder::GetInstance();
  Groove::GetInstance()->Reset();
  for (int i = 0; i < 3; ++i) tapTimes[i] = 0;
  Status::Print("About to load project");
  Trace::Debug("About to load project");
}

Project::~Project() {
  midi_->RemoveObserver(this);
  delete song;
  delete instrumentBank;
}

int Project::GetTempo() { return tempo_->GetInt() + tempoNudge; }

int Project::GetMasterVolume() { return master_->GetInt(); }

int Project::GetTranspose() {
  int transpose = transpose_->GetInt();
  if (transpose > 128) transpose -= 128;
  return transpose;
}

void Project::NudgeTempo(int delta) { tempoNudge += delta; }

void Project::TrimTempoNudge() {
  if (tempoNudge > 0)
    tempoNudge--;
  else if (tempoNudge < 0)
    tempoNudge++;
}

void Project::OnTempoTap() { OnTempoTap(System::GetInstance()->GetClock()); }

void Project::OnTempoTap(uint32_t now) {
  if (tapCount == 0) {
    tapCount = 1;
    tapTimes[0] = now;
    return;
  }
  const int64_t interval = static_cast<int64_t>(now) - static_cast<int64_t>(tapTimes[tapCount - 1]);
  // Two taps in the same millisecond give no interval to divide by.
  if (interval == 0) return;
  const int bpm = static_cast<int>(60000.0 / static_cast<double>(interval));
  if (bpm <= 30) {
    tapCount = 1;
    tapTimes[0] = now;
    return;
  }
  if (tapCount == 3) {
    tapTimes[0] = tapTimes[1];
    tapTimes[1] = tapTimes[2];
  } else {
    tapCount++;
  }
  const double span = static_cast<double>(static_cast<int64_t>(now) - static_cast<int64_t>(tapTimes[0]));
  int tempo = static_cast<int>(60000.0 * (tapCount - 1) / span);
  // A slip of the finger must not give an unplayable tempo.
  if (tempo < PROJECT_TEMPO_MIN) tempo = PROJECT_TEMPO_MIN;
  if (tempo > PROJECT_TEMPO_MAX) tempo = PROJECT_TEMPO_MAX;
  tempo_->SetInt(tempo, true);
  tapTimes[tapCount - 1] = now;
}

void Project::Purge() { song->Purge(); }

void Project::PurgeInstruments(bool removeSamples) {
  bool used[INSTRUMENT_COUNT];
  memset(used, 0, sizeof(used));
  const int steps = PHRASE_COUNT * STEPS_PER_PHRASE;
  for (int i = 0; i < steps; ++i)
    if (song->phrases.instr[i] < INSTRUMENT_COUNT) used[song->phrases.instr[i]] = true;

  for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
    if (used[i]) continue;
    // A sample instrument lets go of its sample source along with the
    // sample choice, so none of the samples removed below stays in use.
    instrumentBank->GetInstrument(i)->Purge();
  }

  if (!removeSamples) return;

  bool sampleUsed[SamplePool::MAX_SAMPLES];
  memset(sampleUsed, 0, sizeof(sampleUsed));
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
    I_Instrument *instrument = instrumentBank->GetInstrument(i);
    if (instrument->GetType() != IT_SAMPLE) continue;
    Variable *sample = instrument->FindVariable(FourCC("SMPL"));
    if (sample && sample->GetInt() >= 0 && sample->GetInt() < SamplePool::MAX_SAMPLES)
      sampleUsed[sample->GetInt()] = true;
  }
  // A sample chosen while its instrument was sounding only takes over at the
  // next note: until then the instrument still plays the sample it had, which
  // no selection names any more. That sample stays, or the playing note
  // would read freed memory.
  SamplePool *pool = SamplePool::GetInstance();
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
    I_Instrument *instrument = instrumentBank->GetInstrument(i);
    if (instrument->GetType() != IT_SAMPLE) continue;
    SoundSource *playing = static_cast<SampleInstrument *>(instrument)->GetSource();
    if (!playing) continue;
    for (int s = 0; s < pool->GetNameListSize() && s < SamplePool::MAX_SAMPLES; ++s)
      if (pool->GetSource(s) == playing) sampleUsed[s] = true;
  }

  // The pool renumbers what follows a removed entry (and the instruments'
  // references with it), hence the shifted index.
  int removed = 0;
  for (int i = 0; i < SamplePool::MAX_SAMPLES; ++i) {
    if (sampleUsed[i] || i - removed >= pool->GetNameListSize()) continue;
    pool->PurgeSample(i - removed);
    removed++;
  }
}

int Project::ParseVersion(const char *text) {
  // Done on the digits: a binary fraction times 100 truncates "0.29" to 28
  // and, in single precision, "0.38" to 37.
  if (!text) return 0;
  const char *p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  long long whole = 0;
  while (*p >= '0' && *p <= '9') {
    if (whole < INT_MAX / 100) whole = whole * 10 + (*p - '0');
    ++p;
  }
  int hundredths = 0;
  if (*p == '.') {
    ++p;
    if (*p >= '0' && *p <= '9') {
      hundredths += (*p - '0') * 10;
      ++p;
      if (*p >= '0' && *p <= '9') hundredths += *p - '0';
    }
  }
  long long value = whole * 100 + hundredths;
  if (value > INT_MAX) value = INT_MAX;
  return negative ? -static_cast<int>(value) : static_cast<int>(value);
}

void Project::SaveContent(TiXmlNode *node) {
  TiXmlElement *element = node->ToElement();
  if (element) {
    element->SetAttribute("VERSION", PROJECT_VERSION_TEXT);
    const int ratio = SyncMaster::GetInstance()->GetTableRatio();
    if (ratio != 1) element->SetAttribute("TABLERATIO", ratio);
  }
  I_Iterator<Variable> *it = GetIterator();
  for (it->Begin(); !it->IsDone(); it->Next()) {
    Variable *variable = it->CurrentItem();
    TiXmlElement param("PARAMETER");
    param.SetAttribute("NAME", variable->GetName());
    param.SetAttribute("VALUE", variable->GetString());
    node->InsertEndChild(param);
  }
  delete it;
}

void Project::RestoreContent(TiXmlElement *element) {
  int version = PROJECT_VERSION_UNKNOWN;
  const char *versionText = element->Attribute("VERSION");
  if (versionText) version = ParseVersion(versionText);
  PersistencyDocument *document = dynamic_cast<PersistencyDocument *>(element->GetDocument());
  if (document) document->version = version;

  int ratio = version <= PROJECT_VERSION_UNKNOWN ? 2 : 1;
  const char *ratioText = element->Attribute("TABLERATIO");
  if (ratioText) {
    char *end = nullptr;
    const long stored = strtol(ratioText, &end, 10);
    // A ratio of 0 would divide by zero at every tick; keep what the version
    // implies for anything that is not a usable ratio.
    if (end != ratioText && stored >= 1 && stored <= TABLE_RATIO_MAX) ratio = static_cast<int>(stored);
  }
  SyncMaster::GetInstance()->SetTableRatio(ratio);

  for (TiXmlElement *child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char *name = child->Attribute("NAME");
    const char *value = child->Attribute("VALUE");
    if (!name || !value) continue;
    Variable *variable = FindVariable(name);
    if (!variable) continue;
    if (variable == tempo_) {
      // Observers hear only the tempo that will be played.
      Variable stored("tempo", 0, 0);
      stored.SetString(value, false);
      int tempo = stored.GetInt();
      if (tempo < LOADED_TEMPO_MIN) tempo = LOADED_TEMPO_MIN;
      if (tempo > PROJECT_TEMPO_MAX) tempo = PROJECT_TEMPO_MAX;
      tempo_->SetInt(tempo, true);
      continue;
    }
    SetVariableFromText(*variable, value);
  }
  KeepInRange(*master_, LOADED_MASTER_MIN, LOADED_MASTER_MAX);
  KeepInRange(*transpose_, LOADED_TRANSPOSE_MIN, LOADED_TRANSPOSE_MAX);
}

void Project::Update(Observable &o, void *data) {
  (void)data;
  if (&o != static_cast<Observable *>(midi_)) return;
  MidiService *midi = MidiService::GetInstance();
  if (midi) midi->SetDevice(midi_->GetString());
}
