/*
 * Builds a form of editable fields from static row tables, one for sample and one for MIDI
 * instruments, and rebuilds it when the shown instrument changes or goes away. The fields edit the
 * instrument's own variables, so shown_, the field list and the observer registration have to
 * change together, which BuildForm and Watch see to. A press goes first to a pending two-press
 * gesture, then to the field keys, then to the screen's own key table. Focus is remembered as a
 * parameter id, as the field objects do not survive a rebuild.
 */
#include "ui/InstrumentView.h"

#include "audio/MixerLock.h"
#include "foundation/Path.h"
#include "foundation/Variable.h"
#include "model/I_Instrument.h"
#include "model/PhraseBank.h"
#include "model/Project.h"
#include "model/SampleInstrument.h"
#include "model/TableHolder.h"
#include "samples/SamplePool.h"
#include "samples/SoundSource.h"
#include "session/ViewContext.h"
#include "ui/ImportSampleDialog.h"
#include "ui/KeyPage.h"
#include "ui/MessageBox.h"
#include "ui/PlayerState.h"
#include "ui/UIBigHexVarField.h"
#include "ui/UIIntVarField.h"
#include "ui/UIIntVarOffField.h"
#include "ui/UINoteVarField.h"
#include "ui/UIStaticField.h"

#include <cstdio>

namespace {

const uint32_t ID_SAMPLE = FourCC("SMPL");
const uint32_t ID_TABLE = FourCC("TABL");

enum FieldKind { FK_INT, FK_NOTE, FK_OFF, FK_HEX, FK_LABEL };

// Stand-ins for the limits known only when the form is built.
const int LAST_SAMPLE = -1000;  // the pool's last entry
const int LAST_FRAME = -1001;   // the sample's last frame

// One row of a form: offsets from the anchor, the parameter and how it is
// edited (for a label, the format is its text).
struct FormRow {
  // dy comes before dx, so {11, 13, ...} lies 11 rows below the anchor and 13 columns to its
  // right.
  int dy, dx;
  FieldKind kind;
  uint32_t id;
  const char *format;
  int min, max, small, big, displayOffset;
};

// Row order is field order, and the first row that is no label gets the focus when no remembered
// id fits. The label "flt cut/res:" fills columns 0 to 11, so its two values start at 13 and 16.
const FormRow SAMPLE_FORM[] = {
    {0, 0, FK_INT, FourCC("SMPL"), "sample: %s", 0, LAST_SAMPLE, 1, 16, 0},
    {2, 0, FK_INT, FourCC("VOLM"), "volume: %d [%2.2X]", 0, 255, 1, 10, 0},
    {3, 0, FK_INT, FourCC("PAN_"), "pan: %2.2X", 0, 254, 1, 16, 0},
    {4, 0, FK_NOTE, FourCC("ROOT"), "root note: %s", 0, 127, 1, 12, 0},
    {5, 0, FK_INT, FourCC("FNTN"), "detune: %2.2X", 0, 255, 1, 16, 0},
    {7, 0, FK_INT, FourCC("CRSV"), "drive: %2.2X", 0, 255, 1, 16, 0},
    {8, 0, FK_INT, FourCC("CRSH"), "crush: %d", 1, 16, 1, 4, 0},
    {9, 0, FK_INT, FourCC("DSPL"), "downsample: %d", 0, 8, 1, 4, 0},
    {11, 0, FK_LABEL, 0, "flt cut/res:", 0, 0, 0, 0, 0},
    {11, 13, FK_INT, FourCC("FCUT"), "%2.2X", 0, 255, 1, 16, 0},
    {11, 16, FK_INT, FourCC("FRES"), "%2.2X", 0, 255, 1, 16, 0},
    {12, 0, FK_INT, FourCC("FMIX"), "type: %2.2X", 0, 255, 1, 16, 0},
    {13, 0, FK_INT, FourCC("FIMO"), "Mode: %s", 0, 2, 1, 1, 0},
    {15, 0, FK_LABEL, 0, "fb tune/mix: ", 0, 0, 0, 0, 0},
    {15, 13, FK_INT, FourCC("FBTU"), "%2.2X", 0, 255, 1, 16, 0},
    {15, 16, FK_INT, FourCC("FBMX"), "%2.2X", 0, 255, 1, 16, 0},
    {17, 0, FK_INT, FourCC("INTP"), "interpolation: %s", 0, 1, 1, 1, 0},
    {18, 0, FK_INT, FourCC("LMOD"), "loop mode: %s", 0, 3, 1, 1, 0},
    {20, 0, FK_HEX, FourCC("STRT"), "start: %7.7X", 0, LAST_FRAME, 0, 0, 0},
    {21, 0, FK_HEX, FourCC("LSTA"), "loop start: %7.7X", 0, LAST_FRAME, 0, 0, 0},
    {22, 0, FK_HEX, FourCC("END_"), "loop end: %7.7X", 0, LAST_FRAME, 0, 0, 0},
    {24, 0, FK_INT, FourCC("TBLA"), "automation: %s", 0, 1, 1, 1, 0},
    {25, 0, FK_OFF, FourCC("TABL"), "table: %2.2X", 0, 127, 1, 16, 0},
};

// VOLM, TBLA and TABL are also in SAMPLE_FORM, so the focus stays on volume, automation or table
// when the screen moves between the two kinds.
const FormRow MIDI_FORM[] = {
    {0, 0, FK_INT, FourCC("CHNL"), "channel: %2.2d", 0, 15, 1, 4, 1},
    {1, 0, FK_INT, FourCC("VOLM"), "volume: %2.2X", 0, 255, 1, 16, 0},
    {2, 0, FK_INT, FourCC("LENG"), "length: %2.2X", 0, 255, 1, 16, 0},
    {4, 0, FK_INT, FourCC("TBLA"), "automation: %s", 0, 1, 1, 1, 0},
    {5, 0, FK_OFF, FourCC("TABL"), "table: %2.2X", 0, 127, 1, 16, 0},
};

const int HEX_DIGITS = 7;
const int HEX_BASE = 16;

const unsigned short DIRECTIONS = EPBM_LEFT | EPBM_RIGHT | EPBM_UP | EPBM_DOWN;

// Frames in the instrument's sample; 0 without one.
int SampleLength(I_Instrument &instrument) {
  if (instrument.GetType() != IT_SAMPLE) return 0;
  SoundSource *source = static_cast<SampleInstrument &>(instrument).GetSource();
  if (!source || source->IsMulti()) return 0;
  int length = source->GetSize(-1);
  return length > 0 ? length : 0;
}

}  // namespace

