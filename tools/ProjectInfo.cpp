/*
 * Builds one JSON document that describes a loaded project: its settings, samples, SoundFont
 * banks, instruments, song data, tables and log. ProjectInfoJson runs the section writers in order
 * on one shared stream, and each of them ends its members with a comma, which is why the log,
 * closing without one, has to come last. Samples, banks, tables and the table ratio are read from
 * global singletons rather than from the project passed in, so the text fits only the project
 * loaded at that moment. Names and other free text pass through JsonString, which keeps the
 * document valid whatever bytes they hold.
 */
#include "tools/ProjectInfo.h"

#include "engine/SyncMaster.h"
#include "foundation/FileSystem.h"
#include "foundation/Variable.h"
#include "foundation/VariableContainer.h"
#include "model/I_Instrument.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/Song.h"
#include "model/TableHolder.h"
#include "samples/SamplePool.h"
#include "samples/SoundFontBank.h"
#include "samples/SoundFontManager.h"
#include "samples/SoundFontPreset.h"
#include "samples/SoundSource.h"
#include "session/ProjectSession.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

// Two upper-case digits of the low byte: 10 gives "0A", and a negative value wraps, so -1 gives
// "FF".
std::string Hex2(int value) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02X", value & 0xFF);
  return text;
}

std::string Hex4(int value) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04X", value & 0xFFFF);
  return text;
}

// The four characters of a command are packed with the first in the lowest byte: 0x44434241 gives
// "ABCD". The result has four characters whatever they are, so callers escape it through
// JsonString.
std::string CommandText(uint32_t code) {
  std::string text;
  for (int i = 0; i < 4; i++) text += static_cast<char>((code >> (8 * i)) & 0xFF);
  return text;
}

// ["CODE", "PARAM"] pairs for the commands that are set.
void Commands(std::ostringstream &out, const uint32_t *const *codes, const unsigned short *const *params, int columns,
              int index) {
  out << "\"commands\": [";
  bool first = true;
  for (int c = 0; c < columns; c++) {
    uint32_t code = codes[c][index];
    // A parameter left behind without a command still counts as content and is listed. Skipped
    // columns leave no gap, so a pair does not tell which column it came from: a step with only
    // its second command set lists a single pair.
    if (code == CMD_NONE && params[c][index] == 0) continue;
    out << (first ? "" : ", ") << "[" << JsonString(CommandText(code)) << ", \"" << Hex4(params[c][index]) << "\"]";
    first = false;
  }
  out << "]";
}

// Integers and booleans become bare JSON values; every other type goes out as a quoted string,
// with a null string written as "".
void VariableValue(std::ostringstream &out, Variable *variable) {
  switch (variable->GetType()) {
    case Variable::INT:
      out << variable->GetInt();
      break;
    case Variable::BOOL:
      out << (variable->GetBool() ? "true" : "false");
      break;
    default:
      out << JsonString(variable->GetString() ? variable->GetString() : "");
      break;
  }
}

void Settings(std::ostringstream &out, Project *project) {
  const char *names[] = {"tempo", "master", "transpose"};
  for (const char *name : names) {
    // A setting the project lacks is written as null, so a reader finds the same keys either way.
    Variable *variable = project->FindVariable(name);
    out << "  " << JsonString(name) << ": ";
    if (variable)
      VariableValue(out, variable);
    else
      out << "null";
    out << ",\n";
  }
  out << "  \"tableRatio\": " << SyncMaster::GetInstance()->GetTableRatio() << ",\n";
}

void Samples(std::ostringstream &out, const ProjectSession &project) {
  SamplePool *pool = SamplePool::GetInstance();
  char **names = pool->GetNames();
  out << "  \"samples\": [";
  // The index is the sample's slot in the pool, which names and sources share. A slot without a
  // source still gets an entry, with index and name only, so that the numbering has no holes.
  for (int i = 0; i < pool->GetNameListSize(); i++) {
    SoundSource *source = pool->GetSource(i);
    out << (i ? ",\n" : "\n") << "    {\"index\": " << i << ", \"name\": " << JsonString(names[i] ? names[i] : "");
    if (source && source->IsMulti()) {
      // A SoundFont preset: its sizes are per note, its bank is listed below.
      out << ", \"multi\": true";
    } else if (source) {
      out << ", \"frames\": " << source->GetSize(-1) << ", \"channels\": " << source->GetChannelCount(-1)
          << ", \"rate\": " << source->GetSampleRate(-1);
    }
    out << "}";
  }
  out << (pool->GetNameListSize() ? "\n  ],\n" : "],\n");
  out << "  \"failedSamples\": [";
  const std::vector<ProjectSession::FailedSample> &failed = project.GetFailedSamples();
  for (size_t i = 0; i < failed.size(); i++) out << (i ? ", " : "") << JsonString(failed[i].name);
  out << "],\n";
}

