#include "samples/SoundFontBank.h"

#include "samples/ByteReader.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The generators the program reads; every other one (and every modulator)
// is read past: the sample engine has its own filter, envelopes and tuning.
enum {
  GEN_START_OFFSET = 0,
  GEN_END_OFFSET = 1,
  GEN_LOOP_START_OFFSET = 2,
  GEN_LOOP_END_OFFSET = 3,
  GEN_START_COARSE_OFFSET = 4,
  GEN_END_COARSE_OFFSET = 12,
  GEN_INSTRUMENT = 41,
  GEN_KEY_RANGE = 43,
  GEN_VELOCITY_RANGE = 44,
  GEN_LOOP_START_COARSE_OFFSET = 45,
  GEN_LOOP_END_COARSE_OFFSET = 50,
  GEN_SAMPLE_ID = 53,
  GEN_SAMPLE_MODES = 54,
  GEN_OVERRIDING_ROOT_KEY = 58,
  GEN_COUNT = 61
};

const uint16_t kRomSample = 0x8000;

// Record sizes of the "pdta" chunks; anything else is a broken file.
const uint32_t kPhdrSize = 38;
const uint32_t kBagSize = 4;
const uint32_t kModSize = 10;
const uint32_t kGenSize = 4;
const uint32_t kInstSize = 22;
const uint32_t kShdrSize = 46;

// Pairs of a preset zone with an instrument zone looked at while resolving;
// bounds the time a hostile file can take.
const uint64_t kMaxPairs = 1u << 22;

uint32_t FourCC(const char *id) {
  return static_cast<uint32_t>(static_cast<unsigned char>(id[0])) |
         (static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 8) |
         (static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(id[3])) << 24);
}

uint16_t Le16(const unsigned char *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Le32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool Read32(I_ByteReader &in, uint64_t offset, uint32_t &value) {
  unsigned char b[4];
  bool ok = in.ReadAt(offset, b, 4);
  value = Le32(b);
  return ok;
}

void Name(char out[21], const unsigned char *field) {
  memcpy(out, field, 20);
  out[20] = '\0';
}

int64_t Clamp(int64_t v, int64_t low, int64_t high) { return v < low ? low : (v > high ? high : v); }

// Where a chunk's body lies in the source.
struct ChunkRef {
  bool found = false;
  uint64_t offset = 0;
  uint32_t size = 0;
};

// The records of one "pdta" chunk, read in one piece. The chunk has been
// checked to lie inside its list and the file, and to hold a whole number
// of records, at least the terminal one.
class Records {
public:
  bool Read(I_ByteReader &in, const ChunkRef &chunk, uint32_t recordSize) {
    if (!chunk.found || chunk.size < recordSize || chunk.size % recordSize != 0) return false;
    bytes_.assign(chunk.size, 0);
    size_ = recordSize;
    count_ = chunk.size / recordSize;
    return in.ReadAt(chunk.offset, bytes_.data(), chunk.size);
  }
  uint32_t Count() const { return count_; }
  // Record i; i < Count().
  const unsigned char *At(uint32_t i) const { return bytes_.data() + static_cast<size_t>(i) * size_; }

private:
  std::vector<unsigned char> bytes_;
  uint32_t size_ = 1;
  uint32_t count_ = 0;
};

struct Bag {
  uint16_t gen;
  uint16_t mod;
};

struct Generator {
  uint16_t oper;
  uint16_t amount;
};

// The generators of one zone as the 2.01 rules read them: a key range only
// as the first generator, a velocity range only first or right after the
// key range, nothing after the generator that links the zone (instrument
// or sample), the last of a repeated generator.
struct ZoneGenerators {
  bool set[GEN_COUNT];
  uint16_t amount[GEN_COUNT];
  int link;  // instrument or sample index; -1 for a zone without one

  void Read(const std::vector<Generator> &gens, uint32_t begin, uint32_t end, uint16_t linkOper) {
    memset(set, 0, sizeof set);
    memset(amount, 0, sizeof amount);
    link = -1;
    for (uint32_t k = begin; k < end; k++) {
      const Generator &g = gens[k];
      if (g.oper == GEN_KEY_RANGE && k != begin) continue;
      if (g.oper == GEN_VELOCITY_RANGE && k != begin && !(k == begin + 1 && gens[begin].oper == GEN_KEY_RANGE)) {
        continue;
      }
      if (g.oper == linkOper) {
        link = g.amount;
        break;
      }
      if (g.oper < GEN_COUNT) {
        set[g.oper] = true;
        amount[g.oper] = g.amount;
      }
    }
  }

  // A local zone's generators replace the global zone's; the global zone
  // supplies the rest.
  void Inherit(const ZoneGenerators &global) {
    for (int g = 0; g < GEN_COUNT; g++) {
      if (!set[g] && global.set[g]) {
        set[g] = true;
        amount[g] = global.amount[g];
      }
    }
  }

  int64_t Signed(int g) const { return set[g] ? static_cast<int16_t>(amount[g]) : 0; }

  // The inclusive range of a range generator; 0..127 when it is not set.
  void Range(int g, int &low, int &high) const {
    low = 0;
    high = 127;
    if (!set[g]) return;
    low = amount[g] & 0xFF;
    high = amount[g] >> 8;
    if (high > 127) high = 127;
  }
};

}  // namespace

