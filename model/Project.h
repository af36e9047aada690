#pragma once

#include "foundation/Observable.h"
#include "foundation/Persistent.h"
#include "foundation/VariableContainer.h"

#include <cstdint>
#include <string>
#include <vector>

class InstrumentBank;
class Song;
class Variable;
class WatchedVariable;

// The save-file version this program writes, and the number it stands for.
static const char *const PROJECT_VERSION_TEXT = "1.3";
static const int PROJECT_VERSION = 130;
// The version number of a file that does not say.
static const int PROJECT_VERSION_UNKNOWN = 32;

static const int PROJECT_TEMPO_MIN = 60;
static const int PROJECT_TEMPO_MAX = 400;

// The root of one open song: owns the Song and the InstrumentBank, holds the
// project settings as variables ("tempo", "master", "wrap", "transpose",
// "midi"), saves them as "PROJECT" with the format version, and keeps the
// live tempo state (nudge, taps).
//
// Threads: the player reads GetTempo, TrimTempoNudge, GetTranspose and
// GetMasterVolume on the audio thread; the user-interface thread changes the
// settings under the mixer lock.
class Project : public Persistent, public VariableContainer, public I_Observer {
public:
  Project();
  virtual ~Project();

  virtual void SaveContent(TiXmlNode *node);
  virtual void RestoreContent(TiXmlElement *element);
  virtual void Update(Observable &o, void *data);

  int GetTempo();
  int GetMasterVolume();
  int GetTranspose();
  InstrumentBank *GetInstrumentBank() { return instrumentBank; }

  void NudgeTempo(int delta);
  void TrimTempoNudge();

  // Tap tempo on the system clock.
  void OnTempoTap();
  // The same with the tap's time given in milliseconds.
  void OnTempoTap(uint32_t nowMs);

  // "Compact Sequencer".
  void Purge();
  // "Compact Instruments".
  void PurgeInstruments(bool removeSamples);

  // The VERSION text as a number of hundredths, from its digits: "0.29" is
  // 29, "1.3" is 130. Text without a leading number gives 0.
  static int ParseVersion(const char *text);

  Song *song;

private:
  InstrumentBank *instrumentBank;
  std::vector<std::string> midiDeviceNames_;
  std::vector<const char *> midiDeviceList_;  // points into the names above
  int midiDeviceCount;
  int tempoNudge;
  uint32_t tapTimes[3];
  int tapCount;

  WatchedVariable *tempo_;
  Variable *master_;
  Variable *wrap_;
  Variable *transpose_;
  WatchedVariable *midi_;
};
