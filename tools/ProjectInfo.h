#pragma once

#include <string>
#include <vector>

class ProjectSession;

// The JSON summary printed by zintor-render --info: the project settings
// (tempo, master, transpose, table ratio), the sample pool (name, frames,
// channels, rate) and the sample files that did not load, the SoundFont
// banks of the sample folder with their presets, every non-empty
// instrument with its type, sample and parameters, the song's used rows,
// chains, phrases and tables, and the lines logged while the project loaded.
// `loadLog` holds the lines logged while the project opened; `members`,
// when not empty, is more of the document's members ("  \"name\": value,"
// lines) placed before the log.
std::string ProjectInfoJson(const ProjectSession &project, const std::vector<std::string> &loadLog,
                            const std::string &members = std::string());

// `text` as a JSON string literal, quotes included. Well-formed UTF-8 is
// kept as it is; control characters and bytes that are not part of a
// well-formed UTF-8 sequence are escaped, so a file name from disk can never
// break the document.
std::string JsonString(const std::string &text);
