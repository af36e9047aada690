#include "ui/AppWindow.h"

#include "audio/Mixer.h"
#include "audio/MixerLock.h"
#include "engine/player/Player.h"
#include "foundation/BuildInfo.h"
#include "foundation/Config.h"
#include "foundation/I_Timer.h"
#include "foundation/PersistencyService.h"
#include "foundation/System.h"
#include "foundation/Trace.h"
#include "input/ApplicationCommandDispatcher.h"
#include "input/CommandDispatcher.h"
#include "input/EventDispatcher.h"
#include "midi/MidiService.h"
#include "model/Groove.h"
#include "model/TableHolder.h"
#include "platform/ConfigColor.h"
#include "platform/I_GUIWindowFactory.h"
#include "platform/ScopedLock.h"
#include "platform/TimerService.h"
#include "session/ViewContext.h"
#include "ui/ChainView.h"
#include "ui/GrooveView.h"
#include "ui/InstrumentView.h"
#include "ui/KeyPage.h"
#include "ui/MessageBox.h"
#include "ui/MidiNoteEntry.h"
#include "ui/MixerView.h"
#include "ui/NullView.h"
#include "ui/PhraseView.h"
#include "ui/ProjectView.h"
#include "ui/SelectProjectDialog.h"
#include "ui/SongView.h"
#include "ui/TableView.h"
#include "ui/UIController.h"
#include "ui/View.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char *const AppWindow::SAVED_NOTE = "Song saved";

namespace {

const unsigned char ATTRIBUTE_INVERT = 0x80;
const unsigned char ATTRIBUTE_SLOT = 0x7F;
const int STATUS_ROW = 12;
const int BANNER_ROW = 28;

uint32_t Now() {
  System *system = System::GetInstance();
  return system ? system->GetClock() : 0;
}

int Centered(const char *text) { return (SCREEN_COLUMNS - static_cast<int>(strlen(text))) / 2; }

typedef View *(*ScreenMaker)(AppWindow &window, ViewContext *context, const std::string &projectName);

template <class Screen>
View *Make(AppWindow &window, ViewContext *context, const std::string &) {
  return new Screen(window, context);
}

View *MakeSong(AppWindow &window, ViewContext *context, const std::string &projectName) {
  return new SongView(window, context, projectName.c_str());
}

// The screens of a project, one row per screen type in type order: a new
// screen is its class and a row here. A row without a maker shows the
// screen of the type it names.
const struct {
  ViewType type;
  ScreenMaker make;
  ViewType shares;
} SCREENS[VT_COUNT] = {
    {VT_SONG, MakeSong, VT_SONG},
    {VT_CHAIN, Make<ChainView>, VT_CHAIN},
    {VT_PHRASE, Make<PhraseView>, VT_PHRASE},
    {VT_PROJECT, Make<ProjectView>, VT_PROJECT},
    {VT_INSTRUMENT, Make<InstrumentView>, VT_INSTRUMENT},
    {VT_TABLE, Make<TableView>, VT_TABLE},
    {VT_TABLE2, nullptr, VT_TABLE},
    {VT_GROOVE, Make<GrooveView>, VT_GROOVE},
    {VT_MIXER, Make<MixerView>, VT_MIXER},
};

}  // namespace

AppWindow *AppWindow::Create(const WindowCreateParams &params) {
  I_GUIWindowFactory *factory = I_GUIWindowFactory::GetInstance();
  if (!factory) {
    Trace::Error("No window factory installed");
    return nullptr;
  }
  I_GUIWindowImp *imp = factory->CreateWindowImp(params);
  if (!imp) {
    Trace::Error("Could not create the window");
    return nullptr;
  }
  return new AppWindow(imp);
}

