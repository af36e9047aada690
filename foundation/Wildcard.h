#pragma once

#include <string>

// Matches a whole text against a shell-style pattern:
//   ?       any one character
//   *       any run of characters, including none
//   [set]   one character of the set: single characters and ranges (a-z);
//           a leading '!' negates it; a ']' right after '[' or "[!" is a
//           member, and so is a '-' at either end of the set. A '[' with no
//           closing ']' stands for itself.
//   other   itself, exactly (case-sensitive: callers fold the text).
// Runs in O(pattern x text) time whatever the pattern: no recursion.
bool WildcardMatch(const char *pattern, const char *text);

// A file name folded to lower case (the ASCII letters) against the pattern
// as it stands, the way folder listings and Path::Matches compare names:
// the program's own patterns ("*.wav", "*.sf2") are written in small letters.
bool WildcardMatchFolded(const char *pattern, const std::string &name);
