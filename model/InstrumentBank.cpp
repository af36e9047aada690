#include "model/InstrumentBank.h"

#include "audio/MixerLock.h"
#include "engine/SampleEngineState.h"
#include "foundation/Config.h"
#include "foundation/PersistencyService.h"
#include "foundation/Status.h"
#include "foundation/Trace.h"
#include "model/HexId.h"
#include "model/MidiInstrument.h"
#include "model/PhraseBank.h"
#include "model/Project.h"
#include "model/SampleInstrument.h"
#include "model/TableHolder.h"
#include "model/VariableText.h"
#include "samples/SamplePool.h"
#include "samples/SoundSource.h"

#include <tinyxml.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const uint32_t ID_SAMPLE = FourCC("SMPL");
const uint32_t ID_VOLUME = FourCC("VOLM");
const uint32_t ID_CRUSH = FourCC("CRSH");
const uint32_t ID_CRUSH_DRIVE = FourCC("CRSV");
const uint32_t ID_TABLE = FourCC("TABL");

// What the instrument views let the musician set, by variable id (the
// ids mean the same in both kinds of instrument). "table" is checked on
// its own, and the sample points against the sample's length.
struct LoadedRange {
  uint32_t id;
  int min;
  int max;
};
const LoadedRange LOADED_RANGES[] = {
    {FourCC("VOLM"), 0, 255}, {FourCC("CRSH"), 1, 16},  {FourCC("CRSV"), 0, 255}, {FourCC("DSPL"), 0, 8},
    {FourCC("ROOT"), 0, 127}, {FourCC("FNTN"), 0, 255}, {FourCC("PAN_"), 0, 254}, {FourCC("FCUT"), 0, 255},
    {FourCC("FRES"), 0, 255}, {FourCC("FMIX"), 0, 255}, {FourCC("FBTU"), 0, 255}, {FourCC("FBMX"), 0, 255},
    {FourCC("CHNL"), 0, 15},  {FourCC("LENG"), 0, 255},
};
const uint32_t SAMPLE_POINTS[] = {FourCC("STRT"), FourCC("LSTA"), FourCC("END_")};

void KeepLoadedValuesInRange(I_Instrument *instrument) {
  for (const LoadedRange &range : LOADED_RANGES) {
    Variable *variable = instrument->FindVariable(range.id);
    if (variable) KeepInRange(*variable, range.min, range.max);
  }
  if (instrument->GetType() != IT_SAMPLE) return;
  // A bank's presets have lengths of their own per note; a plain sample has
  // one, and no point lies beyond it.
  SoundSource *source = static_cast<SampleInstrument *>(instrument)->GetSource();
  int length = INT_MAX;
  if (source && !source->IsMulti() && source->GetSize(-1) >= 0) length = source->GetSize(-1);
  for (uint32_t id : SAMPLE_POINTS) {
    Variable *variable = instrument->FindVariable(id);
    if (variable) KeepInRange(*variable, 0, length);
  }
}

std::vector<I_InstrumentReleaseListener *> &Listeners() {
  static std::vector<I_InstrumentReleaseListener *> listeners;
  return listeners;
}

// The version number of the document being loaded (the project element,
// read first, stores it there).
int DocumentVersion(TiXmlElement *element) {
  PersistencyDocument *document = dynamic_cast<PersistencyDocument *>(element->GetDocument());
  if (!document) return PROJECT_VERSION_UNKNOWN;
  return document->version;
}

}  // namespace

void InstrumentBank::AddReleaseListener(I_InstrumentReleaseListener *listener) {
  if (listener) Listeners().push_back(listener);
}

void InstrumentBank::RemoveReleaseListener(I_InstrumentReleaseListener *listener) {
  std::vector<I_InstrumentReleaseListener *> &listeners = Listeners();
  std::vector<I_InstrumentReleaseListener *>::iterator it = std::find(listeners.begin(), listeners.end(), listener);
  if (it != listeners.end()) listeners.erase(it);
}

void InstrumentBank::Release(I_Instrument *instrument) {
  // Copied: a listener may remove itself while being told.
  std::vector<I_InstrumentReleaseListener *> listeners = Listeners();
  for (size_t i = 0; i < listeners.size(); ++i) listeners[i]->OnInstrumentRelease(instrument);
}

