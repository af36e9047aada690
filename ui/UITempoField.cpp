/*
 * Ties the tempo field to the open project and to the variable it shows. B gestures go to the
 * project, asked of the controller at each press, while changes of the variable arrive in Update
 * and are passed on to the field's own observers.
 */
#include "ui/UITempoField.h"

#include "foundation/WatchedVariable.h"
#include "model/Project.h"
#include "ui/UIController.h"

namespace {

const int NUDGE = 3;

}  // namespace

UITempoField::UITempoField(uint32_t id, const CellPoint &position, WatchedVariable &variable, const char *format,
                           int min, int max, int small, int big)
    : UIIntVarField(position, variable, format, min, max, small, big), id_(id), watched_(variable) {
  watched_.AddObserver(this);
}

// The variable must outlive the field, since it is called here to drop the observer.
UITempoField::~UITempoField() { watched_.RemoveObserver(this); }

void UITempoField::OnBClick() {
  Project *project = UIController::GetInstance()->GetProject();
  if (project) project->OnTempoTap();
}

void UITempoField::ProcessBArrow(unsigned short direction) {
  Project *project = UIController::GetInstance()->GetProject();
  if (!project) return;
  if (direction == EPBM_LEFT) project->NudgeTempo(-NUDGE);
  if (direction == EPBM_RIGHT) project->NudgeTempo(NUDGE);
}

void UITempoField::Update(Observable &, void *) {
  SetChanged();
  NotifyObservers(&id_);
}
