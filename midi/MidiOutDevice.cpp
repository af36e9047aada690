/*
 * Logs a playback's first failed send and keeps quiet about the rest.
 */
#include "midi/MidiOutDevice.h"

#include "foundation/Trace.h"

void MidiOutDevice::ReportSendFailure(const char *reason) {
  if (failureReported_.exchange(true, std::memory_order_relaxed)) return;
  Trace::Error("Failed to send MIDI to %s: %s", GetName(), reason);
}
