#pragma once

#include <cstddef>
#include <string>

// The XML library parses (and frees) nested elements recursively, so a file
// from outside nested tens of thousands of levels deep would overflow the
// stack. Every reader of such a file (the configuration, the save file)
// measures the nesting with this cheap scan first and refuses a text that
// goes deeper than MAX_DEPTH; real files nest a handful of levels.
//
// The scan follows the library's reading of markup closely enough never to
// see less nesting than the library would build: it stops at the first zero
// byte (the library reads a C string), skips comments, CDATA sections,
// declarations and other "<!" / "<?" markup the way the library does, and
// honours quoted attribute values inside a start tag. Where it may see more
// than the library (a broken tag), refusing is harmless.
class XmlNesting {
public:
  static const int MAX_DEPTH = 256;

  // The deepest element nesting (a root element alone is 1) in the first
  // `size` bytes of `text`, or up to the first zero byte. Counting stops
  // once `limit` is passed: the result is then limit + 1.
  static int Depth(const char *text, size_t size, int limit = MAX_DEPTH);

  // Whether the text nests no deeper than MAX_DEPTH; when it does, the
  // error "<name> is nested more than 256 levels deep" is logged.
  static bool Acceptable(const char *text, size_t size, const char *name);
  // That error's words for the file `name`.
  static std::string TooDeep(const std::string &name);
};
