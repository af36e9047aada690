#pragma once

#include <string>

// A path text that may start with an alias ("bin:", "root:", "project:",
// "samples:"). GetPath resolves the aliases; the name, parent and matching
// helpers work on the text; Exists/IsFile/IsDirectory probe the file system
// once and remember the answer (a Path does not notice later changes).
//
// Aliases are process-wide, registered on the main thread at start-up and
// when a project opens; other threads only resolve.
class Path {
public:
  Path();
  Path(const char *path);
  Path(const std::string &path);
  // The copy keeps the probed type as well.
  Path(const Path &other);
  // Replaces the text (the type will be probed again).
  Path &operator=(const Path &other);
  ~Path();

  // Registers or replaces an alias: name:rest resolves to path/rest.
  static void SetAlias(const char *alias, const char *path);

  // Resolves aliases as long as the text starts with a registered one
  // ("samples" -> "project:samples" -> folder/samples). An alias that leads
  // back to itself is expanded at most MAX_ALIAS_EXPANSIONS times; the text
  // as it stands then is returned and the loop is logged (once per process).
  std::string GetPath() const;
  // GetPath with every backslash replaced by a slash.
  std::string GetUnixPath() const;
  // The last component of the unresolved text; a text whose only '/' is its
  // first character is returned whole.
  std::string GetName() const;
  // The text after its last '/' (the whole text without one): a file's
  // name as the musician knows it, in messages.
  static std::string BaseName(const std::string &text);
  // The folder above, one trailing '/' ignored; the whole text when there
  // is no '/'.
  Path GetParent() const;

  bool Exists();
  bool IsFile();
  bool IsDirectory();

  // The name, folded to lower case, against the (unfolded) pattern.
  bool Matches(const char *pattern) const;

  // Byte-wise comparison of the two unresolved texts.
  int Compare(const Path &other) const;

  // The unresolved text.
  const std::string &GetText() const { return path_; }

  static const int MAX_ALIAS_EXPANSIONS = 16;

private:
  void Probe();

  std::string path_;
  mutable std::string resolved_;
  bool typeKnown_;
  int type_;
};
