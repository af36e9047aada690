#pragma once

#include "foundation/Observable.h"
#include "ui/BackgroundRender.h"
#include "ui/FieldView.h"

#include <atomic>
#include <cstdint>

class ModalView;
class Project;
class UITempoField;

// The project settings (tempo, master volume, transpose, MIDI output) and
// the project commands: compact the sequencer or the instruments, load,
// save, exit. Destructive commands ask first; load, save and exit are
// refused while the song plays.
class ProjectView : public FieldView, public I_Observer {
public:
  ProjectView(AppWindow &window, ViewContext *viewContext);
  ~ProjectView() override {}

  void DrawView() override;
  // Shows a tempo that a TMPO command changed on the audio thread.
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override;
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
  void DescribeKeys(KeyPage &page) override;
  // The background render has news: its progress or its end.
  void OnBackgroundEvent() override;
  void StopBackgroundWork() override { render_.Stop(); }
  // An action field was clicked, or the tempo changed (data: the id). The
  // tempo also changes on the audio thread, through a TMPO command.
  void Update(Observable &o, void *data) override;

  // Writes the save file through the window's session (which keeps a save
  // file that could not be read). False, with a message box shown, when the
  // save did not succeed.
  bool SaveProject();

  // "Render Mix" and "Render Stems": the song as it is on screen, rendered
  // beside the main loop into "mixdown.wav" or the folder "stems" of the
  // project (see BackgroundRender); B cancels.
  BackgroundRender &GetRender() { return render_; }

private:
  // Tried before and after the field keys, with the same press.
  static const KeyTable &FirstKeys();
  static const KeyTable &Keys();

  void OnCommand(uint32_t id);
  void Ask(const char *question, void (*completion)(View &, ModalView &));
  void Refuse(const char *message);
  void StartRender(BackgroundRender::Kind kind);
  void DrawRenderStatus();

  static void OnPurgeAnswered(View &view, ModalView &dialog);
  static void OnQuitAnswered(View &view, ModalView &dialog);
  static void OnLoadAnswered(View &view, ModalView &dialog);

  Project *project_;
  UITempoField *tempoField_;
  // Set wherever the tempo changed; the field is drawn again under the
  // window lock by the next player update (or by the redraw that ends a
  // button event), never by the thread that changed it.
  std::atomic<bool> tempoChanged_;
  BackgroundRender render_;
  // Why the last render could not start; cleared by the next one.
  std::string renderError_;
  // A render asked for under the mixer lock, started by the background
  // event that follows, outside it: the snapshot's text and its kind.
  std::string pendingRenderText_;
  BackgroundRender::Kind pendingRenderKind_;
};