// Reads a bank into a SoundFontBank; every method returns false after
// writing the refusal.
class SoundFontParser {
public:
  SoundFontParser(I_ByteReader &in, SoundFontBank &bank, char *error, size_t errorSize)
      : in_(in), bank_(bank), error_(error), errorSize_(errorSize) {}

  bool Run() {
    return Layout() && ReadHydra() && CheckIndices() && ReadSamples() && ResolveInstruments() && ResolvePresets();
  }

private:
  __attribute__((format(printf, 2, 3))) bool Fail(const char *format, ...) {
    if (error_ && errorSize_ > 0) {
      va_list args;
      va_start(args, format);
      vsnprintf(error_, errorSize_, format, args);
      va_end(args);
    }
    return false;
  }

  // Calls visit(id, offset, size) for each chunk in [begin, end). False
  // when a chunk's header or body does not fit in the range.
  template <class Visit>
  bool Scan(uint64_t begin, uint64_t end, Visit visit) {
    uint64_t pos = begin;
    while (pos < end) {
      uint32_t id = 0, size = 0;
      if (end - pos < 8 || !Read32(in_, pos, id) || !Read32(in_, pos + 4, size)) return false;
      uint64_t body = pos + 8;
      if (size > end - body) return false;
      visit(id, body, size);
      // An odd-sized chunk is followed by a pad byte, which a last chunk
      // may leave out.
      pos = body + size + (size & 1);
    }
    return true;
  }

  bool Layout() {
    const uint64_t length = in_.Length();
    uint32_t riff = 0, riffSize = 0, form = 0;
    if (!Read32(in_, 0, riff) || !Read32(in_, 8, form) || riff != FourCC("RIFF") || form != FourCC("sfbk")) {
      return Fail("not a SoundFont bank");
    }
    Read32(in_, 4, riffSize);
    if (riffSize < 4 || riffSize > length - 8) return Fail("bad RIFF size");

    ChunkRef sdta, pdta;
    bool listsFit = true;
    bool ok = Scan(12, 8 + static_cast<uint64_t>(riffSize), [&](uint32_t id, uint64_t body, uint32_t size) {
      if (id != FourCC("LIST")) return;
      uint32_t type = 0;
      if (size < 4 || !Read32(in_, body, type)) {
        listsFit = false;
        return;
      }
      ChunkRef *list = type == FourCC("sdta") ? &sdta : (type == FourCC("pdta") ? &pdta : nullptr);
      if (list && !list->found) {
        list->found = true;
        list->offset = body + 4;
        list->size = size - 4;
      }
    });
    if (!ok || !listsFit) return Fail("bad chunk size");
    if (!sdta.found) return Fail("missing sdta list");
    if (!pdta.found) return Fail("missing pdta list");

    ChunkRef smpl;
    ok = Scan(sdta.offset, sdta.offset + sdta.size, [&](uint32_t id, uint64_t body, uint32_t size) {
      if (id == FourCC("smpl") && !smpl.found) {
        smpl.found = true;
        smpl.offset = body;
        smpl.size = size;
      }
    });
    if (!ok) return Fail("bad chunk size in sdta");
    if (!smpl.found) return Fail("missing smpl chunk");
    if (smpl.size < 2) return Fail("empty smpl chunk");
    bank_.sampleDataOffset_ = smpl.offset;
    bank_.sampleFrames_ = smpl.size / 2;

    const char *names[] = {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};
    ok = Scan(pdta.offset, pdta.offset + pdta.size, [&](uint32_t id, uint64_t body, uint32_t size) {
      for (int i = 0; i < 9; i++) {
        if (id == FourCC(names[i]) && !hydra_[i].found) {
          hydra_[i].found = true;
          hydra_[i].offset = body;
          hydra_[i].size = size;
        }
      }
    });
    if (!ok) return Fail("bad chunk size in pdta");
    for (int i = 0; i < 9; i++) {
      if (!hydra_[i].found) return Fail("missing %s chunk", names[i]);
    }
    return true;
  }

