/*
 * Builds a small SoundFont 2 file in memory, well formed by default and broken on request.
 * Samples, instruments and presets are collected first, and nothing is serialized until Bytes()
 * runs. It lays out the sample data, has BuildHydra() turn the collected lists into the record
 * tables, and wraps everything in nested RIFF chunks. The overrides for bodies, sizes, bag indexes
 * and sample positions are only stored when set and take effect during that pass, so they may be
 * given in any order relative to the chunks they affect.
 */
#include "support/Sf2Fixture.h"

#include <cstdio>

namespace {

// Silent frames written after each sample. SampleStart(), BuildHydra() and Bytes() must all count
// them alike, or the positions in the headers drift away from the data.
const uint32_t kPadFrames = 46;

// Low byte first, as RIFF files need whatever the host's byte order: 0x0502 becomes the bytes 02
// 05.
void Put16(std::string &out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string &out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Ids are four bytes: short ones padded with spaces, long ones cut.
void PutId(std::string &out, const std::string &id) {
  std::string four = id.substr(0, 4);
  while (four.size() < 4) four.push_back(' ');
  out += four;
}

// A 20-byte name field, zero-filled.
void PutName(std::string &out, const std::string &name) {
  std::string field = name.substr(0, 20);
  field.resize(20, '\0');
  out += field;
}

}  // namespace

// Loop points count from the sample's own first frame; BuildHydra() adds the sample's position.
// The returned index is the one the other sample calls take.
int Sf2Fixture::AddSample(const std::string &name, const std::vector<int16_t> &frames, uint32_t rate,
                          uint32_t loopStart, uint32_t loopEnd, uint8_t originalPitch, uint16_t type) {
  samples_.push_back({name, frames, rate, loopStart, loopEnd, originalPitch, type, false, 0, 0, 0, 0});
  return static_cast<int>(samples_.size()) - 1;
}

int Sf2Fixture::AddInstrument(const std::string &name) {
  instruments_.push_back({name, 0, 0, {}});
  return static_cast<int>(instruments_.size()) - 1;
}

void Sf2Fixture::AddInstrumentZone(int instrument, const std::vector<Gen> &gens, int modulators) {
  instruments_[instrument].zones.push_back({gens, modulators});
}

int Sf2Fixture::AddPreset(const std::string &name, uint16_t program, uint16_t bank) {
  presets_.push_back({name, program, bank, {}});
  return static_cast<int>(presets_.size()) - 1;
}

void Sf2Fixture::AddPresetZone(int preset, const std::vector<Gen> &gens, int modulators) {
  presets_[preset].zones.push_back({gens, modulators});
}

// These positions count from the start of the whole sample data and go into the header unchanged,
// so a test can point outside the data. The frames themselves don't move, nor do the samples after
// them.
Sf2Fixture &Sf2Fixture::SamplePositions(int sample, uint32_t start, uint32_t end, uint32_t loopStart,
                                        uint32_t loopEnd) {
  Sample &s = samples_[sample];
  s.positionsSet = true;
  s.start = start;
  s.end = end;
  s.absLoopStart = loopStart;
  s.absLoopEnd = loopEnd;
  return *this;
}

Sf2Fixture &Sf2Fixture::SampleRate(int sample, uint32_t rate) {
  samples_[sample].rate = rate;
  return *this;
}

// Sums the lengths and padding of the samples before this one: after samples of 100 and 50 frames,
// the third starts at 100 + 46 + 50 + 46 = 242. Positions set by SamplePositions() are ignored.
uint32_t Sf2Fixture::SampleStart(int sample) const {
  uint32_t start = 0;
  for (int i = 0; i < sample; i++) start += static_cast<uint32_t>(samples_[i].frames.size()) + kPadFrames;
  return start;
}

// The bag number runs across all owners of the list, not within one preset or instrument. The
// number just past the last zone addresses the closing bag.
Sf2Fixture &Sf2Fixture::BagGenIndex(bool preset, int bag, uint16_t index) {
  bagOverrides_.push_back({preset, {bag, index}});
  return *this;
}

// For a LIST chunk the id is its type, such as "pdta", and "RIFF" addresses the outermost size. If
// an id is given twice, the last size wins.
Sf2Fixture &Sf2Fixture::ChunkSize(const std::string &id, uint32_t declared) {
  sizeOverrides_.push_back({id, declared});
  return *this;
}

// The size field follows the replaced body unless ChunkSize() overrides it too. If an id is given
// twice, the first body wins.
Sf2Fixture &Sf2Fixture::ChunkBody(const std::string &id, const std::string &body) {
  bodyOverrides_.push_back({id, body});
  return *this;
}

std::string Sf2Fixture::Body(const std::string &id, const std::string &built) const {
  for (const auto &o : bodyOverrides_) {
    if (o.first == id) return o.second;
  }
  return built;
}

std::string Sf2Fixture::Chunk(const std::string &id, const std::string &body) const {
  std::string out;
  PutId(out, id);
  uint32_t size = static_cast<uint32_t>(body.size());
  for (const auto &o : sizeOverrides_) {
    if (o.first == id) size = o.second;
  }
  Put32(out, size);
  out += body;
  // Chunks start on even offsets. The padding byte isn't counted in the size field: a body of 3
  // bytes declares 3 and takes up 12 bytes with its header.
  if (body.size() & 1) out.push_back('\0');
  return out;
}

std::string Sf2Fixture::List(const std::string &type, const std::string &body) const {
  std::string out;
  PutId(out, "LIST");
  // The four bytes of the list type belong to the declared size. No padding is needed here,
  // because the chunks inside already have even lengths.
  uint32_t size = static_cast<uint32_t>(body.size() + 4);
  for (const auto &o : sizeOverrides_) {
    if (o.first == type) size = o.second;
  }
  Put32(out, size);
  PutId(out, type);
  return out + body;
}

Sf2Fixture::Hydra Sf2Fixture::BuildHydra() const {
  Hydra h;
  // The preset and instrument lists share one shape: header records
  // pointing at bags, bags pointing at generators and modulators.
  auto build = [this](const std::vector<Owner> &owners, bool preset, std::string &headers, std::string &bags,
                      std::string &mods, std::string &gens) {
    // Running record counts over the whole list. Each header and bag stores the current count as
    // its first index, so it must be written before the records it points at.
    int bag = 0, gen = 0, mod = 0;
    auto bagRecord = [&](int index) {
      uint16_t genIndex = static_cast<uint16_t>(gen);
      for (const auto &o : bagOverrides_) {
        if (o.first == preset && o.second.first == index) genIndex = o.second.second;
      }
      Put16(bags, genIndex);                    // wGenNdx
      Put16(bags, static_cast<uint16_t>(mod));  // wModNdx
    };
    auto header = [&](const std::string &name, uint16_t program, uint16_t bank) {
      PutName(headers, name);
      if (preset) {
        Put16(headers, program);                     // wPreset
        Put16(headers, bank);                        // wBank
        Put16(headers, static_cast<uint16_t>(bag));  // wPresetBagNdx
        Put32(headers, 0);                           // dwLibrary
        Put32(headers, 0);                           // dwGenre
        Put32(headers, 0);                           // dwMorphology
      } else {
        Put16(headers, static_cast<uint16_t>(bag));  // wInstBagNdx
      }
    };
    for (const Owner &owner : owners) {
      header(owner.name, owner.program, owner.bank);
      for (const Zone &zone : owner.zones) {
        bagRecord(bag);
        bag++;
        for (const Gen &g : zone.gens) {
          Put16(gens, g.oper);    // sfGenOper
          Put16(gens, g.amount);  // genAmount
          gen++;
        }
        for (int m = 0; m < zone.modulators; m++) {
          // sfModSrcOper, sfModDestOper, modAmount, sfModAmtSrcOper, sfModTransOper
          Put16(mods, 0x0502);
          Put16(mods, 48);
          Put16(mods, 960);
          Put16(mods, 0);
          Put16(mods, 0);
          mod++;
        }
      }
    }
    // The closing records give the last real entry an end, since a range runs up to the next
    // record's index. With two zones of 3 and 1 generators, the bags hold 0 and 3, and the closing
    // bag holds 4.
    header(preset ? "EOP" : "EOI", 0, 0);
    bagRecord(bag);
    // One zeroed record each: five 16-bit fields for a modulator, two for a generator.
    mods += std::string(10, '\0');
    gens += std::string(4, '\0');
  };
  build(presets_, true, h.phdr, h.pbag, h.pmod, h.pgen);
  build(instruments_, false, h.inst, h.ibag, h.imod, h.igen);

  uint32_t start = 0;
  for (const Sample &s : samples_) {
    uint32_t frames = static_cast<uint32_t>(s.frames.size());
    PutName(h.shdr, s.name);
    Put32(h.shdr, s.positionsSet ? s.start : start);                       // dwStart
    Put32(h.shdr, s.positionsSet ? s.end : start + frames);                // dwEnd
    Put32(h.shdr, s.positionsSet ? s.absLoopStart : start + s.loopStart);  // dwStartloop
    Put32(h.shdr, s.positionsSet ? s.absLoopEnd : start + s.loopEnd);      // dwEndloop
    Put32(h.shdr, s.rate);                                                 // dwSampleRate
    h.shdr.push_back(static_cast<char>(s.pitch));                          // byOriginalPitch
    h.shdr.push_back('\0');                                                // chPitchCorrection
    Put16(h.shdr, 0);                                                      // wSampleLink
    Put16(h.shdr, s.type);                                                 // sfSampleType
    // Advances by the real frame count even when the positions were overridden, so later samples
    // still match their data.
    start += frames + kPadFrames;
  }
  PutName(h.shdr, "EOS");
  // Fills the closing record to 46 bytes: 20 for the name and 26 for the fields after it.
  h.shdr += std::string(26, '\0');
  return h;
}

std::string Sf2Fixture::Bytes() const {
  std::string info;
  std::string ifil;
  Put16(ifil, 2);  // major version
  Put16(ifil, 1);  // minor version
  info += Chunk("ifil", ifil);
  // The explicit length keeps the terminating zero, which a plain string literal would lose, and
  // makes the body an even 8 bytes.
  info += Chunk("isng", std::string("EMU8000\0", 8));
  info += Chunk("INAM", std::string("Fixture\0", 8));

  std::string smpl;
  for (const Sample &s : samples_) {
    for (int16_t v : s.frames) Put16(smpl, static_cast<uint16_t>(v));
    smpl += std::string(kPadFrames * 2, '\0');
  }

  Hydra h = BuildHydra();
  std::string pdta;
  pdta += Chunk("phdr", Body("phdr", h.phdr));
  pdta += Chunk("pbag", Body("pbag", h.pbag));
  pdta += Chunk("pmod", Body("pmod", h.pmod));
  pdta += Chunk("pgen", Body("pgen", h.pgen));
  pdta += Chunk("inst", Body("inst", h.inst));
  pdta += Chunk("ibag", Body("ibag", h.ibag));
  pdta += Chunk("imod", Body("imod", h.imod));
  pdta += Chunk("igen", Body("igen", h.igen));
  pdta += Chunk("shdr", Body("shdr", h.shdr));

  std::string body;
  PutId(body, "sfbk");
  body += List("INFO", info);
  body += List("sdta", Chunk("smpl", Body("smpl", smpl)));
  body += List("pdta", pdta);

  std::string out;
  PutId(out, "RIFF");
  // The form type is already in the body, so nothing is added here, unlike in List().
  uint32_t size = static_cast<uint32_t>(body.size());
  for (const auto &o : sizeOverrides_) {
    if (o.first == "RIFF") size = o.second;
  }
  Put32(out, size);
  return out + body;
}

bool Sf2Fixture::WriteTo(const std::string &path) const {
  std::string bytes = Bytes();
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failed close counts as failure because
  // buffered bytes may only be written then.
  return fclose(f) == 0 && ok;
}

std::vector<int16_t> Sf2Fixture::Ramp(int frames, int step) {
  std::vector<int16_t> out;
  // Starts at one step, not at zero, and wraps past the 16-bit range: with a step of 1000, frame
  // 32 is 33000, stored as -32536.
  for (int k = 0; k < frames; k++) out.push_back(static_cast<int16_t>(static_cast<uint16_t>((k + 1) * step)));
  return out;
}