// Every bank of the sample folder as the pool took it: a bank that got a
// slot with exactly the presets that are entries of the pool (what plays),
// one that was refused with the reason and no presets.
void SoundFonts(std::ostringstream &out, const ProjectSession &project) {
  const std::vector<SamplePoolLoad::Bank> &banks = project.GetBanks();
  SamplePool *pool = SamplePool::GetInstance();
  SoundFontReader &reader = SoundFontManager::GetInstance()->GetReader();
  out << "  \"soundfonts\": [";
  for (size_t i = 0; i < banks.size(); i++) {
    const SamplePoolLoad::Bank &entry = banks[i];
    out << (i ? ",\n" : "\n") << "    {\"file\": " << JsonString(entry.name);
    SoundFontBank *bank = entry.slot >= 0 ? reader.GetBank(entry.slot) : nullptr;
    if (!bank) {
      // The error text doubles as the mark of a bank that was not taken, so an empty reason is
      // replaced rather than written as an empty string.
      const std::string reason = entry.result.Reason();
      out << ", \"error\": " << JsonString(reason.empty() ? "not read" : reason) << "}";
      continue;
    }
    std::vector<int> presets;
    for (int k = 0; k < pool->GetNameListSize(); k++) {
      SoundSource *source = pool->GetSource(k);
      // The cast relies on every multi source in the pool being a SoundFontPreset. A new class
      // that also answers true to IsMulti would need telling apart here first.
      SoundFontPreset *preset = source && source->IsMulti() ? static_cast<SoundFontPreset *>(source) : nullptr;
      if (preset && preset->GetBank() == entry.slot) presets.push_back(preset->GetPreset());
    }
    // Sorting by preset index lists the presets in the bank's own header order, whatever order the
    // pool holds them in.
    std::sort(presets.begin(), presets.end());
    out << ", \"presets\": [";
    const SoundFontPresetHeader *headers = bank->GetPresetHeaders();
    for (size_t p = 0; p < presets.size(); p++) {
      const int index = presets[p];
      int notes = 0;
      // Counts the MIDI keys, 0 to 127, for which the preset has at least one zone; each
      // comparison adds 0 or 1. A preset covering keys 21 to 108 gives 88, however many zones
      // overlap on a key.
      for (int key = 0; key < 128; key++) notes += bank->FirstZone(index, key) != nullptr;
      // The index only finds the header. The bank and program numbers written are those stored in
      // the header, and they may differ from the index and from the bank's slot.
      out << (p ? ",\n" : "\n") << "      {\"name\": " << JsonString(headers[index].name)
          << ", \"bank\": " << headers[index].bank << ", \"program\": " << headers[index].preset
          << ", \"notes\": " << notes << "}";
    }
    out << (presets.empty() ? "]}" : "\n    ]}");
  }
  out << (banks.empty() ? "],\n" : "\n  ],\n");
}

void Instruments(std::ostringstream &out, Project *project) {
  InstrumentBank *bank = project->GetInstrumentBank();
  out << "  \"instruments\": [";
  bool first = true;
  for (int i = 0; i < INSTRUMENT_COUNT; i++) {
    I_Instrument *instrument = bank->GetInstrument(i);
    if (!instrument) continue;
    // An instrument whose sample is missing is listed with the name it
    // wants, so that the musician sees what to put back.
    const std::string &missing = bank->GetMissingSample(i);
    if (instrument->IsEmpty() && missing.empty()) continue;
    bool sample = instrument->GetType() == IT_SAMPLE;
    // Anything that is not a sample instrument is labelled Midi, so a third instrument type would
    // need its own case here.
    out << (first ? "\n" : ",\n") << "    {\"id\": \"" << Hex2(i) << "\", \"type\": \"" << (sample ? "Sample" : "Midi")
        << "\"";
    if (sample && !missing.empty()) {
      out << ", \"sample\": null, \"missingSample\": " << JsonString(missing);
    } else if (sample) {
      const char *name = instrument->GetName();
      out << ", \"sample\": " << JsonString(name ? name : "");
    }
    out << ", \"parameters\": {";
    bool firstParam = true;
    // The instrument is itself a list of variables, so its parameters come out in list order. The
    // flag changes only after an item is written, so a skipped null item leaves no stray comma.
    for (T_SimpleList<Variable>::Node *node = instrument->FirstNode(); node; node = node->next) {
      if (!node->item) continue;
      out << (firstParam ? "" : ", ") << JsonString(node->item->GetName()) << ": ";
      VariableValue(out, node->item);
      firstParam = false;
    }
    out << "}}";
    first = false;
  }
  out << (first ? "],\n" : "\n  ],\n");
}