  bool ReadHydra() {
    const uint32_t sizes[] = {kPhdrSize, kBagSize, kModSize, kGenSize, kInstSize,
                              kBagSize,  kModSize, kGenSize, kShdrSize};
    const char *names[] = {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};
    Records *records[] = {&phdr_, &pbag_, &pmod_, &pgen_, &inst_, &ibag_, &imod_, &igen_, &shdr_};
    for (int i = 0; i < 9; i++) {
      const ChunkRef &c = hydra_[i];
      if (c.size < sizes[i] || c.size % sizes[i] != 0) return Fail("bad %s chunk size %u", names[i], c.size);
      if (!records[i]->Read(in_, c, sizes[i])) return Fail("cannot read %s chunk", names[i]);
    }
    Bags(pbag_, presetBags_);
    Bags(ibag_, instrumentBags_);
    Generators(pgen_, presetGens_);
    Generators(igen_, instrumentGens_);
    return true;
  }

  static void Bags(const Records &r, std::vector<Bag> &out) {
    out.resize(r.Count());
    for (uint32_t i = 0; i < r.Count(); i++) out[i] = {Le16(r.At(i)), Le16(r.At(i) + 2)};
  }

  static void Generators(const Records &r, std::vector<Generator> &out) {
    out.resize(r.Count());
    for (uint32_t i = 0; i < r.Count(); i++) out[i] = {Le16(r.At(i)), Le16(r.At(i) + 2)};
  }

  // Every list's indices rise and stay inside the list they point into, so
  // that a zone [bag i, bag i + 1) is always a valid range.
  bool CheckIndices() {
    if (!CheckHeaderBags(phdr_, 24, presetBags_.size(), presetBagIndex_)) return Fail("bad preset bag index");
    if (!CheckHeaderBags(inst_, 20, instrumentBags_.size(), instrumentBagIndex_)) {
      return Fail("bad instrument bag index");
    }
    if (!CheckBags(presetBags_, pgen_.Count(), pmod_.Count())) return Fail("bad preset generator index");
    if (!CheckBags(instrumentBags_, igen_.Count(), imod_.Count())) return Fail("bad instrument generator index");
    const uint32_t instruments = inst_.Count() - 1;
    for (size_t k = 0; k + 1 < presetGens_.size(); k++) {
      if (presetGens_[k].oper == GEN_INSTRUMENT && presetGens_[k].amount >= instruments) {
        return Fail("bad instrument index %u", presetGens_[k].amount);
      }
    }
    const uint32_t samples = shdr_.Count() - 1;
    for (size_t k = 0; k + 1 < instrumentGens_.size(); k++) {
      if (instrumentGens_[k].oper == GEN_SAMPLE_ID && instrumentGens_[k].amount >= samples) {
        return Fail("bad sample index %u", instrumentGens_[k].amount);
      }
    }
    return true;
  }

