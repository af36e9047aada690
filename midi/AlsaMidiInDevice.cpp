/*
 * Receives MIDI from one sequencer port on a thread of its own. Init opens the port, StartDriver
 * runs the reader, and the reader queues messages until it is told to stop or a read fails. The
 * main thread owns the port and the other flags; the reader reports failure only through
 * readFailed_.
 */
#include "midi/AlsaMidiInDevice.h"

#include "foundation/Trace.h"
#include "midi/AlsaMidiOutDevice.h"
#include "midi/I_AlsaSequencer.h"

#include <chrono>
#include <thread>

AlsaMidiInDevice::AlsaMidiInDevice(I_AlsaSequencer *sequencer, int client, int port, const std::string &portName)
    : MidiInDevice(AlsaMidiOutDevice::NameFor(portName).c_str()), sequencer_(sequencer), client_(client), port_(port),
      input_(nullptr), reader_(*this), reading_(false), readFailed_(false), failureLogged_(false) {}

AlsaMidiInDevice::~AlsaMidiInDevice() {
  StopDriver();
  Close();
}

bool AlsaMidiInDevice::Init() {
  // A repeated Init first ends the reader and frees the old port, so neither is leaked.
  Close();
  input_ = sequencer_->OpenInput(client_, port_);
  if (!input_) {
    Trace::Error("Failed to open %s", GetName().c_str());
    return false;
  }
  return true;
}

void AlsaMidiInDevice::Close() {
  // The reader reads through the port: it ends first.
  StopDriver();
  delete input_;
  input_ = nullptr;
}

bool AlsaMidiInDevice::StartDriver() {
  if (!input_) return false;
  if (reading_) return true;
  // Cleared before the thread starts, since a reset afterwards could wipe out a failure the new
  // reader has just reported.
  readFailed_.store(false, std::memory_order_relaxed);
  failureLogged_ = false;
  reading_ = reader_.Start();
  return reading_;
}

void AlsaMidiInDevice::Poll() {
  MidiInDevice::Poll();
  if (failureLogged_ || !readFailed_.load(std::memory_order_acquire)) return;
  failureLogged_ = true;
  Trace::Error("MIDI input %s stopped: the sequencer connection failed", GetName().c_str());
}

void AlsaMidiInDevice::StopDriver() {
  // reading_ stays true after the reader gives up by itself, so such a thread is still waited for
  // here before it can be started again.
  if (!reading_) return;
  reader_.RequestTermination();
  while (!reader_.IsFinished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  reading_ = false;
}

void AlsaMidiInDevice::Reader::Execute() {
  // The pointer stays valid for the whole loop because Close waits for this thread before deleting
  // the port.
  I_AlsaInputPort *input = device_.input_;
  MidiMessage message;
  while (!IsTerminationRequested()) {
    switch (input->Read(message, READ_TIMEOUT_MS)) {
      case I_AlsaInputPort::READ_MESSAGE:
        device_.Queue(message);
        break;
      case I_AlsaInputPort::READ_NOTHING:
        break;
      case I_AlsaInputPort::READ_FAILED:
        // Nothing more will come from the port. The main thread says so at
        // its next poll, woken for it.
        device_.readFailed_.store(true, std::memory_order_release);
        WakeEventLoop();
        return;
    }
  }
}
