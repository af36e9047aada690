/*
 * Walks the folders of the sample library and turns the selected file into a playing preview or a
 * pool sample. OnFocus fills entries_ through ListFolder; from then on presses either move
 * selected_ or go to Act, which opens a folder, streams a file, imports it or ends the dialog. The
 * library root and the last folder are static and so outlive the dialog, while the list, the
 * selection and the target instrument belong to one dialog.
 */
#include "ui/ImportSampleDialog.h"

#include "foundation/LoadResult.h"
#include "foundation/Trace.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "samples/SamplePool.h"
#include "session/ViewContext.h"
#include "ui/AppWindow.h"
#include "ui/FolderListing.h"
#include "ui/KeyPage.h"
#include "ui/MessageBox.h"
#include "ui/PlayerState.h"

#include <string>

namespace {

const int LIST_WIDTH = 27;
const int BUTTON_ROW = 17;
const char *const BUTTONS[] = {"Listen", "Import", "Exit"};
const int BUTTON_CENTRES[] = {7, 14, 21};
const int BUTTON_COUNT = 3;
// The values index BUTTONS and BUTTON_CENTRES, so the three keep the same order.
enum Button { BUTTON_LISTEN = 0, BUTTON_IMPORT = 1, BUTTON_EXIT = 2 };

const char IMPORT_FAILED[] = "failed to import sample";

bool StartsWithDot(const std::string &name) { return !name.empty() && name[0] == '.'; }

// "/lib" and "/lib/" are the same folder: a configured library may end in
// a slash while the folders reached by climbing never do.
std::string FolderText(const Path &folder) {
  // The size test keeps a bare "/" whole, while "/lib//" becomes "/lib".
  std::string text = folder.GetPath();
  while (text.size() > 1 && text[text.size() - 1] == '/') text.erase(text.size() - 1);
  return text;
}

std::string EntryText(Path &entry) { return entry.IsDirectory() ? "[" + entry.GetName() + "]" : entry.GetName(); }

}  // namespace

Path ImportSampleDialog::libraryRoot_;
Path ImportSampleDialog::browseFolder_;
bool ImportSampleDialog::librarySet_ = false;

void ImportSampleDialog::ResetLibrary() {
  libraryRoot_ = Path();
  browseFolder_ = Path();
  librarySet_ = false;
}

ImportSampleDialog::ImportSampleDialog(View &parent)
    : ModalView(parent), entries_(true), selected_(0), top_(0), targetInstrument_(NO_MORE_INSTRUMENT),
      button_(BUTTON_LISTEN) {
  // The setting is read once; later dialogs keep the root and the folder last visited until
  // ResetLibrary.
  if (!librarySet_) {
    const char *lib = SamplePool::GetSampleLib();
    // An empty setting counts as none.
    libraryRoot_ = Path(lib && lib[0] ? lib : "root:samplelib");
    browseFolder_ = libraryRoot_;
    librarySet_ = true;
  }
}

void ImportSampleDialog::OnFocus() {
  ListFolder(browseFolder_);
  targetInstrument_ = viewContext_ ? viewContext_->currentInstrument : NO_MORE_INSTRUMENT;
}

void ImportSampleDialog::ListFolder(const Path &folder) {
  // Kept before browseFolder_ changes, to find the folder just left among the new entries.
  Path previous = browseFolder_;
  selected_ = 0;
  top_ = 0;
  browseFolder_ = folder;
  entries_.Empty();

  FolderListing listing(browseFolder_);
  T_SimpleList<Path> *found = listing.GetEntries();
  if (found) {
    // Counts the folders put in so far, which is the index the next one gets. With "..", "drums"
    // and "loops" kept in this order, climbing out of "loops" sets selected_ to 2.
    int kept = 0;
    for (T_SimpleList<Path>::Node *node = found->FirstNode(); node; node = node->next) {
      Path *entry = node->item;
      if (!entry->IsDirectory()) continue;
      std::string name = entry->GetName();
      if (StartsWithDot(name) && name != "..") continue;
      // After climbing with "..", the folder just left.
      if (entry->Compare(previous) == 0) selected_ = kept;
      entries_.Insert(new Path(*entry));
      kept++;
    }
    // A second pass over the same listing, so the files come after the folders.
    for (T_SimpleList<Path>::Node *node = found->FirstNode(); node; node = node->next) {
      Path *entry = node->item;
      if (entry->IsDirectory() || StartsWithDot(entry->GetName()) || !entry->Matches("*.wav")) continue;
      entries_.Insert(new Path(*entry));
    }
  }
  isDirty_ = true;
}