  static bool CheckHeaderBags(const Records &headers, uint32_t field, size_t bags, std::vector<uint16_t> &out) {
    out.resize(headers.Count());
    for (uint32_t i = 0; i < headers.Count(); i++) {
      out[i] = Le16(headers.At(i) + field);
      if (i > 0 && out[i] < out[i - 1]) return false;
    }
    return out.back() < bags;
  }

  static bool CheckBags(const std::vector<Bag> &bags, uint32_t gens, uint32_t mods) {
    for (size_t i = 1; i < bags.size(); i++) {
      if (bags[i].gen < bags[i - 1].gen || bags[i].mod < bags[i - 1].mod) return false;
    }
    return bags.back().gen < gens && bags.back().mod < mods;
  }

  bool ReadSamples() {
    const uint32_t count = shdr_.Count() - 1;
    bank_.samples_.resize(count);
    bank_.usable_.assign(count, false);
    bool any = false;
    for (uint32_t i = 0; i < count; i++) {
      const unsigned char *r = shdr_.At(i);
      SoundFontSampleHeader &h = bank_.samples_[i];
      Name(h.name, r);
      h.start = Le32(r + 20);
      h.end = Le32(r + 24);
      h.loopStart = Le32(r + 28);
      h.loopEnd = Le32(r + 32);
      h.sampleRate = Le32(r + 36);
      h.originalPitch = r[40];
      h.pitchCorrection = static_cast<int8_t>(r[41]);
      h.sampleLink = Le16(r + 42);
      h.sampleType = Le16(r + 44);
      // A sample is played only when its whole range, loop included, lies
      // inside "smpl" and it has a rate; a ROM sample's data is not in the
      // file at all.
      bool ok = (h.sampleType & kRomSample) == 0 && h.sampleRate > 0 && h.sampleRate <= INT_MAX && h.start < h.end &&
                h.end <= bank_.sampleFrames_ && h.start <= h.loopStart && h.loopStart <= h.loopEnd &&
                h.loopEnd <= h.end;
      bank_.usable_[i] = ok;
      any = any || ok;
    }
    // A bank none of whose presets could ever sound is refused as a whole.
    if (!any && phdr_.Count() > 1) return Fail("no playable sample");
    return true;
  }

  // Every instrument's zones, resolved once: what a zone plays does not
  // depend on the preset that uses the instrument, only its range does.
  bool ResolveInstruments() {
    const uint32_t instruments = inst_.Count() - 1;
    instrumentZoneBegin_.assign(instruments + 1, 0);
    ZoneGenerators global, local;
    for (uint32_t i = 0; i < instruments; i++) {
      instrumentZoneBegin_[i] = instrumentZones_.size();
      const uint32_t first = instrumentBagIndex_[i], last = instrumentBagIndex_[i + 1];
      bool hasGlobal = false;
      for (uint32_t b = first; b < last; b++) {
        local.Read(instrumentGens_, instrumentBags_[b].gen, instrumentBags_[b + 1].gen, GEN_SAMPLE_ID);
        if (local.link < 0) {
          // Only the first zone may be global; a later zone without a
          // sample is ignored.
          if (b == first) {
            global = local;
            hasGlobal = true;
          }
          continue;
        }
        if (hasGlobal) local.Inherit(global);
        SoundFontZone zone;
        if (Resolve(local, zone)) {
          if (instrumentZones_.size() >= static_cast<size_t>(SoundFontBank::MAX_ZONES)) return Fail("too many zones");
          instrumentZones_.push_back(zone);
        }
      }
    }
    instrumentZoneBegin_[instruments] = instrumentZones_.size();
    return true;
  }

