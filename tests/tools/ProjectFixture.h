/*
 * Builds a song in memory as flat byte tables and writes it out as a project folder. The setters
 * change the tables or maps and return the fixture, so calls can be chained in any order, and a
 * later call for the same place replaces the earlier one. Nothing reaches the disk until WriteTo,
 * which writes the samples first and then the text from Xml. Xml turns each table into chunks
 * through Data. Indexes are not checked, so the caller must keep them within the tables.
 */
#pragma once

// Writes small project folders for the renderer's tests: WAV samples from
// the suites' WavFixture and a save file "zntrsav.dat" written the way the
// program saves one (DATA chunks of 64 bytes, commands as their four
// characters, parameters little-endian, instrument parameters in container
// order with "sample" first).
//
//   ProjectFixture p(125);
//   p.Sample("tone.wav", WavFixture().Samples16(...).Bytes());
//   p.Instrument(0, "tone.wav", {{"loopmode", "loop"}});
//   p.Note(0, 0, 60, 0).ChainStep(0, 0, 0).Cell(0, 0, 0);
//   p.WriteTo(dir.Path());

#include "support/WavFixture.h"

#include <sys/stat.h>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ProjectFixture {
public:
  typedef std::vector<std::pair<std::string, std::string>> Params;

  // The song table is 256 rows of 8 channels; the other tables hold 4080 steps, which is 255
  // chains or phrases of 16. 0xFF marks an empty entry, while transposes and parameters start at
  // 0.
  explicit ProjectFixture(int tempo = 125)
      : tempo_(tempo), song_(2048, 0xFF), chains_(4080, 0xFF), transposes_(4080, 0), notes_(4080, 0xFF),
        instrs_(4080, 0xFF), cmd1_(4080 * 4), param1_(4080 * 2, 0), cmd2_(4080 * 4), param2_(4080 * 2, 0) {
    // A command takes four bytes a step, so an unset one reads "----".
    for (size_t i = 0; i < cmd1_.size(); i++) cmd1_[i] = cmd2_[i] = '-';
  }

  ProjectFixture &Cell(int row, int channel, int chain) {
    song_[row * 8 + channel] = static_cast<uint8_t>(chain);
    return *this;
  }
  ProjectFixture &ChainStep(int chain, int step, int phrase, int transpose = 0) {
    chains_[chain * 16 + step] = static_cast<uint8_t>(phrase);
    // The cast keeps the low byte, so a transpose of -1 is stored as 0xFF.
    transposes_[chain * 16 + step] = static_cast<uint8_t>(transpose);
    return *this;
  }
  ProjectFixture &Note(int phrase, int step, int note, int instrument) {
    notes_[phrase * 16 + step] = static_cast<uint8_t>(note);
    instrs_[phrase * 16 + step] = static_cast<uint8_t>(instrument);
    return *this;
  }
  // column 1 or 2; code of four characters.
  ProjectFixture &Command(int phrase, int step, int column, const char *code, int param) {
    std::vector<uint8_t> &cmd = column == 1 ? cmd1_ : cmd2_;
    std::vector<uint8_t> &par = column == 1 ? param1_ : param2_;
    int i = phrase * 16 + step;
    // Exactly four characters are read, so a shorter code must not be passed.
    for (int k = 0; k < 4; k++) cmd[i * 4 + k] = static_cast<uint8_t>(code[k]);
    // The low byte goes first: 0x1234 is stored as 0x34, 0x12.
    par[i * 2] = static_cast<uint8_t>(param & 0xFF);
    par[i * 2 + 1] = static_cast<uint8_t>((param >> 8) & 0xFF);
    return *this;
  }
  // Parameters given by name and text, written in the instrument's
  // container order after "sample".
  ProjectFixture &Instrument(int index, const std::string &sample, const Params &params = Params()) {
    instruments_[index] = std::make_pair(sample, params);
    return *this;
  }
  ProjectFixture &Sample(const std::string &name, const std::string &bytes) {
    samples_[name] = bytes;
    return *this;
  }
  // Replaces the whole save file text (for broken files).
  ProjectFixture &SaveText(const std::string &text) {
    saveText_ = text;
    hasSaveText_ = true;
    return *this;
  }
  ProjectFixture &NoSaveFile() {
    noSaveFile_ = true;
    return *this;
  }

  std::string Xml() const {
    // Text given to SaveText stands in for everything built by the other setters. NoSaveFile does
    // not matter here, but in WriteTo it wins over both.
    if (hasSaveText_) return saveText_;
    std::string x = "<ZINTOR>\n<PROJECT VERSION=\"1.3\">\n";
    x += "<PARAMETER NAME=\"tempo\" VALUE=\"" + std::to_string(tempo_) + "\" />\n";
    x += "<PARAMETER NAME=\"master\" VALUE=\"100\" />\n</PROJECT>\n<SONG>\n";
    x += Data("SONG", song_) + Data("CHAINS", chains_) + Data("TRANSPOSES", transposes_);
    x += Data("NOTES", notes_) + Data("INSTRUMENTS", instrs_) + Data("COMMAND1", cmd1_);
    x += Data("PARAM1", param1_) + Data("COMMAND2", cmd2_) + Data("PARAM2", param2_);
    x += "</SONG>\n<INSTRUMENTBANK>\n";
    static const char *const order[] = {
        "volume",    "interpol",   "crush",      "crushdrive",       "downsample",    "root note",   "fine tune",
        "pan",       "filter cut", "filter res", "filter type",      "filter mode",   "start",       "loopmode",
        "loopstart", "end",        "table",      "table automation", "feedback tune", "feedback mix"};
    // The map yields instruments by rising index, and the ID is two hex digits: index 10 becomes
    // "0A".
    for (const auto &entry : instruments_) {
      char id[8];
      std::snprintf(id, sizeof(id), "%02X", entry.first);
      x += std::string("<INSTRUMENT ID=\"") + id + "\" TYPE=\"Sample\">\n";
      x += "<PARAM NAME=\"sample\" VALUE=\"" + entry.second.first + "\" />\n";
      // Going through the fixed order outside and the given parameters inside puts them in
      // container order however the caller listed them. A name that is not in the order list is
      // not written.
      for (const char *name : order)
        for (const auto &param : entry.second.second)
          if (param.first == name) x += "<PARAM NAME=\"" + param.first + "\" VALUE=\"" + param.second + "\" />\n";
      x += "</INSTRUMENT>\n";
    }
    x += "</INSTRUMENTBANK>\n<TABLES />\n<GROOVES>\n";
    std::vector<uint8_t> grooves;
    // Each of the 32 grooves has 16 bytes: two steps of 6 ticks, the rest empty. A 16-step phrase
    // therefore lasts 16 x 6 = 96 ticks, the length the render tests count on.
    for (int g = 0; g < 32; g++) {
      grooves.push_back(6);
      grooves.push_back(6);
      for (int s = 2; s < 16; s++) grooves.push_back(0xFF);
    }
    x += Data("DATA", grooves) + "</GROOVES>\n<MIXER />\n</ZINTOR>\n";
    return x;
  }

  bool WriteTo(const std::string &folder) const {
    // The mkdir results are ignored because the folder may exist already; if it could not be made,
    // opening a file in it fails below. Only the last level of the path is created.
    mkdir(folder.c_str(), 0755);
    std::string samples = folder + "/samples";
    mkdir(samples.c_str(), 0755);
    for (const auto &entry : samples_)
      if (!WriteFile(samples + "/" + entry.first, entry.second)) return false;
    if (noSaveFile_) return true;
    return WriteFile(folder + "/zntrsav.dat", Xml());
  }

  static bool WriteFile(const std::string &path, const std::string &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write, and
    // so that an error while flushing counts as a failure.
    return std::fclose(f) == 0 && ok;
  }

  // A mono 16-bit sample of `frames` frames all holding `value`.
  static std::string ConstantWav(int16_t value, int frames) {
    return WavFixture().Samples16(std::vector<int16_t>(frames, value)).Bytes();
  }