// Nothing is shown or observed until the form is first built; the release listener is registered
// from the start and stays until the destructor.
InstrumentView::InstrumentView(AppWindow &window, ViewContext *viewContext)
    : FieldView(window, viewContext), shown_(nullptr), focusedId_(0), releaseWatcher_(*this), fieldCount_(0) {
  InstrumentBank::AddReleaseListener(&releaseWatcher_);
  BuildKeyTables();
}

InstrumentView::~InstrumentView() {
  InstrumentBank::RemoveReleaseListener(&releaseWatcher_);
  Watch(nullptr);
}

void InstrumentView::ReleaseWatcher::OnInstrumentRelease(I_Instrument *instrument) {
  // Buttons run under the same lock, so a release on another thread cannot cut into a press that
  // is using the fields.
  MixerLock lock;
  if (instrument != view_.shown_) return;
  // RemoveObserver needs the instrument alive, which it still is here; afterwards shown_ is null
  // and FocusedVariable returns null until the rebuild.
  view_.Watch(nullptr);
  // Nothing may touch the fields before they are built again: the
  // rebuild runs before the next draw or button.
  view_.RequestRebuild();
}

// Keeps one registration at a time, on shown_. The same instrument returns early, so repeated
// builds of the form do not add the observer twice.
void InstrumentView::Watch(I_Instrument *instrument) {
  if (instrument == shown_) return;
  if (shown_) shown_->RemoveObserver(this);
  shown_ = instrument;
  if (shown_) shown_->AddObserver(this);
}

int InstrumentView::CurrentInstrument() {
  int index = viewContext_ ? viewContext_->currentInstrument : 0;
  return index < 0 || index >= INSTRUMENT_COUNT ? 0 : index;
}