AppWindow::AppWindow(I_GUIWindowImp *imp)
    : GUIWindow(imp), currentView_(nullptr), commandListener_(*this), playerListener_(*this), viewContext_(nullptr),
      screens_(), nullView_(nullptr), redraw_(false), closeProject_(false), quit_(false), buttonMask_(0),
      loadPending_(false), pendingRecovery_(-1), quitBoxOpen_(false), markShown_(false), savedNote_(false),
      savedTime_(0), changePending_(false), changeTime_(0), seenChanges_(0), autosaveSeconds_(DEFAULT_AUTOSAVE_SECONDS),
      clock_(nullptr), clockObserver_(*this), colorIndex_(CI_NORMAL), typedKey_(nullptr), typedTaken_(false),
      midiNoteEntry_(nullptr), exposePending_(false), keyPageOpen_(false) {
  // Made here, on the main thread: events from the key-repeat timer's
  // thread must find them made (singletons are created without a lock).
  MixerService::GetInstance();
  Player::GetInstance();
  UIController::GetInstance();
  EventDispatcher::GetInstance()->SetWindow(this);
  CommandDispatcher::GetInstance()->AddObserver(commandListener_);
  Status::Install(this);
  session_.SetHooks(this);
  // The MIDI device lists are built once, here: before the project
  // selection can open a project, which copies the output devices' names.
  MidiService *midi = MidiService::GetInstance();
  if (midi) midi->Init();
  if (MidiNoteEntry::IsWanted()) midiNoteEntry_ = new MidiNoteEntry(*this);

  const char *dump = Config::GetInstance()->GetValue("TEXTDUMP");
  if (dump && dump[0]) textDumpPath_ = Path(dump).GetPath();

  ReadColors();
  Clear(colors_[CI_BACKGROUND]);

  nullView_ = new NullView(*this, nullptr);
  currentView_ = nullView_;
  currentView_->SetFocus(true);
  currentView_->SetDirty(true);
  OpenProjectSelection();

  memset(pendingChars_, ' ', sizeof(pendingChars_));
  memset(shownChars_, ' ', sizeof(shownChars_));
  memset(pendingAttributes_, 0, sizeof(pendingAttributes_));
  memset(shownAttributes_, 0, sizeof(shownAttributes_));
  Redraw();
}

AppWindow::~AppWindow() {
  if (clock_) {
    clock_->Stop();
    clock_->RemoveObserver(&clockObserver_);
    delete clock_;
  }
  if (viewContext_) {
    Player::GetInstance()->RemoveObserver(&playerListener_);
    DeleteProjectViews();
    UIController::GetInstance()->Reset();
    ApplicationCommandDispatcher::GetInstance()->ClearProject();
  }
  delete midiNoteEntry_;
  // The session outlives this body; the window's steps must not run then.
  session_.SetHooks(nullptr);
  delete nullView_;
  if (Status::GetInstance() == this) Status::Install(nullptr);
  EventDispatcher::GetInstance()->SetWindow(nullptr);
  CommandDispatcher::GetInstance()->RemoveObserver(commandListener_);
}

void AppWindow::ReadColors() {
  colors_[CI_BACKGROUND] = RGBColor(0xF1, 0xF1, 0x96);
  colors_[CI_NORMAL] = RGBColor(0x77, 0x6B, 0x56);
  colors_[CI_HILITE1] = RGBColor(0xA8, 0x16, 0x16);
  colors_[CI_HILITE2] = RGBColor(0x8E, 0xA0, 0x4A);
  colors_[CI_RESERVED] = RGBColor(0xFF, 0x00, 0xFF);
  ConfigColor::Read("BACKGROUND", colors_[CI_BACKGROUND]);
  ConfigColor::Read("FOREGROUND", colors_[CI_NORMAL]);
  ConfigColor::Read("HICOLOR1", colors_[CI_HILITE1]);
  ConfigColor::Read("HICOLOR2", colors_[CI_HILITE2]);
  // The cursor follows a configured foreground unless it has its own.
  colors_[CI_CURSOR] = colors_[CI_NORMAL];
  ConfigColor::Read("CURSORCOLOR", colors_[CI_CURSOR]);
}

RGBColor AppWindow::GetColor(int slot) const {
  if (slot < 0 || slot >= CI_COUNT) return colors_[CI_NORMAL];
  return colors_[slot];
}

// ---------------------------------------------------------------------------
// Text buffer

void AppWindow::StoreCell(int x, int y, char c, unsigned char attribute) {
  if (x < 0 || x >= SCREEN_COLUMNS || y < 0 || y >= SCREEN_ROWS) return;
  pendingChars_[y * SCREEN_COLUMNS + x] = c;
  pendingAttributes_[y * SCREEN_COLUMNS + x] = attribute;
}

void AppWindow::DrawString(const char *text, const CellPoint &position, const TextStyle &style, bool) {
  if (!text || position.y < 0 || position.y >= SCREEN_ROWS) return;
  unsigned char attribute =
      static_cast<unsigned char>((colorIndex_ & ATTRIBUTE_SLOT) | (style.invert ? ATTRIBUTE_INVERT : 0));
  int x = position.x;
  for (const char *p = text; *p && x < SCREEN_COLUMNS; ++p, ++x) StoreCell(x, position.y, *p, attribute);
}

void AppWindow::ClearRect(const CellRect &rect) {
  int left = rect.left < 0 ? 0 : rect.left;
  int top = rect.top < 0 ? 0 : rect.top;
  int right = rect.right > SCREEN_COLUMNS ? SCREEN_COLUMNS : rect.right;
  int bottom = rect.bottom > SCREEN_ROWS ? SCREEN_ROWS : rect.bottom;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) StoreCell(x, y, ' ', 0);
}

