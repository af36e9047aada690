#include "foundation/Wildcard.h"

namespace {

// Matches c against the set starting just after '['. Returns false when the
// set is unterminated (*end untouched); otherwise sets *end past the ']'.
bool ParseSet(const char *p, char c, bool *matched, const char **end) {
  bool negate = false;
  if (*p == '!') {
    negate = true;
    p++;
  }
  bool hit = false;
  bool firstMember = true;
  while (*p && (*p != ']' || firstMember)) {
    char lo = *p;
    char hi = lo;
    if (p[1] == '-' && p[2] && p[2] != ']') {
      hi = p[2];
      p += 3;
    } else {
      p++;
    }
    unsigned char uc = static_cast<unsigned char>(c);
    unsigned char ul = static_cast<unsigned char>(lo), uh = static_cast<unsigned char>(hi);
    if (ul <= uc && uc <= uh) hit = true;
    firstMember = false;
  }
  if (*p != ']') return false;
  *matched = negate ? !hit : hit;
  *end = p + 1;
  return true;
}

// One pattern element against one text character. Sets *next past the
// element. '*' is handled by the caller.
bool MatchOne(const char *p, char c, const char **next) {
  if (*p == '?') {
    *next = p + 1;
    return true;
  }
  if (*p == '[') {
    bool matched = false;
    const char *end = nullptr;
    if (ParseSet(p + 1, c, &matched, &end)) {
      *next = end;
      return matched;
    }
  }
  *next = p + 1;
  return *p == c;
}

}  // namespace

bool WildcardMatch(const char *pattern, const char *text) {
  if (!pattern || !text) return false;
  const char *p = pattern;
  const char *t = text;
  // Where to resume after the last '*': the pattern just past it and the
  // text position it has swallowed up to.
  const char *starP = nullptr;
  const char *starT = nullptr;
  while (*t) {
    if (*p == '*') {
      while (*p == '*') p++;
      starP = p;
      starT = t;
      continue;
    }
    const char *next = nullptr;
    if (*p && MatchOne(p, *t, &next)) {
      p = next;
      t++;
      continue;
    }
    if (!starP) return false;
    // Let the last '*' swallow one more character and try again.
    starT++;
    t = starT;
    p = starP;
  }
  while (*p == '*') p++;
  return *p == 0;
}

bool WildcardMatchFolded(const char *pattern, const std::string &name) {
  std::string folded(name);
  for (std::string::size_type i = 0; i < folded.size(); i++)
    if (folded[i] >= 'A' && folded[i] <= 'Z') folded[i] = static_cast<char>(folded[i] - 'A' + 'a');
  return WildcardMatch(pattern, folded.c_str());
}
