#pragma once

#include <string>

// The platform's event loop, and the mapping of the eleven application
// buttons onto controller channel names. The loop is the platform's
// (SDLEventManager); the mapping side binds the channels to the control
// tree's application-button nodes and is built with the input layer.
class EventManager {
public:
  // Index order of the application buttons in the key mapping.
  enum MappingIndex {
    MAP_A = 0,
    MAP_B,
    MAP_LEFT,
    MAP_RIGHT,
    MAP_UP,
    MAP_DOWN,
    MAP_L,
    MAP_R,
    MAP_START,
    MAP_VOLINC,
    MAP_VOLDEC,
    MAPPING_COUNT
  };

  virtual ~EventManager() {}
  virtual bool Init() { return true; }
  virtual int MainLoop() = 0;
  virtual void PostQuitMessage() = 0;
  // The key code of an SDL key name, or -1 (below 1: not a key).
  virtual int GetKeyCode(const char *keyName) = 0;

  // The mapping side. InstallMapping attaches the channels to the control
  // tree's nodes and is therefore defined with the control tree (input/).
  void SetKeyMapping(int index, const char *text);
  void MapKey(int index, const char *configKey);
  void InstallMapping();
  // The configuration key of each mapping index ("KEY_A" ... "KEY_VOLDEC").
  static const char *ConfigKey(int index);
  const std::string &GetKeyMapping(int index) const { return keyMapping_[index]; }

  // The process-wide event manager, stored by the start-up.
  static EventManager *GetInstance() { return instance_; }
  static void SetInstance(EventManager *manager) { instance_ = manager; }

private:
  std::string keyMapping_[MAPPING_COUNT];
  static EventManager *instance_;
};