void AppWindow::ClearTextBuffer(bool both) {
  memset(pendingChars_, ' ', sizeof(pendingChars_));
  memset(pendingAttributes_, 0, sizeof(pendingAttributes_));
  if (both) {
    memset(shownChars_, ' ', sizeof(shownChars_));
    memset(shownAttributes_, 0, sizeof(shownAttributes_));
  }
}

void AppWindow::SetColorIndex(ColorIndex index) { colorIndex_ = index; }

char AppWindow::GetChar(int x, int y) const {
  if (x < 0 || x >= SCREEN_COLUMNS || y < 0 || y >= SCREEN_ROWS) return ' ';
  return pendingChars_[y * SCREEN_COLUMNS + x];
}

unsigned char AppWindow::GetAttribute(int x, int y) const {
  if (x < 0 || x >= SCREEN_COLUMNS || y < 0 || y >= SCREEN_ROWS) return 0;
  return pendingAttributes_[y * SCREEN_COLUMNS + x];
}

void AppWindow::Flush() {
  ScopedLock guard(lock_);
  Lock();
  bool changed = false;
  int lastSlot = -1;
  for (int cell = 0; cell < SCREEN_CELLS; ++cell) {
    if (pendingChars_[cell] == shownChars_[cell] && pendingAttributes_[cell] == shownAttributes_[cell]) continue;
    changed = true;
    int slot = pendingAttributes_[cell] & ATTRIBUTE_SLOT;
    if (slot != lastSlot) {
      SetColor(GetColor(slot));
      lastSlot = slot;
    }
    CellPoint pixel((cell % SCREEN_COLUMNS) * CELL_PIXELS, (cell / SCREEN_COLUMNS) * CELL_PIXELS);
    DrawChar(pendingChars_[cell], pixel, TextStyle((pendingAttributes_[cell] & ATTRIBUTE_INVERT) != 0));
  }
  GUIWindow::Flush();
  Unlock();
  memcpy(shownChars_, pendingChars_, sizeof(shownChars_));
  memcpy(shownAttributes_, pendingAttributes_, sizeof(shownAttributes_));
  if (changed && !textDumpPath_.empty()) WriteTextDump();
}

// 30 rows of characters, an empty line, 30 rows of attributes; written
// beside the target and renamed over it, so that a reader polling the file
// never sees half a screen.
void AppWindow::WriteTextDump() {
  char text[(SCREEN_COLUMNS + 1) * (2 * SCREEN_ROWS + 1)];
  char *out = text;
  for (int y = 0; y < SCREEN_ROWS; ++y) {
    for (int x = 0; x < SCREEN_COLUMNS; ++x) {
      unsigned char c = static_cast<unsigned char>(shownChars_[y * SCREEN_COLUMNS + x]);
      // The font keeps a second set of digits at codes 16-25.
      if (c >= 32 && c <= 126)
        *out++ = static_cast<char>(c);
      else if (c >= 16 && c <= 25)
        *out++ = static_cast<char>('0' + c - 16);
      else
        *out++ = '?';
    }
    *out++ = '\n';
  }
  *out++ = '\n';
  for (int y = 0; y < SCREEN_ROWS; ++y) {
    for (int x = 0; x < SCREEN_COLUMNS; ++x) {
      unsigned char a = shownAttributes_[y * SCREEN_COLUMNS + x];
      int slot = a & ATTRIBUTE_SLOT;
      if (slot >= CI_COUNT)
        *out++ = '?';
      else
        *out++ = static_cast<char>(((a & ATTRIBUTE_INVERT) ? 'a' : '0') + slot);
    }
    *out++ = '\n';
  }
  // Plain stdio: the mirror is rewritten on every changed flush, and the
  // file system's durable writes would stall the event loop each time. The
  // rename alone keeps a reader from seeing half a screen.
  std::string temporary = textDumpPath_ + ".tmp";
  FILE *file = fopen(temporary.c_str(), "wb");
  if (!file) return;
  size_t size = static_cast<size_t>(out - text);
  bool written = fwrite(text, 1, size, file) == size;
  written = fclose(file) == 0 && written;
  if (!written || rename(temporary.c_str(), textDumpPath_.c_str()) != 0) remove(temporary.c_str());
}

void AppWindow::Invalidate() {
  if (!exposePending_.exchange(true)) GUIWindow::Invalidate();
}

void AppWindow::Update() {
  // Cleared before the flush: whatever is drawn while it runs asks again.
  exposePending_.store(false);
  OnUpdate();
}

void AppWindow::OnUpdate() { Flush(); }

