#pragma once

#include "foundation/Observable.h"
#include "model/InstrumentBank.h"
#include "ui/FieldView.h"

#include <cstdint>

class I_Instrument;
class Project;

// The instrument screen: the parameters of the current instrument as a
// form, the sample form for instruments 00-7F and the MIDI form for 80-8F.
// The form is rebuilt whenever the screen is shown and whenever the
// instrument it shows tells of a change (a new sample brings new limits for
// the start and loop points); the focus stays on the parameter that had it.
// A, A on "sample" opens the sample import; on "table" it takes a fresh
// table, and B + L, A + L there clones the table.
//
// Threads: buttons under the mixer lock; the instrument's notifications
// come on the thread that changed it, inside a button or a dialog.
class InstrumentView : public FieldView, public I_Observer {
public:
  InstrumentView(AppWindow &window, ViewContext *viewContext);
  ~InstrumentView() override;

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind, unsigned int) override {}
  void OnFocus() override;
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
  void DescribeKeys(KeyPage &page) override;
  const char *PendingWord() override;

  // The shown instrument changed: the form is rebuilt once the button
  // being handled is over.
  void Update(Observable &o, void *data) override;

  // The parameter id of the focused field, 0 without focus.
  uint32_t GetFocusedId();

private:
  // Told before the bank deletes an instrument (one replaced by a clone of
  // another kind): the form must not keep its variables.
  class ReleaseWatcher : public I_InstrumentReleaseListener {
  public:
    explicit ReleaseWatcher(InstrumentView &view) : view_(view) {}
    void OnInstrumentRelease(I_Instrument *instrument) override;

  private:
    InstrumentView &view_;
  };

  // The modes of the A, A and B + L, A + L gestures.
  enum InstrumentMode { IM_IDLE = 0, IM_PICKED = 1, IM_CLONE = 2 };
  void BuildKeyTables();
  // The keys after A alone and after B + L; the screen's own, tried after
  // the field keys.
  KeyTable pickedKeys_, cloneKeys_, keys_;

  void RebuildView() override;
  // The form for the current instrument, focused on the remembered id.
  void BuildForm();
  void Watch(I_Instrument *instrument);
  int CurrentInstrument();
  I_Instrument *Instrument();
  // The variable of the focused field, or null.
  Variable *FocusedVariable();
  void AddField(UIField *field, uint32_t id);

  // The first press of A, A on "sample" or "table".
  void OnPicked();
  // A + L after B + L on "table".
  void CloneTable();
  void ChangeInstrument(int delta);

  I_Instrument *shown_;
  uint32_t focusedId_;
  ReleaseWatcher releaseWatcher_;
  // The parameter id of each field, in list order (0 for labels).
  static const int MAX_FIELDS = 32;
  UIField *fields_[MAX_FIELDS];
  uint32_t fieldIds_[MAX_FIELDS];
  int fieldCount_;
};
