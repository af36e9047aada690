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
  VET_SWITCH_VIEW = 0,   // data: pointer to a ViewType
  VET_QUIT_PROJECT = 3,  // close the project once the event is over
  VET_QUIT_APP = 5       // quit once the event is over
};

// What views hand their observers (the window). The player tells the
// window with records of its own (PlayerEvent), through an observer of
// their own.
struct ViewEvent {
  int type;
  void *data;
  explicit ViewEvent(ViewEventType t, void *d = nullptr) : type(t), data(d) {}
};
