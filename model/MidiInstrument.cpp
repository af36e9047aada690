/*
 * Turns note starts, stops and effect commands into MIDI messages for one MIDI channel. Start
 * stores the note and marks it pending; the next Render for that song channel queues the note-on,
 * then counts ticks towards the note's end or repeat. Notes and pending flags are kept per song
 * channel, while the countdown and retrigger settings are shared by the whole instrument, so a
 * Start on one channel restarts the countdown for all.
 */
#include "model/MidiInstrument.h"

#include "foundation/Variable.h"
#include "midi/MidiService.h"
#include "model/PhraseBank.h"
#include "model/TableHolder.h"

#include <cstdio>

MidiInstrument::MidiInstrument()
    : channel_(new Variable("channel", FourCC("CHNL"), 0)), noteLength_(new Variable("note length", FourCC("LENG"), 0)),
      volume_(new Variable("volume", FourCC("VOLM"), 255)), table_(new Variable("table", FourCC("TABL"), -1)),
      tableAutomation_(new Variable("table automation", FourCC("TBLA"), false)), countdown_(-1), playing_(false),
      retrigger_(false), retriggerTicks_(0) {
  Insert(channel_);
  Insert(noteLength_);
  Insert(volume_);
  Insert(table_);
  Insert(tableAutomation_);
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    notes_[c] = 0;
    noteOnPending_[c] = false;
  }
  tableState_.Clear();
  name_[0] = 0;
}

MidiInstrument::~MidiInstrument() {}

void MidiInstrument::SetChannel(int channel) { channel_->SetInt(channel, true); }

int MidiInstrument::MidiChannel() { return channel_->GetInt() & 0x0F; }

unsigned char MidiInstrument::VolumeToMidi(int volume) {
  // Halves with truncation: 255 gives 127.995, so 127; 100 gives 50.495, so 50; 0 and 1 both give
  // 0.
  int v = static_cast<int>((volume + 0.99) * 0.5);
  // A data byte with its high bit set would read as a status byte on the
  // wire; keep controller values inside 0-127.
  if (v < 0) v = 0;
  if (v > 127) v = 127;
  return static_cast<unsigned char>(v);
}

void MidiInstrument::Queue(unsigned char status, unsigned char data1, unsigned char data2) {
  MidiService *service = MidiService::GetInstance();
  // Without a service the message is dropped, while the note and countdown state still advances.
  if (!service) return;
  service->QueueMessage(MidiMessage(status, data1, data2));
}

bool MidiInstrument::Init() {
  tableState_.Clear();
  return true;
}

void MidiInstrument::OnStart() { tableState_.Clear(); }

bool MidiInstrument::Start(int channel, unsigned char note, bool retrigger) {
  (void)retrigger;
  if (channel < 0 || channel >= SONG_CHANNEL_COUNT) return false;
  notes_[channel] = note & 0x7F;
  // The note-on waits for Render, so the volume controller queued below goes ahead of it.
  noteOnPending_[channel] = true;
  const int length = noteLength_->GetInt();
  countdown_ = (length == 0) ? -1 : length;
  Queue(static_cast<unsigned char>(0xB0 | MidiChannel()), 7, VolumeToMidi(volume_->GetInt()));
  // Drops a repeat left by an earlier RTRG; otherwise the countdown would retrigger this note
  // instead of ending it.
  retrigger_ = false;
  playing_ = true;
  return true;
}

void MidiInstrument::Stop(int channel) {
  if (channel < 0 || channel >= SONG_CHANNEL_COUNT) return;
  Queue(static_cast<unsigned char>(0x80 | MidiChannel()), static_cast<unsigned char>(notes_[channel]), 0);
  playing_ = false;
}

bool MidiInstrument::Render(int channel, fixed *buffer, int size, bool tableTick) {
  (void)buffer;
  (void)size;
  (void)tableTick;
  if (channel < 0 || channel >= SONG_CHANNEL_COUNT) return false;
  const unsigned char note = static_cast<unsigned char>(notes_[channel]);
  if (noteOnPending_[channel]) {
    Queue(static_cast<unsigned char>(0x90 | MidiChannel()), note, 127);
    noteOnPending_[channel] = false;
  }
  // The tick that sends the note-on already counts: length 3 ends in the third Render, and length
  // 1 queues note-on and note-off in the same one.
  if (countdown_ > 0) {
    countdown_--;
    if (countdown_ == 0) {
      if (!retrigger_) {
        Stop(channel);
      } else {
        // The note-off comes first so that the sounding note is released before it is struck
        // again.
        Queue(static_cast<unsigned char>(0x80 | MidiChannel()), note, 0);
        countdown_ = retriggerTicks_;
        Queue(static_cast<unsigned char>(0x90 | MidiChannel()), note, 127);
      }
    }
  }
  // False tells RenderMix that no audio was written, so it neither scales nor adds.
  return false;
}

bool MidiInstrument::IsInitialized() { return true; }

bool MidiInstrument::IsEmpty() { return false; }

InstrumentType MidiInstrument::GetType() { return IT_MIDI; }

const char *MidiInstrument::GetName() {
  // Shown counting from 1: channel 0 reads "MIDI CH 01".
  snprintf(name_, sizeof(name_), "MIDI CH %2.2d", MidiChannel() + 1);
  return name_;
}

void MidiInstrument::ProcessCommand(int channel, uint32_t cmd, unsigned short param) {
  (void)channel;
  const unsigned char ch = static_cast<unsigned char>(MidiChannel());
  if (cmd == FourCC("MDCC")) {
    // High byte is the controller, low byte its value: 0x0740 sets controller 7 to 64.
    Queue(0xB0 | ch, (param >> 8) & 0x7F, param & 0x7F);
  } else if (cmd == FourCC("MDPG")) {
    Queue(0xC0 | ch, param & 0x7F, 255);
  } else if (cmd == FourCC("VOLM")) {
    Queue(0xB0 | ch, 7, VolumeToMidi(param));
  } else if (cmd == FourCC("RTRG")) {
    const int n = param & 0xFF;
    if (n > 0) {
      countdown_ = n;
      retrigger_ = true;
      retriggerTicks_ = n;
    } else {
      // The running countdown is kept, so the note ends when it next reaches zero.
      retrigger_ = false;
    }
  }
}

void MidiInstrument::Purge() {}

int MidiInstrument::GetTable() {
  const int table = table_->GetInt();
  // A hand-edited file can hold any number here; only real tables count.
  return (table >= 0 && table < TABLE_COUNT) ? table : -1;
}

bool MidiInstrument::GetTableAutomation() { return tableAutomation_->GetBool(); }

void MidiInstrument::GetTableState(TableSaveState &state) { state = tableState_; }

void MidiInstrument::SetTableState(const TableSaveState &state) { tableState_ = state; }