void AppWindow::Redraw() {
  {
    // The other thread that delivers events may be inside a view's button
    // handling: drawing the view meanwhile would read it half changed and
    // could clear the dirty flag it has just set, losing its redraw.
    MixerLock mixerLock;
    ScopedLock guard(lock_);
    if (keyPageOpen_) {
      DrawKeyPage();
    } else {
      if (currentView_) currentView_->Redraw();
      DrawUnsavedMark();
    }
  }
  Invalidate();
}

void AppWindow::SetDirty() { redraw_ = true; }

// ---------------------------------------------------------------------------
// Status messages

const char *AppWindow::BuildBanner() {
  static char banner[40];
  if (!banner[0]) snprintf(banner, sizeof(banner), "Nubble build %s%s_%s", BUILD_VERSION, BUILD_VARIANT, BUILD_NUMBER);
  return banner;
}

void AppWindow::Print(const std::string &text) {
  {
    ScopedLock guard(lock_);
    ClearTextBuffer(false);
    statusText_ = text;
    SetColorIndex(CI_NORMAL);
    DrawString(text.c_str(), CellPoint(Centered(text.c_str()), STATUS_ROW), TextStyle());
    DrawString(BuildBanner(), CellPoint(Centered(BuildBanner()), BANNER_ROW), TextStyle());
  }
  Flush();
}

// ---------------------------------------------------------------------------
// Events

void AppWindow::PostBackgroundEvent() {
  if (imp_) imp_->PushEvent(new WindowEvent(WINDOW_EVENT_BACKGROUND, 0));
}

void AppWindow::ProcessEvent(const WindowEvent &event) {
  if (event.type == WINDOW_EVENT_TICK) {
    OnTick();
    return;
  }
  if (event.type == WINDOW_EVENT_TERMINATE) {
    Terminate(static_cast<int>(event.value));
    return;
  }
  if (event.type == WINDOW_EVENT_BACKGROUND) {
    // Outside the mixer lock: what the view does with the news (moving a
    // finished file into place) must not hold up the audio thread.
    for (View *screen : screens_)
      if (screen) screen->OnBackgroundEvent();
    if (currentView_ && currentView_ == screens_[VT_PROJECT]) Redraw();
    return;
  }
  uint16_t bit = static_cast<uint16_t>(1u << (event.value & 31));
  bool quit, closeProject, redraw, load;
  {
    MixerLock mixerLock;
    redraw_ = false;
    quit_ = false;
    // Every event that finds no gesture open starts one: whatever the
    // event handling edits between the first press and the release of the
    // last button held is one step of the history.
    EditHistory &history = session_.GetHistory();
    if (viewContext_ && !history.IsOpen()) history.Begin(CurrentPlace());
    switch (event.type) {
      case WINDOW_EVENT_BUTTON_PRESSED: {
        // A held arrow repeats as presses of a button already held.
        const bool repeat = (buttonMask_ & bit) != 0;
        uint16_t mask = static_cast<uint16_t>(buttonMask_ | bit);
        buttonMask_ = mask;
        if (keyPageOpen_) {
          if (!repeat) CloseKeyPage();
          break;
        }
        // The handheld's undo and redo: no screen gives L + LEFT or
        // L + RIGHT a meaning, and the screen never sees the chord.
        if (viewContext_ && (mask == (EPBM_L | EPBM_LEFT) || mask == (EPBM_L | EPBM_RIGHT)) &&
            (bit & (EPBM_LEFT | EPBM_RIGHT))) {
          if (!repeat) UndoOrRedo(bit == EPBM_RIGHT);
          break;
        }
        if (currentView_) currentView_->ProcessButton(mask, true);
        break;
      }
      case WINDOW_EVENT_BUTTON_RELEASED: {
        uint16_t mask = static_cast<uint16_t>(buttonMask_ & ~bit);
        buttonMask_ = mask;
        if (currentView_ && !keyPageOpen_) currentView_->ProcessButton(mask, false);
        break;
      }
      case WINDOW_EVENT_KEY_PAGE:
        if (keyPageOpen_)
          CloseKeyPage();
        else
          OpenKeyPage();
        break;
      // Over the key page nothing is undone, a typed key goes on to its
      // mapping (a button closes the page) and a played note enters nothing.
      case WINDOW_EVENT_UNDO:
      case WINDOW_EVENT_REDO:
        if (viewContext_ && !keyPageOpen_) UndoOrRedo(event.type == WINDOW_EVENT_REDO);
        break;
      case WINDOW_EVENT_KEY_TYPED:
        typedTaken_ = !keyPageOpen_ && currentView_ && typedKey_ && currentView_->TakeKey(typedKey_);
        break;
      case WINDOW_EVENT_NOTE_PLAYED:
        typedTaken_ = keyPageOpen_ || (currentView_ && currentView_->TakeNote(static_cast<int>(event.value)));
        break;
      case WINDOW_EVENT_QUIT:
        // On a desktop the close button arrives here: with a project open,
        // ask first; asked again, leave at once.
        if (viewContext_ && !quitBoxOpen_)
          AskBeforeQuit();
        else
          quit_ = true;
        break;
      default:
        break;
    }
    if (viewContext_ && history.IsOpen() && buttonMask_ == 0) history.End();
    if (history.GetChangeCount() != seenChanges_) {
      seenChanges_ = history.GetChangeCount();
      NoteChange();
    }
    if (viewContext_ && session_.IsModified() != markShown_) redraw_ = true;
    quit = quit_;
    closeProject = closeProject_;
    redraw = redraw_;
    // Only the event that chose the project opens it.
    load = loadPending_;
    loadPending_ = false;
  }
  if (quit) {
    Quit();
    return;
  }
  if (load) {
    if (pendingRecovery_ < 0)
      LoadProject(pendingProject_);
    else
      OpenProject(pendingProject_, static_cast<ProjectSession::Recovery>(pendingRecovery_));
    return;
  }
  if (closeProject) {
    CloseProject();
    Redraw();
  } else if (redraw) {
    Redraw();
  }
}