void SongRows(std::ostringstream &out, Song *song) {
  out << "  \"song\": [";
  bool first = true;
  for (int row = 0; row < SONG_ROW_COUNT; row++) {
    // Cells are stored row by row, one byte per channel: row 2 starts at 2 * SONG_CHANNEL_COUNT.
    const unsigned char *cells = song->data + row * SONG_CHANNEL_COUNT;
    bool used = false;
    for (int c = 0; c < SONG_CHANNEL_COUNT; c++) used = used || cells[c] != EMPTY_VALUE;
    // Empty rows are left out, so each entry carries its row number in hex (row 31 is "1F").
    // Within a row, empty cells stay as null, so that the position in the array is the channel.
    if (!used) continue;
    out << (first ? "\n" : ",\n") << "    {\"row\": \"" << Hex2(row) << "\", \"chains\": [";
    for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
      out << (c ? ", " : "");
      if (cells[c] == EMPTY_VALUE)
        out << "null";
      else
        out << "\"" << Hex2(cells[c]) << "\"";
    }
    out << "]}";
    first = false;
  }
  out << (first ? "],\n" : "\n  ],\n");
}

void Chains(std::ostringstream &out, Song *song) {
  out << "  \"chains\": [";
  bool first = true;
  for (int n = 0; n < CHAIN_COUNT; n++) {
    // The used flag decides, not the content: a chain marked used but without phrases is listed
    // with an empty step array.
    if (!song->chains.isUsed[n]) continue;
    out << (first ? "\n" : ",\n") << "    {\"id\": \"" << Hex2(n) << "\", \"steps\": [";
    bool firstStep = true;
    for (int s = 0; s < STEPS_PER_CHAIN; s++) {
      // Phrase and transpose sit in parallel arrays under this index: chain 2, step 3 is entry 2 *
      // STEPS_PER_CHAIN + 3.
      int i = n * STEPS_PER_CHAIN + s;
      if (song->chains.data[i] == EMPTY_VALUE) continue;
      // The transpose is written as its raw byte, so -1 reads "FF".
      out << (firstStep ? "" : ", ") << "{\"step\": " << s << ", \"phrase\": \"" << Hex2(song->chains.data[i])
          << "\", \"transpose\": \"" << Hex2(song->chains.transpose[i]) << "\"}";
      firstStep = false;
    }
    out << "]}";
    first = false;
  }
  out << (first ? "],\n" : "\n  ],\n");
}

void Phrases(std::ostringstream &out, Song *song) {
  PhraseBank &p = song->phrases;
  // The columns are gathered as pointers so that Commands can serve both phrases, with two
  // columns, and tables, with three. Both arrays must keep the same column order, since a code is
  // paired with its parameter by position.
  const uint32_t *codes[] = {p.cmd1, p.cmd2};
  const unsigned short *params[] = {p.param1, p.param2};
  out << "  \"phrases\": [";
  bool first = true;
  for (int n = 0; n < PHRASE_COUNT; n++) {
    if (!p.isUsed[n]) continue;
    out << (first ? "\n" : ",\n") << "    {\"id\": \"" << Hex2(n) << "\", \"steps\": [";
    bool firstStep = true;
    for (int s = 0; s < STEPS_PER_PHRASE; s++) {
      int i = n * STEPS_PER_PHRASE + s;
      // A step is dropped only when all six fields are blank, so one holding nothing but a
      // parameter is still listed.
      bool empty = p.note[i] == EMPTY_VALUE && p.instr[i] == EMPTY_VALUE && p.cmd1[i] == CMD_NONE &&
                   p.cmd2[i] == CMD_NONE && p.param1[i] == 0 && p.param2[i] == 0;
      if (empty) continue;
      out << (firstStep ? "\n" : ",\n") << "      {\"step\": " << s << ", \"note\": ";
      // Notes are decimal numbers while instruments are hex ids. The cast to int matters because a
      // stream prints character types as characters.
      if (p.note[i] == EMPTY_VALUE)
        out << "null";
      else
        out << static_cast<int>(p.note[i]);
      out << ", \"instrument\": ";
      if (p.instr[i] == EMPTY_VALUE)
        out << "null";
      else
        out << "\"" << Hex2(p.instr[i]) << "\"";
      out << ", ";
      Commands(out, codes, params, 2, i);
      out << "}";
      firstStep = false;
    }
    out << (firstStep ? "]}" : "\n    ]}");
    first = false;
  }
  out << (first ? "],\n" : "\n  ],\n");
}

