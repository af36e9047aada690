#include "foundation/XmlNesting.h"

#include "foundation/Trace.h"

#include <cstring>

namespace {

// The text as the library sees it: up to `end` or the first zero byte.
struct Cursor {
  const char *p;
  const char *end;
  bool AtEnd() const { return p >= end || *p == 0; }
  bool StartsWith(const char *token) const {
    const size_t n = strlen(token);
    for (size_t i = 0; i < n; i++)
      if (p + i >= end || p[i] != token[i]) return false;
    return true;
  }
  // Moves to the next '<', or to the end. Text between tags is most of a
  // save file: it is searched a block at a time, not a byte at a time.
  void SkipToMarkup() {
    const char *lt = static_cast<const char *>(memchr(p, '<', static_cast<size_t>(end - p)));
    const char *stop = lt ? lt : end;
    const char *zero = static_cast<const char *>(memchr(p, 0, static_cast<size_t>(stop - p)));
    p = zero ? zero : stop;
  }
  // Moves past the next occurrence of the token, or to the end.
  void SkipPast(const char *token) {
    const size_t n = strlen(token);
    while (!AtEnd()) {
      if (StartsWith(token)) {
        p += n;
        return;
      }
      p++;
    }
  }
};

// The library takes "<" followed by a letter, '_' or any byte from 127 up
// (its test for letters lets every byte above ASCII through, and DEL with
// them) as an element; anything else is markup it skips.
bool StartsElementName(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x7F;
}

}  // namespace

int XmlNesting::Depth(const char *text, size_t size, int limit) {
  if (!text) return 0;
  Cursor c = {text, text + size};
  int depth = 0;
  int deepest = 0;
  while (!c.AtEnd()) {
    if (*c.p != '<') {
      c.SkipToMarkup();
      continue;
    }
    c.p++;
    if (c.StartsWith("/")) {
      if (depth > 0) depth--;
      c.SkipPast(">");
    } else if (c.StartsWith("!--")) {
      // The end is looked for after the opening: "<!-->" opens a comment.
      c.p += 3;
      c.SkipPast("-->");
    } else if (c.StartsWith("![CDATA[")) {
      c.p += 8;
      c.SkipPast("]]>");
    } else if (c.AtEnd() || !StartsElementName(static_cast<unsigned char>(*c.p))) {
      // Declarations, "<!" markup and anything unknown end at the first '>'.
      c.SkipPast(">");
    } else {
      // A start tag: it ends at the first '>' outside a quoted value. The
      // element is one level below the open ones; it stays open unless it
      // closes itself with "/>".
      char previous = 0;
      bool closed = false;
      while (!c.AtEnd()) {
        const char ch = *c.p++;
        if (ch == '"' || ch == '\'') {
          while (!c.AtEnd() && *c.p != ch) c.p++;
          if (!c.AtEnd()) c.p++;
          previous = ch;
          continue;
        }
        if (ch == '>') {
          closed = true;
          break;
        }
        previous = ch;
      }
      if (depth + 1 > deepest) deepest = depth + 1;
      if (deepest > limit) return limit + 1;
      if (!(closed && previous == '/')) depth++;
    }
  }
  return deepest;
}

bool XmlNesting::Acceptable(const char *text, size_t size, const char *name) {
  if (Depth(text, size) <= MAX_DEPTH) return true;
  Trace::Error("%s", TooDeep(name ? name : "").c_str());
  return false;
}

std::string XmlNesting::TooDeep(const std::string &name) {
  return name + " is nested more than " + std::to_string(MAX_DEPTH) + " levels deep";
}