void AppWindow::OpenKeyPage() {
  {
    ScopedLock guard(lock_);
    keyPageOpen_ = true;
  }
  redraw_ = true;
}

void AppWindow::CloseKeyPage() {
  ScopedLock guard(lock_);
  keyPageOpen_ = false;
  // The dialogs over the view draw themselves only when dirty.
  for (View *view = currentView_; view; view = view->GetModal()) view->SetDirty(true);
  Clear(colors_[CI_BACKGROUND]);
  ClearTextBuffer(true);
  redraw_ = true;
}

// Built afresh on every draw from the tables of the screen on top: its
// keys' words next to each other, in the order the screen tries them.
void AppWindow::DrawKeyPage() {
  KeyPage page;
  if (currentView_) currentView_->TopView().DescribeKeys(page);
  ClearTextBuffer(false);
  const int whatColumn = 20;
  std::string title = std::string(page.GetTitle()) + " keys";
  SetColorIndex(CI_NORMAL);
  DrawString(title.c_str(), CellPoint(0, 0), TextStyle());
  for (int line = 0; line < page.LineCount() && line + 1 < SCREEN_ROWS; ++line) {
    CellPoint at(0, line + 1);
    if (page.IsHeading(line)) {
      SetColorIndex(CI_HILITE2);
      DrawString(page.What(line), at, TextStyle());
      continue;
    }
    SetColorIndex(CI_HILITE1);
    DrawString(page.Keys(line), at, TextStyle());
    SetColorIndex(CI_NORMAL);
    DrawString(page.What(line), CellPoint(whatColumn, at.y), TextStyle());
  }
}

// Through ProcessEvent, so that a typed note is an event like a button
// press: handled under the mixer lock, drawn when it is over.
bool AppWindow::ProcessKey(const char *keyName) {
  typedKey_ = keyName;
  typedTaken_ = false;
  ProcessEvent(WindowEvent(WINDOW_EVENT_KEY_TYPED, 0, Now()));
  typedKey_ = nullptr;
  return typedTaken_;
}

bool AppWindow::ProcessNote(int note) {
  typedTaken_ = false;
  ProcessEvent(WindowEvent(WINDOW_EVENT_NOTE_PLAYED, static_cast<uint32_t>(note), Now()));
  return typedTaken_;
}

void AppWindow::AskBeforeQuit() {
  View &top = currentView_->TopView();
  top.DoModal(new MessageBox(top, "Quit and lose faith ?", MBBF_YES | MBBF_NO), OnQuitAnswered);
  quitBoxOpen_ = true;
  redraw_ = true;
}

void AppWindow::OnQuitAnswered(View &view, ModalView &dialog) {
  AppWindow &window = view.GetWindow();
  window.quitBoxOpen_ = false;
  if (dialog.GetReturnCode() != MBL_YES) return;
  // The musician chose to lose the changes: their recovery copy goes too.
  window.session_.RemoveRecoveryCopy();
  window.quit_ = true;
}

// ---------------------------------------------------------------------------
// Undo, the unsaved mark, the recovery copy

namespace {

// Where an edit happened, as the screens keep it: the view's type, these
// fields of the context, then the screen's own cursor. One list, so that
// what undo records is what it restores.
int ViewContext::*const PLACE_FIELDS[] = {
    &ViewContext::songColumn,    &ViewContext::songRow,           &ViewContext::songTop,
    &ViewContext::chainRow,      &ViewContext::chainColumn,       &ViewContext::currentChain,
    &ViewContext::currentPhrase, &ViewContext::currentInstrument, &ViewContext::currentTable,
    &ViewContext::currentGroove, &ViewContext::mixerColumn};
const int PLACE_FIELD_COUNT = sizeof(PLACE_FIELDS) / sizeof(PLACE_FIELDS[0]);
const int PLACE_CURSOR = 1 + PLACE_FIELD_COUNT;
static_assert(PLACE_CURSOR + 2 <= EditPlace::SIZE, "an edit's place holds the view, the fields and the cursor");

}  // namespace