I_Instrument *InstrumentView::Instrument() {
  if (!viewContext_ || !viewContext_->project) return nullptr;
  InstrumentBank *bank = viewContext_->project->GetInstrumentBank();
  return bank ? bank->GetInstrument(CurrentInstrument()) : nullptr;
}

// ---- The form

void InstrumentView::OnFocus() { BuildForm(); }

// Only asks for the rebuild: the change may come from a field of this form in the middle of a
// press, and BuildForm would take that field away under it.
void InstrumentView::Update(Observable &, void *) { RequestRebuild(); }

void InstrumentView::RebuildView() { BuildForm(); }

// Takes over `field`: it goes into the list, or is deleted when MAX_FIELDS is reached. The sample
// form's 23 rows stay below that 32. fields_ and fieldIds_ are filled at the same index, which
// GetFocusedId relies on.
void InstrumentView::AddField(UIField *field, uint32_t id) {
  if (fieldCount_ == MAX_FIELDS) {
    delete field;
    return;
  }
  Insert(field);
  fields_[fieldCount_] = field;
  fieldIds_[fieldCount_] = id;
  fieldCount_++;
}

void InstrumentView::BuildForm() {
  // The focus is dropped before Empty clears the list, so that it does not point at a field that
  // is gone.
  SetFocus(static_cast<UIField *>(nullptr));
  I_Instrument *instrument = Instrument();
  Watch(instrument);
  Empty();
  fieldCount_ = 0;
  if (!instrument) return;

  bool sample = instrument->GetType() == IT_SAMPLE;
  const FormRow *rows = sample ? SAMPLE_FORM : MIDI_FORM;
  int count = sample ? static_cast<int>(sizeof(SAMPLE_FORM) / sizeof(SAMPLE_FORM[0]))
                     : static_cast<int>(sizeof(MIDI_FORM) / sizeof(MIDI_FORM[0]));
  int lastSample = SamplePool::GetInstance()->GetNameListSize() - 1;
  int lastFrame = SampleLength(*instrument) - 1;
  CellPoint anchor = GetAnchor();

  for (int i = 0; i < count; ++i) {
    const FormRow &row = rows[i];
    CellPoint at(anchor.x + row.dx, anchor.y + row.dy);
    if (row.kind == FK_LABEL) {
      AddField(new UIStaticField(at, row.format), 0);
      continue;
    }
    Variable *variable = instrument->FindVariable(row.id);
    // An instrument without this parameter leaves the row blank; the rows after it keep their
    // places, as each offset counts from the anchor.
    if (!variable) continue;
    // LAST_SAMPLE and LAST_FRAME become real limits here: 12 names in the pool give 11, and a
    // sample of 1000 frames gives 999.
    int max = row.max == LAST_SAMPLE ? lastSample : row.max == LAST_FRAME ? lastFrame : row.max;
    switch (row.kind) {
      case FK_NOTE:
        AddField(new UINoteVarField(at, *variable, row.format, row.min, max, row.small, row.big), row.id);
        break;
      case FK_OFF:
        AddField(new UIIntVarOffField(at, *variable, row.format, row.min, max, row.small, row.big), row.id);
        break;
      case FK_HEX:
        AddField(new UIBigHexVarField(at, *variable, HEX_DIGITS, row.format, row.min, max, HEX_BASE, false), row.id);
        break;
      default:
        AddField(new UIIntVarField(at, *variable, row.format, row.min, max, row.small, row.big, row.displayOffset),
                 row.id);
        break;
    }
  }

  // The first field with an id gets the focus, then the remembered parameter takes it over if this
  // form has it. Going from "pan" on a sample instrument to a MIDI one, PAN_ is not found and the
  // focus stays on the channel.
  for (int i = 0; i < fieldCount_; ++i) {
    if (fieldIds_[i] != 0) {
      SetFocus(fields_[i]);
      break;
    }
  }
  for (int i = 0; i < fieldCount_; ++i) {
    if (fieldIds_[i] != 0 && fieldIds_[i] == focusedId_) {
      SetFocus(fields_[i]);
      break;
    }
  }
  SetDirty(true);
}

uint32_t InstrumentView::GetFocusedId() {
  for (int i = 0; i < fieldCount_; ++i)
    if (fields_[i] == focus_) return fieldIds_[i];
  return 0;
}

