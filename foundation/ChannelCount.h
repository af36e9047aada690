#pragma once

// The song's channels: columns of the song grid, sequencer channels, mixer
// buses and render states of an instrument all come in this number.
static const int SONG_CHANNEL_COUNT = 8;
