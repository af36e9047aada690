#pragma once

#include "engine/player/PlayerEvent.h"
#include "foundation/Observable.h"
#include "foundation/Path.h"
#include "foundation/Status.h"
#include "platform/GUIWindow.h"
#include "platform/SysMutex.h"
#include "session/ProjectSession.h"
#include "ui/ColorIndex.h"
#include "ui/ViewEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class I_Timer;
class MidiNoteEntry;
class MixerLock;
class ModalView;
class View;
class ViewContext;

// The one window of the program. Views draw characters with a colour slot
// and an invert flag into its text buffer; Flush sends the platform window
// only the cells that changed since the last flush. It holds the views of
// the open project, switches between them, hands them the mask of held
// buttons, opens and closes projects, and shows full-screen status messages.
//
// Threads and locks: button events arrive on the main thread and on the
// key-repeat timer's thread, and are handled with the MixerService lock
// held. Player notifications arrive with that lock already held. The window
// lock serialises drawing into the text buffer, flushing and view switching.
// Lock order: the MixerService lock first, then the window lock.
class AppWindow : public GUIWindow, public I_Observer, public Status, private ProjectSession::Hooks {
public:
  // A window on the installed factory's window implementation; null when
  // the factory is missing or makes no implementation.
  static AppWindow *Create(const WindowCreateParams &params);

  // Takes ownership of `imp`; opens the project selection.
  explicit AppWindow(I_GUIWindowImp *imp);
  ~AppWindow() override;

  // Both write into the pending text buffer, clipped to the 40 x 30 grid.
  void ClearRect(const CellRect &rect) override;
  void DrawString(const char *text, const CellPoint &position, const TextStyle &style, bool overlay = false) override;
  // Sends the changed cells to the screen (main thread).
  void Flush() override;
  // The event loop's expose request.
  void Update() override;
  void OnUpdate() override;
  // Posts an expose request unless one is still waiting to be handled.
  void Invalidate() override;
  void ProcessEvent(const WindowEvent &event) override;
  // A typed key and a note from a MIDI keyboard, each handled as one event
  // (main thread): true when the current screen took it.
  bool ProcessKey(const char *keyName) override;
  bool ProcessNote(int note);
  // Any thread: has the event loop tell the project view that its
  // background work has news (WINDOW_EVENT_BACKGROUND).
  void PostBackgroundEvent();

  // Blanks the pending cells; with `both`, the shown cells as well, so that
  // the next flush repaints every non-blank cell.
  void ClearTextBuffer(bool both = false);
  void SetColorIndex(ColorIndex index);
  // Draws the current view and its dialogs (window lock), then Invalidate.
  void Redraw();
  // A view changed what it shows during the current event.
  void SetDirty();

  // The notifications of the views (ViewEvent records).
  void Update(Observable &o, void *data) override;
  // The player's notifications: the current view follows playback.
  void OnPlayerEvent(const PlayerEvent &event);

  // Shows `text` centred on an otherwise empty screen with the build banner,
  // flushed at once: for messages while the main thread is busy.
  void Print(const std::string &text) override;
  using Status::Print;

  // Opens the project, first asking "Recover unsaved work ?" when the
  // folder holds a recovery copy newer than its save file.
  void LoadProject(const Path &path);
  void OpenProject(const Path &path, ProjectSession::Recovery recovery);
  void CloseProject();
  // A save succeeded: the title row says so for about two seconds.
  void ShowSaved();
  // The open project's lifecycle: saving, the recovery copy.
  ProjectSession &GetSession() { return session_; }

  // Makes `view` current as a switch does: the old view loses focus, the
  // screen is cleared and everything is drawn again. The window does not
  // take ownership (tests show their own views this way).
  void SetCurrentView(View *view, ViewType type);
  View *GetCurrentView() { return currentView_; }
  ViewContext *GetViewContext() { return viewContext_; }

  // The colour of a slot as read from the configuration; slots outside
  // 0-5 give the foreground colour.
  RGBColor GetColor(int slot) const;
  uint16_t GetButtonMask() const { return buttonMask_.load(std::memory_order_relaxed); }
  const std::string &GetStatusText() const { return statusText_; }

  // The pending text buffer: what the next flush shows. Attribute: colour
  // slot in bits 0-6, invert in bit 7. Outside the grid: ' ' and 0.
  char GetChar(int x, int y) const;
  unsigned char GetAttribute(int x, int y) const;

  bool IsKeyPageOpen() const { return keyPageOpen_.load(); }

