/*
 * Puts the project's settings and commands on one screen. Settings are fields tied directly to the
 * project's variables; commands are action fields that report to Update, which passes their id on
 * to OnCommand. From there a command runs at once, or a message box asks first and a static
 * completion function acts on the answer. A render takes two steps: StartRender stores a text
 * snapshot of the song and posts an event, and OnBackgroundEvent hands that text to render_.
 * DrawRenderStatus reports what renderError_ and render_ hold.
 */
#include "ui/ProjectView.h"

#include "foundation/BuildInfo.h"
#include "foundation/FileSystem.h"
#include "foundation/FourCC.h"
#include "foundation/PersistencyService.h"
#include "foundation/Trace.h"
#include "foundation/WatchedVariable.h"
#include "model/Project.h"
#include "session/ViewContext.h"
#include "ui/AppWindow.h"
#include "ui/KeyPage.h"
#include "ui/MessageBox.h"
#include "ui/PlayerState.h"
#include "ui/UIActionField.h"
#include "ui/UIController.h"
#include "ui/UIIntVarField.h"
#include "ui/UITempoField.h"

#include <cstdio>
#include <string>

namespace {

// Update receives one of these ids and tells from it which field reported. "TEMP" names the tempo
// field; the variable behind it has an id of its own, "TMPO".
const uint32_t ID_TEMPO = FourCC("TEMP");
const uint32_t ID_PURGE = FourCC("PURG");
const uint32_t ID_PURGE_INSTRUMENTS = FourCC("PRGI");
const uint32_t ID_LOAD = FourCC("LOAD");
const uint32_t ID_SAVE = FourCC("SAVE");
const uint32_t ID_QUIT = FourCC("QUIT");
const uint32_t ID_RENDER_MIX = FourCC("RMIX");
const uint32_t ID_RENDER_STEMS = FourCC("RSTM");

// Below the specified rows: the two render commands, a blank row, and the
// render's progress or result (its reason on the row after that).
const int RENDER_MIX_ROW = 14;
const int RENDER_STEMS_ROW = 15;
const int RENDER_STATUS_ROW = 17;
const int STATUS_WIDTH = 30;

const char SAVE_FAILED[] = "Could not save the project";

}  // namespace

// Without a context project_ is null and no field is made. The render's callback keeps a reference
// to the window, so the window must outlive render_.
ProjectView::ProjectView(AppWindow &window, ViewContext *viewContext)
    : FieldView(window, viewContext), project_(viewContext ? viewContext->project : nullptr), tempoField_(nullptr),
      tempoChanged_(false), render_([&window]() { window.PostBackgroundEvent(); }),
      pendingRenderKind_(BackgroundRender::MIX) {
  if (!project_) return;
  CellPoint anchor = GetAnchor();
  int x = anchor.x;
  int y = anchor.y;

  Variable *tempo = project_->FindVariable(FourCC("TMPO"));
  WatchedVariable *watchedTempo = dynamic_cast<WatchedVariable *>(tempo);
  // The cast gives null both for a missing variable and for one that is not a WatchedVariable;
  // tempoField_ then stays null, which OnPlayerUpdate tests before drawing.
  if (watchedTempo) {
    tempoField_ = new UITempoField(ID_TEMPO, CellPoint(x, y), *watchedTempo, "tempo: %d [%2.2x]  ", PROJECT_TEMPO_MIN,
                                   PROJECT_TEMPO_MAX, 1, 10);
    tempoField_->AddObserver(this);
    Insert(tempoField_);
  }
  // A variable the project lacks leaves its row blank; the fields below keep their fixed rows.
  if (Variable *master = project_->FindVariable(FourCC("MSTR")))
    Insert(new UIIntVarField(CellPoint(x, y + 1), *master, "master: %d", 10, 200, 1, 10));
  if (Variable *transpose = project_->FindVariable(FourCC("TRSP")))
    Insert(new UIIntVarField(CellPoint(x, y + 2), *transpose, "transpose: %3.2d", -48, 48, 1, 12));

  struct Action {
    const char *label;
    uint32_t id;
    int row;
  };
  const Action actions[] = {
      {"Compact Sequencer", ID_PURGE, 4},
      {"Compact Instruments", ID_PURGE_INSTRUMENTS, 5},
      {"Load Song", ID_LOAD, 7},
      {"Save Song", ID_SAVE, 8},
  };
  for (const Action &action : actions) {
    UIActionField *field = new UIActionField(action.label, action.id, CellPoint(x, y + action.row));
    field->AddObserver(this);
    Insert(field);
  }
  // One value past the last device names none: it shows "(null)" (the
  // variable's own text for an index outside its list) and opens no output.
  if (Variable *midi = project_->FindVariable(FourCC("MIDI")))
    Insert(new UIIntVarField(CellPoint(x, y + 10), *midi, "midi: %s", 0, midi->GetListSize(), 1, 1));
  UIActionField *quit = new UIActionField("Exit", ID_QUIT, CellPoint(x, y + 12));
  quit->AddObserver(this);
  Insert(quit);
  const Action renders[] = {
      {"Render Mix", ID_RENDER_MIX, RENDER_MIX_ROW},
      {"Render Stems", ID_RENDER_STEMS, RENDER_STEMS_ROW},
  };
  for (const Action &action : renders) {
    UIActionField *field = new UIActionField(action.label, action.id, CellPoint(x, y + action.row));
    field->AddObserver(this);
    Insert(field);
  }
}