EditPlace AppWindow::CurrentPlace() {
  EditPlace place;
  int *v = place.values;
  v[0] = currentView_ ? currentView_->GetViewType() : VT_SONG;
  if (viewContext_)
    for (int i = 0; i < PLACE_FIELD_COUNT; ++i) v[1 + i] = viewContext_->*PLACE_FIELDS[i];
  if (currentView_) currentView_->GetEditCursor(v[PLACE_CURSOR], v[PLACE_CURSOR + 1]);
  return place;
}

void AppWindow::GoToPlace(const EditPlace &place) {
  const int *v = place.values;
  for (int i = 0; i < PLACE_FIELD_COUNT; ++i) viewContext_->*PLACE_FIELDS[i] = v[1 + i];
  SwitchView(static_cast<ViewType>(v[0]));
  if (currentView_) currentView_->SetEditCursor(v[PLACE_CURSOR], v[PLACE_CURSOR + 1]);
}

void AppWindow::UndoOrRedo(bool redo) {
  // Under the mixer lock: the step writes what the audio cycle reads, into
  // the same fixed arrays and variables an edit writes, so nothing a
  // running note or table uses is ever freed.
  EditPlace place;
  EditHistory &history = session_.GetHistory();
  const bool done = redo ? history.Redo(place) : history.Undo(place);
  if (!done) return;
  // A modal dialog stays where it is; the edit's screen is shown under it.
  if (currentView_ && !currentView_->GetModal()) GoToPlace(place);
  redraw_ = true;
}

void AppWindow::NoteChange() {
  if (!changePending_) changeTime_ = Now();
  changePending_ = true;
}

void AppWindow::DrawUnsavedMark() {
  const bool modified = viewContext_ && session_.IsModified();
  if (modified) {
    SetColorIndex(CI_NORMAL);
    DrawString("*", CellPoint(SCREEN_COLUMNS - 1, 0), TextStyle());
  } else if (markShown_) {
    StoreCell(SCREEN_COLUMNS - 1, 0, ' ', 0);
  }
  markShown_ = modified;
  if (!savedNote_) return;
  SetColorIndex(CI_HILITE2);
  DrawString(SAVED_NOTE, CellPoint(SCREEN_COLUMNS - 1 - static_cast<int>(strlen(SAVED_NOTE)), 0), TextStyle(true));
}

void AppWindow::ShowSaved() {
  savedNote_ = true;
  savedTime_ = Now();
  redraw_ = true;
}

void AppWindow::OnTick() {
  // Nothing waits for the clock: the audio need not wait for the lock.
  if (!savedNote_ && !changePending_) return;
  bool redraw = false;
  std::string recoveryText;
  {
    MixerLock mixerLock;
    const uint32_t now = Now();
    if (savedNote_ && now - savedTime_ >= SAVED_NOTE_MS) {
      savedNote_ = false;
      {
        ScopedLock guard(lock_);
        const int length = static_cast<int>(strlen(SAVED_NOTE));
        for (int x = SCREEN_COLUMNS - 1 - length; x < SCREEN_COLUMNS - 1; ++x) StoreCell(x, 0, ' ', 0);
      }
      // The view draws its title row again.
      if (currentView_) currentView_->SetDirty(true);
      redraw = true;
    }
    if (viewContext_ && !session_.IsModified()) changePending_ = false;
    const uint32_t period = static_cast<uint32_t>(autosaveSeconds_) * 1000u;
    if (viewContext_ && changePending_ && period > 0 && now - changeTime_ >= period) {
      changePending_ = false;
      // The text is made under the lock (the audio cycle may change the
      // tempo); the slow durable write happens after it.
      recoveryText = PersistencyService::GetInstance()->BuildText();
    }
  }
  if (!recoveryText.empty() && session_.WriteRecoveryText(recoveryText))
    Trace::Log("SAVE", "Recovery copy written to %s", session_.GetRecoveryPath().c_str());
  if (redraw) Redraw();
}

void AppWindow::Terminate(int signal) {
  Trace::Log("EVENT", "Leaving on signal %d", signal);
  std::string text;
  {
    MixerLock mixerLock;
    EditHistory &history = session_.GetHistory();
    // A gesture still held counts: what it changed is unsaved too.
    if (history.IsOpen()) history.End();
    // The text is made under the lock; the write happens after it.
    if (viewContext_ && session_.IsModified()) text = PersistencyService::GetInstance()->BuildText();
  }
  if (!text.empty() && session_.WriteRecoveryText(text))
    Trace::Log("SAVE", "Unsaved changes written to the recovery copy %s", session_.GetRecoveryPath().c_str());
  Quit();
}