  // The texts of the build banner.
  static const char *BuildBanner();

private:
  void ReadColors();
  void OpenProjectSelection();
  void DeleteProjectViews();
  // The window's steps of opening and closing a project.
  void OnProjectCreated(Project &project) override;
  void OnClosing() override;
  void OnReleasing() override;
  void OnReleased() override;
  void SwitchView(ViewType type);
  void AskBeforeQuit();
  // The screen, the shared cursor and the screen's own cursor now, and back.
  EditPlace CurrentPlace();
  void GoToPlace(const EditPlace &place);
  void UndoOrRedo(bool redo);
  // The project changed since the last recovery copy was asked for.
  void NoteChange();
  // "*" at the end of the title row while changes are unsaved, and the
  // save's note beside it (window lock).
  void DrawUnsavedMark();
  void StartClock();
  // The clock's event: the save's note ends, the recovery copy is written.
  void OnTick();
  // A quit signal: the recovery copy when changes are unsaved, then quit.
  void Terminate(int signal);
  void Quit();
  void WriteTextDump();
  // The page of the screen on top (a dialog, or the current view) over
  // everything; any new press closes it, and the screen is drawn again.
  void OpenKeyPage();
  void CloseKeyPage();
  void DrawKeyPage();
  void StoreCell(int x, int y, char c, unsigned char attribute);

  // Mapped commands that change what a screen shows without a button
  // (tempo tap, queue-all, the volume): the screen is drawn again at once.
  class CommandListener : public I_Observer {
  public:
    explicit CommandListener(AppWindow &window) : window_(window) {}
    void Update(Observable &o, void *data) override;

  private:
    AppWindow &window_;
  };

  // Observes the player for the window, so that each observer is told of
  // one kind of record only.
  class PlayerListener : public I_Observer {
  public:
    explicit PlayerListener(AppWindow &window) : window_(window) {}
    void Update(Observable &o, void *data) override;

  private:
    AppWindow &window_;
  };

  static void OnProjectSelected(View &view, ModalView &dialog);
  static void OnQuitAnswered(View &view, ModalView &dialog);
  static void OnRecoverAnswered(View &view, ModalView &dialog);

  // The timer's ticks, posted to the main thread as events.
  class ClockObserver : public I_Observer {
  public:
    explicit ClockObserver(AppWindow &window) : window_(window) {}
    void Update(Observable &o, void *data) override;

  private:
    AppWindow &window_;
  };

  static const int DEFAULT_AUTOSAVE_SECONDS = 30;
  static const int TICK_MS = 250;
  static const uint32_t SAVED_NOTE_MS = 2000;
  static const char *const SAVED_NOTE;

  View *currentView_;
  CommandListener commandListener_;
  PlayerListener playerListener_;
  ViewContext *viewContext_;
  // The screens of the open project by type (the two table types share
  // one), all null while none is open.
  View *screens_[VT_COUNT];
  View *nullView_;
  Path projectPath_;
  // Opens and closes the project's data; owns the view context.
  ProjectSession session_;
  // Held while the session deletes the project.
  std::unique_ptr<MixerLock> closingLock_;

  // Set during an event under the mixer lock, read after it; atomics so
  // that the two threads that deliver events never race on them.
  std::atomic<bool> redraw_;
  std::atomic<bool> closeProject_;
  std::atomic<bool> quit_;
  std::atomic<uint16_t> buttonMask_;

  // Work that must wait until the event that asked for it is over.
  bool loadPending_;
  Path pendingProject_;
  // The answer to "Recover unsaved work ?" for the pending project; -1
  // before it is asked.
  int pendingRecovery_;
  bool quitBoxOpen_;

  // The unsaved mark as last drawn; the save's note and when it began.
  bool markShown_;
  bool savedNote_;
  uint32_t savedTime_;
  // A change not yet in a recovery copy, since changeTime_.
  bool changePending_;
  uint32_t changeTime_;
  uint64_t seenChanges_;
  int autosaveSeconds_;
  I_Timer *clock_;
  ClockObserver clockObserver_;

  std::string statusText_;
  char pendingChars_[SCREEN_CELLS];
  unsigned char pendingAttributes_[SCREEN_CELLS];
  char shownChars_[SCREEN_CELLS];
  unsigned char shownAttributes_[SCREEN_CELLS];
  ColorIndex colorIndex_;
  RGBColor colors_[CI_COUNT];

  // The typed key of the event being handled, and whether a screen took
  // it or the played note (main thread only).
  const char *typedKey_;
  bool typedTaken_;
  // Notes from MIDI keyboards, when MIDINOTEENTRY asks for them.
  MidiNoteEntry *midiNoteEntry_;

  std::string textDumpPath_;
  std::atomic<bool> exposePending_;
  // Set and cleared under the window lock; read on the player's thread,
  // which draws nothing over the page.
  std::atomic<bool> keyPageOpen_;
  SysMutex lock_;
};