Variable *InstrumentView::FocusedVariable() {
  uint32_t id = GetFocusedId();
  return id != 0 && shown_ ? shown_->FindVariable(id) : nullptr;
}

void InstrumentView::DrawView() {
  ClearTextBuffer();
  CellPoint title = GetTitlePosition();
  char text[24];
  SetColorIndex(CI_NORMAL);
  snprintf(text, sizeof(text), "Instrument %2.2X", CurrentInstrument());
  DrawString(title.x, title.y, text);
  DrawFields();
  DrawPendingWord();
  DrawMap();
}

// A, A makes something new on either field: a fresh table, or a sample
// brought in through the import.
const char *InstrumentView::PendingWord() {
  switch (mode_) {
    case IM_PICKED:
      return "NEW?";
    case IM_CLONE:
      return "CLONE?";
    default:
      return nullptr;
  }
}

// ---- Buttons

namespace {

enum InstrumentAction {
  IA_PICKED = 1,
  IA_CLONE,
  IA_OTHER_INSTRUMENT,
  IA_CLEAR,
  IA_CLONE_PENDING,
  IA_PICK,
  IA_PHRASE_VIEW,
  IA_TABLE_VIEW,
  IA_START
};

// After A alone on the sample or the table field; after B + L.
const KeyRow PICKED_KEYS[] = {
    {EPBM_A, 0, ALL_BUTTONS & ~EPBM_A, IA_PICKED, 0, "A, A (sample/table)", "import / fresh table"},
};
const KeyRow CLONE_KEYS[] = {
    {EPBM_A | EPBM_L, 0, 0, IA_CLONE, 0, "B+L, A+L (table)", "clone the table"},
};

// Tried after the field keys, with the same press.
const KeyRow INSTRUMENT_KEYS[] = {
    {EPBM_B | EPBM_LEFT, 0, 0, IA_OTHER_INSTRUMENT, -1, "B + arrow", "another instrument"},
    {EPBM_B | EPBM_RIGHT, 0, 0, IA_OTHER_INSTRUMENT, 1, nullptr, nullptr},
    {EPBM_B | EPBM_DOWN, 0, 0, IA_OTHER_INSTRUMENT, -16, nullptr, nullptr},
    {EPBM_B | EPBM_UP, 0, 0, IA_OTHER_INSTRUMENT, 16, nullptr, nullptr},
    {EPBM_B | EPBM_A, 0, 0, IA_CLEAR, 0, "B + A", "purge / clear table"},
    {EPBM_B | EPBM_L, 0, 0, IA_CLONE_PENDING, 0, nullptr, nullptr},
    {EPBM_B, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_A, 0, ALL_BUTTONS & ~EPBM_A, IA_PICK, 0, nullptr, nullptr},
    {EPBM_R | EPBM_LEFT, 0, 0, IA_PHRASE_VIEW, 0, "R + LEFT", "phrase screen"},
    {EPBM_R | EPBM_DOWN, 0, 0, IA_TABLE_VIEW, 0, "R + DOWN", "its table's screen"},
    {EPBM_R | EPBM_START, 0, 0, IA_START, 1, "R + START", "play the song"},
    {EPBM_R, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_START, 0, 0, IA_START, 0, "START", "play the phrase"},
};

}  // namespace

void InstrumentView::BuildKeyTables() {
  pickedKeys_.Add(PICKED_KEYS);
  cloneKeys_.Add(CLONE_KEYS);
  keys_.Add(INSTRUMENT_KEYS);
}

void InstrumentView::DescribeKeys(KeyPage &page) {
  page.SetTitle("Instrument");
  page.Add(FieldKeys());
  page.Add(keys_);
  page.Add(pickedKeys_);
  page.Add(cloneKeys_);
}