  bool Resolve(const ZoneGenerators &g, SoundFontZone &zone) const {
    const int sample = g.link;
    if (!bank_.usable_[sample]) return false;
    const SoundFontSampleHeader &h = bank_.samples_[sample];
    // The address offsets move the sample's points, bounded to the sample:
    // a zone can play less of a sample, never more.
    const int64_t start = h.start, end = h.end;
    const int64_t s = Clamp(start + g.Signed(GEN_START_OFFSET) + 32768 * g.Signed(GEN_START_COARSE_OFFSET), start, end);
    const int64_t e = Clamp(end + g.Signed(GEN_END_OFFSET) + 32768 * g.Signed(GEN_END_COARSE_OFFSET), s, end);
    const int64_t ls = Clamp(static_cast<int64_t>(h.loopStart) + g.Signed(GEN_LOOP_START_OFFSET) +
                                 32768 * g.Signed(GEN_LOOP_START_COARSE_OFFSET),
                             s, e);
    const int64_t le = Clamp(
        static_cast<int64_t>(h.loopEnd) + g.Signed(GEN_LOOP_END_OFFSET) + 32768 * g.Signed(GEN_LOOP_END_COARSE_OFFSET),
        ls, e);
    if (e == s) return false;
    zone.data = nullptr;
    zone.sample = sample;
    zone.offset = static_cast<int>(s - start);
    zone.length = static_cast<int>(e - s);
    zone.loopStart = static_cast<int>(ls - s);
    zone.loopEnd = static_cast<int>(le - s);
    zone.sampleRate = static_cast<int>(h.sampleRate);
    const int64_t rootOverride = g.Signed(GEN_OVERRIDING_ROOT_KEY);
    if (g.set[GEN_OVERRIDING_ROOT_KEY] && rootOverride >= 0 && rootOverride <= 127) {
      zone.rootKey = static_cast<int>(rootOverride);
    } else {
      // 255 marks an unpitched sample, 128..254 are not pitches at all:
      // both play at their own rate on middle C.
      zone.rootKey = h.originalPitch <= 127 ? h.originalPitch : 60;
    }
    zone.loop = g.set[GEN_SAMPLE_MODES] && (g.amount[GEN_SAMPLE_MODES] & 1) != 0;
    int low, high;
    g.Range(GEN_KEY_RANGE, low, high);
    zone.keyLow = static_cast<uint8_t>(low);
    zone.keyHigh = static_cast<uint8_t>(high);
    g.Range(GEN_VELOCITY_RANGE, low, high);
    zone.velocityLow = static_cast<uint8_t>(low);
    zone.velocityHigh = static_cast<uint8_t>(high);
    return true;
  }

  bool ResolvePresets() {
    const uint32_t presets = phdr_.Count() - 1;
    bank_.presets_.resize(presets);
    bank_.zoneBegin_.assign(presets + 1, 0);
    uint64_t pairs = 0;
    ZoneGenerators global, local;
    for (uint32_t p = 0; p < presets; p++) {
      const unsigned char *r = phdr_.At(p);
      SoundFontPresetHeader &h = bank_.presets_[p];
      Name(h.name, r);
      h.preset = Le16(r + 20);
      h.bank = Le16(r + 22);
      h.bagIndex = Le16(r + 24);
      h.library = Le32(r + 26);
      h.genre = Le32(r + 30);
      h.morphology = Le32(r + 34);

      bank_.zoneBegin_[p] = static_cast<int>(bank_.zones_.size());
      const uint32_t first = presetBagIndex_[p], last = presetBagIndex_[p + 1];
      bool hasGlobal = false;
      for (uint32_t b = first; b < last; b++) {
        local.Read(presetGens_, presetBags_[b].gen, presetBags_[b + 1].gen, GEN_INSTRUMENT);
        if (local.link < 0) {
          if (b == first) {
            global = local;
            hasGlobal = true;
          }
          continue;
        }
        if (hasGlobal) local.Inherit(global);
        int keyLow, keyHigh, velLow, velHigh;
        local.Range(GEN_KEY_RANGE, keyLow, keyHigh);
        local.Range(GEN_VELOCITY_RANGE, velLow, velHigh);
        const size_t zoneFirst = instrumentZoneBegin_[local.link], zoneLast = instrumentZoneBegin_[local.link + 1];
        for (size_t z = zoneFirst; z < zoneLast; z++) {
          if (++pairs > kMaxPairs) return Fail("too many zones");
          SoundFontZone zone = instrumentZones_[z];
          // A note must lie in the preset zone's ranges and in the
          // instrument zone's.
          zone.keyLow = static_cast<uint8_t>(zone.keyLow > keyLow ? zone.keyLow : keyLow);
          zone.keyHigh = static_cast<uint8_t>(zone.keyHigh < keyHigh ? zone.keyHigh : keyHigh);
          zone.velocityLow = static_cast<uint8_t>(zone.velocityLow > velLow ? zone.velocityLow : velLow);
          zone.velocityHigh = static_cast<uint8_t>(zone.velocityHigh < velHigh ? zone.velocityHigh : velHigh);
          if (zone.keyLow > zone.keyHigh || zone.velocityLow > zone.velocityHigh) continue;
          if (bank_.zones_.size() >= static_cast<size_t>(SoundFontBank::MAX_ZONES)) return Fail("too many zones");
          bank_.zones_.push_back(zone);
        }
      }
    }
    bank_.zoneBegin_[presets] = static_cast<int>(bank_.zones_.size());
    bank_.RebuildKeyTable();
    return true;
  }

