#pragma once

// The screens of an open project, as a view asks the window to switch to
// them. The one table view serves both table entries: the type tells it
// which screen it returns to and where the map marks it.
enum ViewType : int {
  VT_SONG = 0,
  VT_CHAIN = 1,
  VT_PHRASE = 2,
  VT_PROJECT = 3,
  VT_INSTRUMENT = 4,
  VT_TABLE = 5,   // reached from the phrase view
  VT_TABLE2 = 6,  // reached from the instrument view
  VT_GROOVE = 7,
  VT_MIXER = 8,
  VT_COUNT = 9
};

enum ViewEventType {
  VET_SWITCH_VIEW = 0,             // data: pointer to a ViewType
  VET_PLAYER_POSITION_UPDATE = 1,  // the record is a PlayerEvent
  VET_QUIT_PROJECT = 3,            // close the project once the event is over
  VET_QUIT_APP = 5                 // quit once the event is over
};

// What views and the player hand their observers (the window). The player's
// PlayerEvent starts with the same two members, so the window reads the
// type of either through this record.
struct ViewEvent {
  int type;
  void *data;
  explicit ViewEvent(ViewEventType t, void *d = nullptr) : type(t), data(d) {}
};
