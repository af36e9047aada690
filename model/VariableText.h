#pragma once

class Variable;

// Sets a variable from a text read from a save file, with notification.
// A list variable first looks for an entry equal to the text exactly: the
// sample pool may hold names that differ only in case ("A.wav" and
// "a.wav"), and the case-blind match of Variable::SetString alone would
// select the first of them for both.
void SetVariableFromText(Variable &variable, const char *text);

// Brings an integer variable's value into [min, max], with notification
// when that changes it. Numbers read from a save file are kept to what the
// program's own editing makes of them, so that the engine never meets a
// volume of two billion.
void KeepInRange(Variable &variable, int min, int max);
