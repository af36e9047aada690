#pragma once

// A MIDI message: status and two data bytes. A data byte of 255 is absent
// (two-byte messages); system real-time messages carry 255 in both.
struct MidiMessage {
  static const unsigned char UNUSED_BYTE = 255;
  static const int MAX_BYTES = 3;

  unsigned char status;
  unsigned char data1;
  unsigned char data2;

  MidiMessage(unsigned char s = 0, unsigned char d1 = UNUSED_BYTE, unsigned char d2 = UNUSED_BYTE)
      : status(s), data1(d1), data2(d2) {}

  // The message as it goes on the wire; returns how many bytes (1 to 3).
  // A system message (0xF0 and above) is its status byte alone; otherwise
  // the status, the first data byte, and the second unless it is absent.
  int ToBytes(unsigned char bytes[MAX_BYTES]) const {
    bytes[0] = status;
    if (status >= 0xF0) return 1;
    bytes[1] = data1;
    if (data2 == UNUSED_BYTE) return 2;
    bytes[2] = data2;
    return 3;
  }
};