void AppWindow::StartClock() {
  autosaveSeconds_ = DEFAULT_AUTOSAVE_SECONDS;
  const char *text = Config::GetInstance()->GetValue("AUTOSAVE");
  if (text) {
    char *end = nullptr;
    const long value = strtol(text, &end, 10);
    if (end != text && *end == '\0' && value >= 0 && value <= 86400)
      autosaveSeconds_ = static_cast<int>(value);
    else
      Trace::Error("AUTOSAVE=%s is not a number of seconds (0-86400), using %d", text, DEFAULT_AUTOSAVE_SECONDS);
  }
  TimerService *service = TimerService::GetInstance();
  clock_ = service ? service->CreateTimer() : nullptr;
  if (!clock_) return;
  clock_->AddObserver(&clockObserver_);
  clock_->SetPeriod(static_cast<float>(TICK_MS));
  clock_->Start();
}

void AppWindow::ClockObserver::Update(Observable &, void *) {
  // The timer's thread: only a posted event, handled on the main thread.
  I_GUIWindowImp *imp = window_.GetImp();
  if (imp) imp->PushEvent(new WindowEvent(WINDOW_EVENT_TICK, 0));
}

void AppWindow::Quit() {
  // The views outlive the program's end: their work is ended here.
  for (View *screen : screens_)
    if (screen) screen->StopBackgroundWork();
  Player *player = Player::GetInstance();
  player->Stop();
  player->RemoveObserver(&playerListener_);
  player->Close();
  System *system = System::GetInstance();
  if (system) system->PostQuitMessage();
}

void AppWindow::Update(Observable &, void *data) {
  if (!data) return;
  ViewEvent *event = static_cast<ViewEvent *>(data);
  switch (event->type) {
    case VET_SWITCH_VIEW:
      if (event->data) SwitchView(*static_cast<ViewType *>(event->data));
      break;
    case VET_QUIT_PROJECT:
      // Asked and answered as a quit is: the recovery copy would offer the
      // changes given up at the next open.
      session_.RemoveRecoveryCopy();
      closeProject_ = true;
      break;
    case VET_QUIT_APP:
      // Asked and answered: the changes are given up with their copy.
      session_.RemoveRecoveryCopy();
      quit_ = true;
      break;
    default:
      break;
  }
}

void AppWindow::CommandListener::Update(Observable &, void *) {
  if (!window_.viewContext_) return;
  if (window_.currentView_) window_.currentView_->SetDirty(true);
  window_.Redraw();
}

void AppWindow::PlayerListener::Update(Observable &, void *data) {
  if (data) window_.OnPlayerEvent(*static_cast<const PlayerEvent *>(data));
}

void AppWindow::OnPlayerEvent(const PlayerEvent &event) {
  {
    ScopedLock guard(lock_);
    if (currentView_ && !keyPageOpen_) currentView_->OnPlayerUpdate(event.kind, event.tickCount);
  }
  // Only an expose request: the flush happens on the main thread.
  Invalidate();
}

void AppWindow::SwitchView(ViewType type) {
  View *next = type >= 0 && type < VT_COUNT ? screens_[type] : nullptr;
  if (!next) next = currentView_;
  SetCurrentView(next, type);
}

void AppWindow::SetCurrentView(View *view, ViewType type) {
  {
    ScopedLock guard(lock_);
    if (currentView_) currentView_->SetFocus(false);
    currentView_ = view;
    if (currentView_) {
      currentView_->SetViewType(type);
      currentView_->SetFocus(true);
      currentView_->OnFocus();
    }
    redraw_ = true;
    Clear(colors_[CI_BACKGROUND]);
    ClearTextBuffer(true);
  }
  Redraw();
}

// ---------------------------------------------------------------------------
// Projects

void AppWindow::OpenProjectSelection() { nullView_->DoModal(new SelectProjectDialog(*nullView_), OnProjectSelected); }

// Runs inside the event that ended the dialog; the project opens once the
// event is over, outside the mixer lock that the audio output's start must
// not be held under.
void AppWindow::OnProjectSelected(View &view, ModalView &dialog) {
  AppWindow &window = view.GetWindow();
  if (dialog.GetReturnCode() < 1) {
    window.quit_ = true;
    return;
  }
  window.pendingProject_ = static_cast<SelectProjectDialog &>(dialog).GetSelectedProject();
  window.loadPending_ = true;
}

