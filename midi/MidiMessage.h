#pragma once

// A MIDI message: status and two data bytes. A data byte of 255 is absent
// (two-byte messages); system real-time messages carry 255 in both.
struct MidiMessage {
  static const unsigned char UNUSED_BYTE = 255;

  unsigned char status;
  unsigned char data1;
  unsigned char data2;

  MidiMessage(unsigned char s = 0, unsigned char d1 = UNUSED_BYTE, unsigned char d2 = UNUSED_BYTE)
      : status(s), data1(d1), data2(d2) {}
};