void InstrumentView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed) return;

  const KeyRow *pending = nullptr;
  if (mode_ == IM_PICKED) pending = pickedKeys_.Find(mask);
  if (mode_ == IM_CLONE) pending = cloneKeys_.Find(mask);
  // A gesture lasts for one press: whatever comes next clears it, and the keys below may start it
  // anew.
  mode_ = IM_IDLE;
  // The second A ends here; further down it would count as a first A again and set IM_PICKED once
  // more.
  if (pending && pending->action == IA_PICKED) {
    OnPicked();
    return;
  }
  if (pending && pending->action == IA_CLONE) {
    CloneTable();
    // With B still held the mask is B + A + L, which the B + A row would match first, clearing the
    // table just cloned. Without A and L only B is left, and its row does nothing.
    mask &= static_cast<unsigned short>(~(EPBM_A | EPBM_L));
  }

  unsigned short fieldMask = mask;
  // With no sample in the pool the sample field's range is empty: a step
  // would store 0 and name a sample that does not exist.
  if ((mask & EPBM_A) && GetFocusedId() == ID_SAMPLE && SamplePool::GetInstance()->GetNameListSize() == 0)
    fieldMask &= static_cast<unsigned short>(~DIRECTIONS);
  ProcessFieldButtons(fieldMask);

  // Read after the field keys, which may have moved the focus.
  uint32_t focused = GetFocusedId();
  // Row order matters: the bare B row ends the search for the B combinations not listed before it,
  // so B + START does nothing although START has a row further down, and B + R + LEFT changes the
  // instrument instead of the screen.
  const KeyRow *row = keys_.Find(mask);
  switch (row ? row->action : KA_NOTHING) {
    case IA_OTHER_INSTRUMENT:
      ChangeInstrument(row->argument);
      break;
    case IA_CLEAR:
      if (focused == ID_SAMPLE && shown_ && shown_->GetType() == IT_SAMPLE) {
        shown_->Purge();
        // Purging tells nobody: the limits of the form follow by hand.
        RequestRebuild();
      } else if (focused == ID_TABLE) {
        Variable *table = FocusedVariable();
        if (table) table->SetInt(-1);
        SetDirty(true);
      }
      break;
    case IA_CLONE_PENDING:
      mode_ = IM_CLONE;
      break;
    case IA_PICK:
      if (focused == ID_SAMPLE || focused == ID_TABLE) mode_ = IM_PICKED;
      break;
    case IA_PHRASE_VIEW:
      SwitchView(VT_PHRASE);
      break;
    case IA_TABLE_VIEW: {
      int table = shown_ ? shown_->GetTable() : -1;
      if (table >= 0 && table < TABLE_COUNT && viewContext_) {
        viewContext_->currentTable = table;
        SwitchView(VT_TABLE2);
      }
      break;
    }
    case IA_START:
      PressStart(PM_PHRASE, row->argument != 0);
      break;
    default:
      break;
  }
  // Saved last: ChangeInstrument rebuilds the form above and still needs the old id to find its
  // parameter there.
  focusedId_ = GetFocusedId();
}

void InstrumentView::OnPicked() {
  uint32_t focused = GetFocusedId();
  if (focused == ID_TABLE) {
    Variable *table = FocusedVariable();
    int fresh = TableHolder::GetInstance()->GetNext();
    if (table && fresh != NO_MORE_TABLE) table->SetInt(fresh);
    SetDirty(true);
  } else if (focused == ID_SAMPLE) {
    Path library(SamplePool::GetSampleLib());
    if (library.IsDirectory())
      DoModal(new ImportSampleDialog(*this));
    else
      DoModal(new MessageBox(*this, "Can't access the samplelib", MBBF_OK));
  }
}

// Only the table field names a table: another field's value that happens
// to lie in 0..127 is no table number.
void InstrumentView::CloneTable() {
  if (GetFocusedId() != ID_TABLE) return;
  Variable *table = FocusedVariable();
  if (!table) return;
  int from = table->GetInt();
  if (from < 0 || from >= TABLE_COUNT) return;
  int clone = TableHolder::GetInstance()->Clone(from);
  if (clone == NO_MORE_TABLE) return;
  table->SetInt(clone);
  SetDirty(true);
}

void InstrumentView::ChangeInstrument(int delta) {
  if (!viewContext_) return;
  // INSTRUMENT_COUNT is added because % keeps the sign of a negative number in C++: from 0, a step
  // of -1 gives INSTRUMENT_COUNT - 1.
  viewContext_->currentInstrument = (CurrentInstrument() + delta + INSTRUMENT_COUNT) % INSTRUMENT_COUNT;
  // Built at once instead of requested: the field keys are done with by now, and the id saved at
  // the end of the press is then the new form's.
  BuildForm();
}