private:
  static std::string Data(const char *name, const std::vector<uint8_t> &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string x = std::string("<") + name + ">\n";
    // 4080 bytes make 63 chunks of 64 and a last one of 48, so the end is capped at the table's
    // size.
    for (size_t start = 0; start < bytes.size(); start += 64) {
      size_t end = start + 64 < bytes.size() ? start + 64 : bytes.size();
      bool same = true;
      for (size_t i = start; i < end; i++) same = same && bytes[i] == bytes[start];
      // A chunk of one repeated value is written as value and length, any other as hex digits.
      // With one cell set on row 0, the first song chunk is hex and the other 31 are VALUE="255"
      // LENGTH="64".
      if (same) {
        x += "<DATA VALUE=\"" + std::to_string(bytes[start]) + "\" LENGTH=\"" + std::to_string(end - start) + "\" />\n";
      } else {
        x += "<DATA>";
        for (size_t i = start; i < end; i++) {
          x += digits[bytes[i] >> 4];
          x += digits[bytes[i] & 0xF];
        }
        x += "</DATA>\n";
      }
    }
    return x + "</" + name + ">\n";
  }

  int tempo_;
  std::vector<uint8_t> song_, chains_, transposes_, notes_, instrs_, cmd1_, param1_, cmd2_, param2_;
  std::map<int, std::pair<std::string, Params>> instruments_;
  std::map<std::string, std::string> samples_;
  std::string saveText_;
  bool hasSaveText_ = false;
  bool noSaveFile_ = false;
};
