#pragma once

#include "engine/player/Player.h"
#include "foundation/T_Singleton.h"

class Project;
class ViewContext;

// What the views share about the open project beyond their context: the
// project itself and the mute and solo of the channels, which it sets
// through the player.
class UIController : public T_Singleton<UIController> {
public:
  UIController();

  void Init(Project *project, ViewContext *viewContext);
  void Reset();
  Project *GetProject() { return project_; }
  ViewContext *GetViewContext() { return viewContext_; }

  void UnMuteAll();
  // Flips each of the channels from..to.
  void ToggleMute(int from, int to);
  // With `start`: remembers all eight mute states, then mutes every
  // channel outside from..to and unmutes those inside. Without: puts the
  // remembered eight back, whatever changed in between.
  void Solo(int from, int to, bool start);

private:
  Project *project_;
  ViewContext *viewContext_;
  bool savedMute_[SONG_CHANNEL_COUNT];
};
