#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds the bytes of a SoundFont 2 bank record by record, so that a test
// makes exactly the bank it needs (good, odd or broken) without shipping one.
//
//   Sf2Fixture f;
//   int s = f.AddSample("tone", Sf2Fixture::Ramp(100), 22050, 10, 90);
//   int i = f.AddInstrument("inst");
//   f.AddInstrumentZone(i, {Sf2Fixture::KeyRange(0, 59), Sf2Fixture::Modes(1), Sf2Fixture::SampleId(s)});
//   int p = f.AddPreset("Piano", 0, 0);
//   f.AddPresetZone(p, {Sf2Fixture::Instrument(i)});
//   std::string bank = f.Bytes();
//
// Samples are laid out in "smpl" one after the other, each followed by 46
// zero frames as the format asks; loop points are given from the sample's
// first frame and written as absolute positions. Every list ends with its
// terminal record ("EOP", "EOI", "EOS" and zeros).
class Sf2Fixture {
public:
  struct Gen {
    uint16_t oper;
    uint16_t amount;
  };

  static Gen KeyRange(int low, int high) { return {43, static_cast<uint16_t>(low | (high << 8))}; }
  static Gen VelRange(int low, int high) { return {44, static_cast<uint16_t>(low | (high << 8))}; }
  static Gen Instrument(int index) { return {41, static_cast<uint16_t>(index)}; }
  static Gen SampleId(int index) { return {53, static_cast<uint16_t>(index)}; }
  static Gen Modes(int modes) { return {54, static_cast<uint16_t>(modes)}; }
  static Gen RootKey(int key) { return {58, static_cast<uint16_t>(key)}; }
  // Any generator; a signed amount is stored as its 16-bit two's complement.
  static Gen Raw(int oper, int amount) { return {static_cast<uint16_t>(oper), static_cast<uint16_t>(amount)}; }

  // Returns the sample's index. loopStart and loopEnd count from the
  // sample's first frame.
  int AddSample(const std::string &name, const std::vector<int16_t> &frames, uint32_t rate, uint32_t loopStart = 0,
                uint32_t loopEnd = 0, uint8_t originalPitch = 60, uint16_t type = 1);
  int AddInstrument(const std::string &name);
  // `modulators` dummy modulator records are written for the zone.
  void AddInstrumentZone(int instrument, const std::vector<Gen> &gens, int modulators = 0);
  int AddPreset(const std::string &name, uint16_t program, uint16_t bank);
  void AddPresetZone(int preset, const std::vector<Gen> &gens, int modulators = 0);

  // Writes these absolute positions into a sample's header instead of the
  // ones its layout gives.
  Sf2Fixture &SamplePositions(int sample, uint32_t start, uint32_t end, uint32_t loopStart, uint32_t loopEnd);
  Sf2Fixture &SampleRate(int sample, uint32_t rate);
  // The first frame of a sample in "smpl".
  uint32_t SampleStart(int sample) const;

  // Replaces the generator index of a preset (or instrument) bag.
  Sf2Fixture &BagGenIndex(bool preset, int bag, uint16_t index);
  // Replaces a chunk's declared size without changing its bytes. id is a
  // sub-chunk id ("phdr", "smpl", ...), a list type ("INFO", "sdta",
  // "pdta") or "RIFF".
  Sf2Fixture &ChunkSize(const std::string &id, uint32_t declared);
  // Replaces the body of a sub-chunk of "pdta" or "sdta" wholesale.
  Sf2Fixture &ChunkBody(const std::string &id, const std::string &body);

  std::string Bytes() const;
  bool WriteTo(const std::string &path) const;

  // frames 16-bit values: value k is (k + 1) * step wrapped to 16 bits.
  static std::vector<int16_t> Ramp(int frames, int step = 1);

private:
  struct Sample {
    std::string name;
    std::vector<int16_t> frames;
    uint32_t rate, loopStart, loopEnd;
    uint8_t pitch;
    uint16_t type;
    bool positionsSet;
    uint32_t start, end, absLoopStart, absLoopEnd;
  };
  struct Zone {
    std::vector<Gen> gens;
    int modulators;
  };
  struct Owner {
    std::string name;
    uint16_t program, bank;
    std::vector<Zone> zones;
  };
  struct Hydra {
    std::string phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
  };

  Hydra BuildHydra() const;
  std::string Chunk(const std::string &id, const std::string &body) const;
  std::string List(const std::string &type, const std::string &body) const;
  std::string Body(const std::string &id, const std::string &built) const;

  std::vector<Sample> samples_;
  std::vector<Owner> instruments_;
  std::vector<Owner> presets_;
  std::vector<std::pair<bool, std::pair<int, uint16_t>>> bagOverrides_;
  std::vector<std::pair<std::string, uint32_t>> sizeOverrides_;
  std::vector<std::pair<std::string, std::string>> bodyOverrides_;
};