void ProjectView::DrawView() {
  // Clearing first matters for the render status: DrawRenderStatus draws nothing when there is
  // nothing to report, so an old text would otherwise stay.
  ClearTextBuffer();
  SetColorIndex(CI_NORMAL);
  char title[40];
  snprintf(title, sizeof(title), "Project - Build %s%s_%s", BUILD_VERSION, BUILD_VARIANT, BUILD_NUMBER);
  CellPoint at = GetTitlePosition();
  DrawString(at.x, at.y, title);
  DrawFields();
  DrawRenderStatus();
  DrawMap();
}

namespace {

enum ProjectAction { PA_SONG_VIEW = 1, PA_START, PA_CANCEL_RENDER };

// B alone stops a render, except on the tempo field, where it taps.
const KeyRow PROJECT_FIRST_KEYS[] = {
    {EPBM_B, 0, ALL_BUTTONS & ~EPBM_B, PA_CANCEL_RENDER, 0, "B while rendering", "stop the render"},
};

const KeyRow PROJECT_KEYS[] = {
    {EPBM_R | EPBM_DOWN, 0, 0, PA_SONG_VIEW, 0, "R + DOWN", "song screen"},
    {EPBM_START, 0, 0, PA_START, 0, "START", "play / stop the song"},
};

}  // namespace

// Built on the first call and kept. ProcessButtonMask and DescribeKeys read the same table, so the
// key page shows the rows that are matched.
const KeyTable &ProjectView::FirstKeys() {
  static const KeyTable table = KeyTable().Add(PROJECT_FIRST_KEYS);
  return table;
}

const KeyTable &ProjectView::Keys() {
  static const KeyTable table = KeyTable().Add(PROJECT_KEYS);
  return table;
}

// Lists the keys in the order ProcessButtonMask tries them: first keys, field keys, then the
// screen's own.
void ProjectView::DescribeKeys(KeyPage &page) {
  page.SetTitle("Project");
  page.Add(FirstKeys());
  page.Add(FieldKeys());
  page.Add(Keys());
}