InstrumentBank::InstrumentBank() : Persistent("INSTRUMENTBANK") {
  for (int i = 0; i < INSTRUMENT_COUNT; ++i)
    instruments_[i] = Create(i < SAMPLE_INSTRUMENT_COUNT ? IT_SAMPLE : IT_MIDI, i);
  Status::Print("All instrument loaded");
  Trace::Debug("All instrument loaded");
}

InstrumentBank::~InstrumentBank() {
  {
    MixerLock lock;
    for (int i = 0; i < INSTRUMENT_COUNT; ++i) Release(instruments_[i]);
  }
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
    delete instruments_[i];
    instruments_[i] = nullptr;
  }
}

I_Instrument *InstrumentBank::Create(InstrumentType type, int index) {
  if (type == IT_SAMPLE) return new SampleInstrument();
  MidiInstrument *midi = new MidiInstrument();
  if (index >= SAMPLE_INSTRUMENT_COUNT) midi->SetChannel(index - SAMPLE_INSTRUMENT_COUNT);
  return midi;
}

void InstrumentBank::Replace(int index, InstrumentType type) {
  I_Instrument *fresh = Create(type, index);
  I_Instrument *old = instruments_[index];
  // The swap and the listeners run under the mixer lock, so that the audio
  // thread sees either the old object, still alive, or the new one, and
  // nothing remembers the old one once the lock is released.
  {
    MixerLock lock;
    Release(old);
    instruments_[index] = fresh;
  }
  delete old;
}

void InstrumentBank::SetKind(int index, InstrumentType type) {
  if (index < 0 || index >= INSTRUMENT_COUNT || instruments_[index]->GetType() == type) return;
  Replace(index, type);
}

I_Instrument *InstrumentBank::GetInstrument(int index) {
  if (index < 0 || index >= INSTRUMENT_COUNT) return nullptr;
  return instruments_[index];
}

void InstrumentBank::InitAll() {
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) instruments_[i]->Init();
}

void InstrumentBank::OnStartAll() {
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) instruments_[i]->OnStart();
  SampleEngineState::Get().ResetFilters();
}

void InstrumentBank::AssignDefaultSamples() {
  const int poolSize = SamplePool::GetInstance()->GetNameListSize();
  for (int i = 0; i < SAMPLE_INSTRUMENT_COUNT; ++i) {
    Variable *sample = instruments_[i]->FindVariable(ID_SAMPLE);
    if (sample) sample->SetInt(poolSize > i ? i : -1, true);
  }
}

int InstrumentBank::GetNextFreeSampleInstrument() {
  for (int i = 0; i < SAMPLE_INSTRUMENT_COUNT; ++i) {
    Variable *sample = instruments_[i]->FindVariable(ID_SAMPLE);
    if (sample && sample->GetInt() == -1) return i;
  }
  return NO_MORE_INSTRUMENT;
}

void InstrumentBank::CopyVariables(I_Instrument *source, I_Instrument *target) {
  I_Iterator<Variable> *it = source->GetIterator();
  for (it->Begin(); !it->IsDone(); it->Next()) {
    Variable *from = it->CurrentItem();
    Variable *to = target->FindVariable(from->GetID());
    if (to) to->CopyFrom(*from);
  }
  delete it;
}

int InstrumentBank::Clone(int index) {
  if (index < 0 || index >= INSTRUMENT_COUNT) return NO_MORE_INSTRUMENT;
  const int target = GetNextFreeSampleInstrument();
  if (target == NO_MORE_INSTRUMENT || target == index) return NO_MORE_INSTRUMENT;

  I_Instrument *source = instruments_[index];
  if (instruments_[target]->GetType() != source->GetType()) {
    Replace(target, source->GetType());
  } else if (source->GetType() == IT_SAMPLE) {
    // The free instrument selects no sample, so nothing sounds from it; a
    // Stop only clears the running flag an earlier (silent) start may have
    // left, so that the copied sample is taken at once instead of at the
    // next note, where it would reset the copied start and loop points.
    for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) instruments_[target]->Stop(c);
  }
  // A copy made in place stands for a new instrument, whose table runner
  // starts from the top: no hop counts or rows of an earlier use carry over.
  TableSaveState fresh;
  fresh.Clear();
  instruments_[target]->SetTableState(fresh);
  CopyVariables(source, instruments_[target]);
  return target;
}