void Tables(std::ostringstream &out) {
  TableHolder *holder = TableHolder::GetInstance();
  out << "  \"tables\": [";
  bool first = true;
  for (int n = 0; n < TABLE_COUNT; n++) {
    Table &table = holder->GetTable(n);
    // Tables are selected by content, unlike chains and phrases, which go by their used flags.
    if (TableHolder::IsEmpty(table)) continue;
    const uint32_t *codes[] = {table.cmd1, table.cmd2, table.cmd3};
    const unsigned short *params[] = {table.param1, table.param2, table.param3};
    out << (first ? "\n" : ",\n") << "    {\"id\": \"" << Hex2(n) << "\", \"rows\": [";
    bool firstRow = true;
    for (int r = 0; r < TABLE_STEPS; r++) {
      bool empty = true;
      // A row is kept as soon as one of its three columns has a command or a non-zero parameter.
      for (int c = 0; c < 3; c++) empty = empty && codes[c][r] == CMD_NONE && params[c][r] == 0;
      if (empty) continue;
      out << (firstRow ? "" : ", ") << "{\"row\": " << r << ", ";
      Commands(out, codes, params, 3, r);
      out << "}";
      firstRow = false;
    }
    out << "]}";
    first = false;
  }
  out << (first ? "],\n" : "\n  ],\n");
}

}  // namespace

namespace {

// Length of the well-formed UTF-8 sequence at text[at] (2 to 4 bytes), or 0
// when the bytes there are not one: overlong forms, surrogates and code
// points past U+10FFFF count as not well-formed.
size_t Utf8Length(const std::string &text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length;
  unsigned low = 0x80, high = 0xBF;  // the allowed range of the second byte
  // Leads C0 and C1 are excluded because they could only start overlong forms, and 80 to BF
  // because they are continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The second byte settles the special cases: E0 80 AF would be an overlong "/", and ED A0 80
    // the surrogate U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 followed by less than 90 would encode a value below U+10000, which fits in three bytes;
    // F4 90 would start at U+110000, past the last code point.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is rejected before its missing bytes are read.
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; i++) {
    const unsigned char c = static_cast<unsigned char>(text[at + i]);
    // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

}  // namespace

std::string JsonString(const std::string &text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x80 && Utf8Length(text, i)) {
      const size_t length = Utf8Length(text, i);
      out.append(text, i, length);
      // One less than the length, because the loop's own step moves past the last byte.
      i += length - 1;
    } else if (c < 0x20 || c >= 0x7F) {
      // A byte that is no character: its value as a code point keeps the
      // document valid and the name recognisable.
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Without a loaded project, only the folder, the save file flag, the caller's members and the log
// are written. The members text is inserted as it stands, so it must be empty or hold complete
// JSON members, each followed by a comma, because the log key comes straight after it.
std::string ProjectInfoJson(const ProjectSession &project, const std::vector<std::string> &log,
                            const std::string &members) {
  std::ostringstream out;
  Project *p = project.GetProject();
  out << "{\n";
  out << "  \"folder\": " << JsonString(project.GetFolder()) << ",\n";
  out << "  \"saveFile\": " << (project.GetSaveFile() != ProjectSession::SAVE_FILE_NONE ? "true" : "false") << ",\n";
  if (p) {
    Settings(out, p);
    Samples(out, project);
    SoundFonts(out, project);
    Instruments(out, p);
    SongRows(out, p->song);
    Chains(out, p->song);
    Phrases(out, p->song);
    Tables(out);
  }
  out << members;
  out << "  \"log\": [";
  for (size_t i = 0; i < log.size(); i++) out << (i ? ",\n    " : "\n    ") << JsonString(log[i]);
  out << (log.empty() ? "]\n" : "\n  ]\n");
  out << "}\n";
  return out.str();
}