void ProjectView::DrawRenderStatus() {
  CellPoint anchor = GetAnchor();
  const int y = anchor.y + RENDER_STATUS_ROW;
  // Longer texts are cut to 30 characters: "Wrote " takes 6, which leaves 24 for the result.
  char line[STATUS_WIDTH + 1];
  std::string reason;
  const BackgroundRender::State state = render_.GetState();
  const char *what = render_.GetKind() == BackgroundRender::MIX ? "mix" : "stems";
  // Tested before the state: when no snapshot could be taken, render_ was never touched and still
  // describes the render before.
  if (!renderError_.empty()) {
    std::snprintf(line, sizeof line, "Render failed");
    reason = renderError_;
  } else if (state == BackgroundRender::RUNNING) {
    // The longest form, "Rendering stems 100%  B stops", has 29 characters and just fits; %3d
    // keeps the text from shifting as the percentage grows.
    std::snprintf(line, sizeof line, "Rendering %s %3d%%  B stops", what, render_.GetPercent());
  } else if (state == BackgroundRender::DONE) {
    std::snprintf(line, sizeof line, "Wrote %s", render_.GetResult().c_str());
  } else if (state == BackgroundRender::CANCELLED) {
    std::snprintf(line, sizeof line, "Render cancelled");
  } else if (state == BackgroundRender::FAILED) {
    std::snprintf(line, sizeof line, "Render failed");
    reason = render_.GetResult();
  } else {
    return;
  }
  SetColorIndex(CI_NORMAL);
  // Padded: a shorter text replaces a longer one whole.
  char padded[STATUS_WIDTH + 1];
  // The width comes from STATUS_WIDTH: "Render cancelled" has 16 characters and gets 14 spaces
  // after it.
  std::snprintf(padded, sizeof padded, "%-*s", STATUS_WIDTH, line);
  DrawString(anchor.x, y, padded);
  if (!reason.empty()) {
    // The whole width: a reason is often longer than the fields' column.
    char text[SCREEN_COLUMNS + 1];
    std::snprintf(text, sizeof text, "%-*s", SCREEN_COLUMNS, reason.c_str());
    DrawString(0, y + 1, text);
  }
}

void ProjectView::OnFocus() { render_.Poll(); }

// Reached through StartRender's own event and through the callback given to render_, so it handles
// both: it starts a waiting render, if there is one, then polls for news.
void ProjectView::OnBackgroundEvent() {
  if (!pendingRenderText_.empty()) {
    std::string error;
    // Slashes at the end are dropped, so "/songs/a/" becomes "/songs/a"; a lone "/" is kept, as it
    // would otherwise become empty.
    std::string folder = Path("project:").GetPath();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!render_.Start(pendingRenderKind_, folder, pendingRenderText_, error)) {
      renderError_ = error;
      Trace::Error("Render not started: %s", error.c_str());
    }
    // Cleared after a failed start too. A text left here would be started again by the next event
    // and would make StartRender ignore later requests.
    pendingRenderText_.clear();
    isDirty_ = true;
  }
  if (render_.Poll()) isDirty_ = true;
}

// Under the mixer lock: only the snapshot's text is made here, the rest
// waits for the background event (a write and a process start must not
// hold up the audio).
void ProjectView::StartRender(BackgroundRender::Kind kind) {
  // One render at a time. The second test covers the time between a request and its background
  // event, when render_ is not running yet.
  if (render_.IsRunning() || !pendingRenderText_.empty()) return;
  // An old reason would hide the new render's progress, because DrawRenderStatus shows it first.
  renderError_.clear();
  pendingRenderText_ = PersistencyService::GetInstance()->BuildText();
  // An empty text cannot be queued: to OnBackgroundEvent it means that nothing is waiting.
  if (pendingRenderText_.empty()) {
    renderError_ = "could not take a snapshot of the song";
    Trace::Error("Render not started: %s", renderError_.c_str());
    return;
  }
  pendingRenderKind_ = kind;
  // Posted last, when both the text and the kind are in place for the handler.
  GetWindow().PostBackgroundEvent();
}

void ProjectView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed) return;
  // A news event that went missing (a full event queue) is made up here.
  if (render_.Poll()) isDirty_ = true;
  const KeyRow *first = FirstKeys().Find(mask);
  // When no render runs, or the tempo field has the focus, B goes on to the field keys below.
  if (first && first->action == PA_CANCEL_RENDER && render_.IsRunning() && focus_ != tempoField_) {
    render_.Cancel();
    isDirty_ = true;
    return;
  }
  // The fields see the press first, but it is still looked up in the screen's own keys afterwards.
  ProcessFieldButtons(mask);
  const KeyRow *row = Keys().Find(mask);
  if (!row) return;
  if (row->action == PA_SONG_VIEW)
    SwitchView(VT_SONG);
  else if (row->action == PA_START)
    I_PlayerState::Current().OnStartButton(PM_SONG, false);
}