  I_ByteReader &in_;
  SoundFontBank &bank_;
  char *error_;
  size_t errorSize_;

  ChunkRef hydra_[9];
  Records phdr_, pbag_, pmod_, pgen_, inst_, ibag_, imod_, igen_, shdr_;
  std::vector<Bag> presetBags_, instrumentBags_;
  std::vector<Generator> presetGens_, instrumentGens_;
  std::vector<uint16_t> presetBagIndex_, instrumentBagIndex_;
  std::vector<SoundFontZone> instrumentZones_;
  std::vector<size_t> instrumentZoneBegin_;
};

SoundFontBank::SoundFontBank() : sampleDataOffset_(0), sampleFrames_(0) {}

SoundFontBank *SoundFontBank::Parse(I_ByteReader &in, char *error, size_t errorSize) {
  if (error && errorSize > 0) error[0] = '\0';
  SoundFontBank *bank = new SoundFontBank();
  SoundFontParser parser(in, *bank, error, errorSize);
  if (!parser.Run()) {
    delete bank;
    return nullptr;
  }
  return bank;
}

bool SoundFontBank::IsSampleUsable(int sample) const {
  return sample >= 0 && sample < GetSampleCount() && usable_[sample];
}

void SoundFontBank::MarkSampleUnusable(int sample) {
  if (sample >= 0 && sample < GetSampleCount()) usable_[sample] = false;
}

bool SoundFontBank::Playable(const SoundFontZone &zone, int key, int velocity) const {
  return usable_[zone.sample] && key >= zone.keyLow && key <= zone.keyHigh && velocity >= zone.velocityLow &&
         velocity <= zone.velocityHigh;
}

void SoundFontBank::RebuildKeyTable() {
  const int presets = GetPresetCount();
  keyTable_.assign(static_cast<size_t>(presets) * 128, -1);
  for (int p = 0; p < presets; p++) {
    int *keys = keyTable_.data() + static_cast<size_t>(p) * 128;
    for (int z = zoneBegin_[p]; z < zoneBegin_[p + 1]; z++) {
      const SoundFontZone &zone = zones_[z];
      if (!usable_[zone.sample] || zone.velocityHigh < 127) continue;
      for (int key = zone.keyLow; key <= zone.keyHigh; key++) {
        if (keys[key] < 0) keys[key] = z;
      }
    }
  }
}

int SoundFontBank::FindZones(int preset, int key, int velocity, SoundFontZone *zones, int max) const {
  if (preset < 0 || preset >= GetPresetCount() || key < 0 || key > 127 || velocity < 0 || velocity > 127) return 0;
  int found = 0;
  for (int z = zoneBegin_[preset]; z < zoneBegin_[preset + 1] && found < max; z++) {
    if (Playable(zones_[z], key, velocity)) zones[found++] = zones_[z];
  }
  return found;
}

const SoundFontZone *SoundFontBank::FirstZone(int preset, int key) const {
  if (preset < 0 || preset >= GetPresetCount() || key < 0 || key > 127) return nullptr;
  int z = keyTable_[static_cast<size_t>(preset) * 128 + key];
  return z < 0 ? nullptr : &zones_[z];
}