void InstrumentBank::SaveContent(TiXmlNode *node) {
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
    I_Instrument *instrument = instruments_[i];
    if (instrument->IsEmpty()) continue;
    char id[3];
    FormatHexId(i, id);
    TiXmlElement element("INSTRUMENT");
    element.SetAttribute("ID", id);
    element.SetAttribute("TYPE", instrument->GetType() == IT_MIDI ? "Midi" : "Sample");
    bool any = false;
    I_Iterator<Variable> *it = instrument->GetIterator();
    for (it->Begin(); !it->IsDone(); it->Next()) {
      Variable *variable = it->CurrentItem();
      TiXmlElement param("PARAM");
      param.SetAttribute("NAME", variable->GetName());
      param.SetAttribute("VALUE", variable->GetString());
      element.InsertEndChild(param);
      any = true;
    }
    delete it;
    if (any) node->InsertEndChild(element);
  }
}

const std::string &InstrumentBank::GetMissingSample(int index) const {
  static const std::string none;
  return index >= 0 && index < INSTRUMENT_COUNT ? missingSamples_[index] : none;
}

void InstrumentBank::RestoreContent(TiXmlElement *element) {
  const int version = DocumentVersion(element);

  if (version < PROJECT_VERSION && Config::GetInstance()->GetValue("LEGACYDOWNSAMPLING")) {
    SampleEngineState::Get().EnableDownsamplingLegacy();
    Trace::Log("CONFIG", "Enabling downsampling legacy");
  }

  for (std::string &name : missingSamples_) name.clear();
  for (TiXmlElement *child = element->FirstChildElement("INSTRUMENT"); child;
       child = child->NextSiblingElement("INSTRUMENT")) {
    int index = 0;
    if (!ParseHexId(child->Attribute("ID"), INSTRUMENT_COUNT, &index)) continue;

    InstrumentType type;
    const char *typeText = child->Attribute("TYPE");
    if (!typeText)
      type = index >= SAMPLE_INSTRUMENT_COUNT ? IT_MIDI : IT_SAMPLE;
    else if (!strcmp(typeText, "Sample"))
      type = IT_SAMPLE;
    else if (!strcmp(typeText, "Midi"))
      type = IT_MIDI;
    else
      continue;

    if (instruments_[index]->GetType() != type) Replace(index, type);
    I_Instrument *instrument = instruments_[index];

    for (TiXmlElement *param = child->FirstChildElement(); param; param = param->NextSiblingElement()) {
      const char *name = param->Attribute("NAME");
      const char *value = param->Attribute("VALUE");
      if (!name || !value) continue;
      // Older files had an on/off "filter dist" where "filter mode" is now.
      if (!strcmp(name, "filter dist")) {
        name = "filter mode";
        value = strcmp(value, "none") ? "scream" : "original";
      }
      Variable *variable = instrument->FindVariable(name);
      if (!variable) continue;
      SetVariableFromText(*variable, value);
      if (type == IT_SAMPLE && !strcmp(name, "sample"))
        missingSamples_[index] = *value && variable->GetInt() < 0 ? value : "";
    }

    // A table number the file made up would send the table runner past the
    // 128 tables: such an instrument plays without a table.
    Variable *table = instrument->FindVariable(ID_TABLE);
    if (table && (table->GetInt() < -1 || table->GetInt() >= TABLE_COUNT)) table->SetInt(-1, true);

    // Up to 0.37 "volume" and "crushdrive" were stored the other way round
    // whenever the crusher was in use.
    if (version <= 37) {
      Variable *crushDrive = instrument->FindVariable(ID_CRUSH_DRIVE);
      Variable *volume = instrument->FindVariable(ID_VOLUME);
      Variable *crush = instrument->FindVariable(ID_CRUSH);
      if (crushDrive && volume && crush && crush->GetInt() != 16) {
        const int oldVolume = volume->GetInt();
        volume->SetInt(crushDrive->GetInt(), true);
        crushDrive->SetInt(oldVolume, true);
      }
    }
    KeepLoadedValuesInRange(instrument);
  }
}