void ProjectView::OnPlayerUpdate(PlayerEventKind, unsigned int) {
  // The exchange reads and clears the flag in one step, so a change that arrives during the
  // drawing sets it again and is shown by the next update.
  if (tempoChanged_.exchange(false) && tempoField_) tempoField_->Draw(w_);
}

void ProjectView::Update(Observable &, void *data) {
  // Reports without an id, or made while another view has the focus, are dropped.
  if (!data || !HasFocus()) return;
  uint32_t id = *static_cast<uint32_t *>(data);
  // This may run on the audio thread, so it only leaves marks for a later redraw and draws nothing
  // itself.
  if (id == ID_TEMPO) {
    tempoChanged_.store(true);
    isDirty_ = true;
    return;
  }
  if (focus_) {
    // The click shows at once, before a save or a purge that may take a
    // while keeps the event loop busy.
    focus_->ClearFocus();
    focus_->Draw(w_);
    w_.Flush();
    focus_->SetFocus();
  }
  OnCommand(id);
  // The flush above showed the field without its focus; this draws it with the focus back.
  if (focus_) focus_->Draw(w_);
  isDirty_ = true;
}

void ProjectView::OnCommand(uint32_t id) {
  bool running = I_PlayerState::Current().IsRunning();
  if (id == ID_RENDER_MIX || id == ID_RENDER_STEMS) {
    // Also while the song plays: the render is a process of its own.
    StartRender(id == ID_RENDER_MIX ? BackgroundRender::MIX : BackgroundRender::STEMS);
  } else if (id == ID_PURGE) {
    project_->Purge();
  } else if (id == ID_PURGE_INSTRUMENTS) {
    Ask("Purge unused samples from disk ?", OnPurgeAnswered);
  } else if (id == ID_QUIT) {
    if (running)
      Refuse("Duh ! Not while playing");
    else
      Ask("Quit and lose faith ?", OnQuitAnswered);
  } else if (id == ID_LOAD) {
    if (running)
      Refuse("Not while playing");
    else
      Ask("Load song and lose changes ?", OnLoadAnswered);
  } else if (id == ID_SAVE) {
    if (running)
      Refuse("Not while playing");
    else
      SaveProject();
  }
}

// The completion is a plain function and carries no state of its own: it gets this view and the
// dialog, and reads the answer from the dialog's return code.
void ProjectView::Ask(const char *question, void (*completion)(View &, ModalView &)) {
  DoModal(new MessageBox(*this, question, MBBF_YES | MBBF_NO), completion);
}

void ProjectView::Refuse(const char *message) { DoModal(new MessageBox(*this, message, MBBF_OK)); }

// The cast holds because Ask opens the dialog on a ProjectView; the same goes for any completion
// that needs this class.
void ProjectView::OnPurgeAnswered(View &view, ModalView &dialog) {
  ProjectView &self = static_cast<ProjectView &>(view);
  // It deletes files and renumbers samples: no undo reaches back past it.
  self.GetWindow().GetSession().GetHistory().ForgetAtEnd();
  // "No" still lets the unused instruments go; only the files stay.
  self.project_->PurgeInstruments(dialog.GetReturnCode() == MBL_YES);
  self.SetDirty(true);
}

void ProjectView::OnQuitAnswered(View &view, ModalView &dialog) {
  if (dialog.GetReturnCode() != MBL_YES) return;
  ViewEvent event(VET_QUIT_APP);
  view.Notify(event);
}

void ProjectView::OnLoadAnswered(View &view, ModalView &dialog) {
  if (dialog.GetReturnCode() != MBL_YES) return;
  // Nothing is loaded here. The view only announces that the project is to be left, as
  // OnQuitAnswered does for the program, and whoever observes the view acts on it.
  ViewEvent event(VET_QUIT_PROJECT);
  view.Notify(event);
}

bool ProjectView::SaveProject() {
  // The outcome is always shown here, so OnCommand can ignore the result; it is returned for other
  // callers.
  bool saved = GetWindow().GetSession().Save();
  if (saved)
    GetWindow().ShowSaved();
  else
    DoModal(new MessageBox(*this, SAVE_FAILED, MBBF_OK));
  return saved;
}
