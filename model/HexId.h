#pragma once

// The "ID" attributes of the save file: a number as two upper-case
// hexadecimal digits ("00" to "8F").

// Reads the first two characters the way the file format reads digits: a
// decimal digit by its value, any other character as its code minus 55
// ('A'-'F' give 10-15). False when the text is missing, shorter than two
// characters, or gives a number outside 0..limit-1, so that an id from a
// file can never index past the array it names.
bool ParseHexId(const char *text, int limit, int *index);

// Writes `value` (0-255) as two upper-case digits into text[3].
void FormatHexId(int value, char text[3]);
