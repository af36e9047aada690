#pragma once

#include "foundation/ChannelCount.h"
#include "model/I_Instrument.h"

#include <cstdint>

class Variable;

// An instrument that plays on external gear: notes and controllers on its
// MIDI channel, queued through the MidiService and sent when the tick's audio
// starts playing. It never writes audio.
//
// Parameters, in container order: "channel" (0-15), "note length" (ticks,
// 0 = until stopped), "volume" (0-255), "table" (-1 = off), "table
// automation".
//
// Threads: Start, Stop, Render and ProcessCommand run on the audio thread
// under the mixer lock.
class MidiInstrument : public I_Instrument {
public:
  MidiInstrument();
  virtual ~MidiInstrument();

  virtual bool Init();
  virtual bool Start(int channel, unsigned char note, bool retrigger = true);
  virtual void Stop(int channel);
  virtual void OnStart();
  virtual bool Render(int channel, fixed *buffer, int size, bool tableTick);
  virtual bool IsInitialized();
  virtual bool IsEmpty();
  virtual InstrumentType GetType();
  virtual const char *GetName();
  virtual void ProcessCommand(int channel, uint32_t cmd, unsigned short param);
  virtual void Purge();
  virtual int GetTable();
  virtual bool GetTableAutomation();
  virtual void GetTableState(TableSaveState &state);
  virtual void SetTableState(const TableSaveState &state);

  // The bank sets the channel of the instrument at 0x80 + n to n.
  void SetChannel(int channel);

private:
  // The MIDI channel in 0-15 whatever a file stored in "channel", so that a
  // status byte always stays a status byte of the intended kind.
  int MidiChannel();
  void Queue(unsigned char status, unsigned char data1, unsigned char data2);
  // A 0-255 volume as a 7-bit controller value.
  static unsigned char VolumeToMidi(int volume);

  Variable *channel_;
  Variable *noteLength_;
  Variable *volume_;
  Variable *table_;
  Variable *tableAutomation_;

  int notes_[SONG_CHANNEL_COUNT];
  bool noteOnPending_[SONG_CHANNEL_COUNT];
  int countdown_;  // ticks until the note ends or repeats; -1 never
  bool playing_;
  bool retrigger_;
  int retriggerTicks_;
  TableSaveState tableState_;
  char name_[24];
};