void ImportSampleDialog::DrawView() {
  SetWindow(28, 18);
  SetColorIndex(CI_NORMAL);
  if (selected_ < top_) top_ = selected_;
  // Moving past the bottom turns a whole page: with top_ at 0 and 15 rows, selecting entry 15 sets
  // top_ to 15.
  if (selected_ >= top_ + LIST_ROWS) top_ = selected_;
  DrawEntries(entries_, top_, LIST_ROWS, selected_, LIST_WIDTH, EntryText);
  DrawButtons(BUTTONS, BUTTON_CENTRES, BUTTON_COUNT, BUTTON_ROW, button_);
}

void ImportSampleDialog::MoveSelection(int by) {
  int count = entries_.Size();
  if (count == 0) return;
  selected_ = WrapIndex(selected_, by, count);
  isDirty_ = true;
}

void ImportSampleDialog::DescribeKeys(KeyPage &page) {
  page.SetTitle("Sample import");
  page.Add(BrowseKeys());
}

void ImportSampleDialog::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed) return;
  const KeyRow *row = BrowseKeys().Find(mask);
  switch (row ? row->action : KA_NOTHING) {
    case BA_PAGE:
      if (mask & EPBM_UP) MoveSelection(-LIST_ROWS);
      if (mask & EPBM_DOWN) MoveSelection(LIST_ROWS);
      break;
    case BA_ACT:
      Act();
      break;
    case BA_LIST: {
      const int step = ListMove(mask, button_, BUTTON_COUNT);
      if (step != 0) MoveSelection(step);
      break;
    }
    default:
      break;
  }
}

void ImportSampleDialog::Act() {
  Path *entry = EntryAt(entries_, selected_);
  if (!entry) return;
  // Listen and Import both open a folder; Exit passes, so the dialog can be left with a folder
  // selected.
  if (button_ != BUTTON_EXIT && entry->IsDirectory()) {
    if (entry->GetName() == "..") {
      // The musician never climbs above the library.
      if (FolderText(browseFolder_) == FolderText(libraryRoot_)) return;
      // The entry's path ends in "..": the first GetParent takes that off and the second goes up,
      // so "/lib/drums/.." leads to "/lib".
      ListFolder(entry->GetParent().GetParent());
    } else {
      // Copied first: listing empties the entries.
      Path next(*entry);
      ListFolder(next);
    }
    isDirty_ = true;
    return;
  }
  switch (button_) {
    case BUTTON_LISTEN:
      I_PlayerState::Current().StartStreaming(*entry);
      break;
    case BUTTON_IMPORT:
      Import(*entry);
      break;
    case BUTTON_EXIT:
      EndModal(0);
      break;
    default:
      break;
  }
}

void ImportSampleDialog::Import(const Path &file) {
  isDirty_ = true;
  SamplePool *pool = SamplePool::GetInstance();
  LoadResult result;
  int index = pool->ImportSample(file, &result);
  // A failed import leaves targetInstrument_ alone, so the next try goes to the same instrument.
  if (index < 0) {
    Trace::Error("%s", IMPORT_FAILED);
    DoModal(new MessageBox(*this, IMPORT_FAILED, result.Reason(), MBBF_OK));
    return;
  }
  char **names = pool->GetNames();
  Trace::Log("IMPORT", "%s imported as %s", file.GetName().c_str(), names && names[index] ? names[index] : "?");

  Project *project = viewContext_ ? viewContext_->project : nullptr;
  InstrumentBank *bank = project ? project->GetInstrumentBank() : nullptr;
  I_Instrument *instrument = bank ? bank->GetInstrument(targetInstrument_) : nullptr;
  // With no sample instrument to take it, the new sample stays in the pool without being assigned.
  if (!instrument || instrument->GetType() != IT_SAMPLE) return;
  Variable *sample = instrument->FindVariable("sample");
  if (sample) sample->SetInt(index);
  // The pool only grows; what the import changed stays out of the history.
  GetWindow().GetSession().GetHistory().Exclude();
  // Asked for after the sample is set, so the instrument just filled no longer counts as free.
  targetInstrument_ = bank->GetNextFreeSampleInstrument();
}