void AppWindow::LoadProject(const Path &path) {
  if (!ProjectSession::HasRecoveryCopy(path.GetPath())) {
    OpenProject(path, ProjectSession::RECOVERY_IGNORE);
    return;
  }
  // Answered in an event; the project opens once that event is over.
  pendingProject_ = path;
  nullView_->DoModal(new MessageBox(*nullView_, "Recover unsaved work ?", MBBF_YES | MBBF_NO), OnRecoverAnswered);
  nullView_->SetDirty(true);
  Redraw();
}

void AppWindow::OnRecoverAnswered(View &view, ModalView &dialog) {
  AppWindow &window = view.GetWindow();
  window.pendingRecovery_ =
      dialog.GetReturnCode() == MBL_YES ? ProjectSession::RECOVERY_LOAD : ProjectSession::RECOVERY_SET_ASIDE;
  window.loadPending_ = true;
}

void AppWindow::OpenProject(const Path &path, ProjectSession::Recovery recovery) {
  pendingRecovery_ = -1;
  projectPath_ = path;
  closeProject_ = false;
  changePending_ = false;
  savedNote_ = false;
  session_.Open(projectPath_.GetPath(), recovery);
  seenChanges_ = session_.GetHistory().GetChangeCount();
  // Only an open project needs the clock.
  if (!clock_) StartClock();
  Project *project = session_.GetProject();
  ApplicationCommandDispatcher::GetInstance()->SetProject(project);
  viewContext_ = session_.GetViewContext();

  Player *player = Player::GetInstance();
  bool audioOpened = player->Init(project, viewContext_);
  player->AddObserver(&playerListener_);
  UIController::GetInstance()->Init(project, viewContext_);

  std::string name = projectPath_.GetName();
  for (const auto &row : SCREENS) {
    if (!row.make) continue;
    screens_[row.type] = row.make(*this, viewContext_, name);
    screens_[row.type]->AddObserver(this);
  }
  for (const auto &row : SCREENS)
    if (!row.make) screens_[row.type] = screens_[row.shares];
  View *songView = screens_[VT_SONG];

  {
    // The audio runs from here on: the views are shown as during an event.
    MixerLock mixerLock;
    SetCurrentView(songView, VT_SONG);
    if (!audioOpened) songView->DoModal(new MessageBox(*songView, "Failed to initialize audio", MBBF_OK));
    if (session_.GetSaveFile() == ProjectSession::SAVE_FILE_UNREADABLE) {
      std::string message = std::string(PersistencyService::SAVE_FILE_NAME) + " could not be read";
      songView->DoModal(new MessageBox(*songView, message.c_str(), MBBF_OK));
    }
    if (!session_.GetRecoveryError().empty()) {
      std::string message = std::string(PersistencyService::RECOVERY_FILE_NAME) + " could not be read";
      songView->DoModal(new MessageBox(*songView, message.c_str(), MBBF_OK));
    }
    Redraw();
  }
}

void AppWindow::OnProjectCreated(Project &) {
  // The mixer settings would otherwise come into being on the audio thread
  // and attach to the persistency service there, unlocked; made here they
  // also take their saved values from the file.
  Mixer::GetInstance();
  // The process-wide parts were made before the first project; attached
  // again behind it, they save after its own sections, in the file's order.
  PersistencyService *persistency = PersistencyService::GetInstance();
  Persistent *shared[] = {TableHolder::GetInstance(), Groove::GetInstance(), Mixer::GetInstance()};
  for (Persistent *part : shared) {
    persistency->Unregister(part);
    persistency->Register(part);
  }
}

void AppWindow::OnClosing() {
  Player *player = Player::GetInstance();
  player->Stop();
  player->RemoveObserver(&playerListener_);
  player->Close();
  ApplicationCommandDispatcher::GetInstance()->ClearProject();
}

void AppWindow::OnReleasing() {
  // The instruments go with the project under the mixer lock, held until
  // OnReleased; the lock order is the mixer's first, then the window's.
  closingLock_.reset(new MixerLock());
  ScopedLock guard(lock_);
  currentView_ = nullView_;
  nullView_->SetViewType(VT_SONG);
  nullView_->SetFocus(true);
  DeleteProjectViews();
  UIController::GetInstance()->Reset();
  viewContext_ = nullptr;
}

void AppWindow::OnReleased() { closingLock_.reset(); }

void AppWindow::DeleteProjectViews() {
  for (const auto &row : SCREENS)
    if (row.make) delete screens_[row.type];
  for (View *&screen : screens_) screen = nullptr;
}

void AppWindow::CloseProject() {
  closeProject_ = false;
  quitBoxOpen_ = false;
  session_.Close();
  nullView_->SetDirty(true);
  OpenProjectSelection();
}
