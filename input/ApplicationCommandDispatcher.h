#pragma once

#include "foundation/T_Singleton.h"
#include "input/CommandExecuter.h"

class Project;

// The commands that act on the open project: tempo tap and queue-all.
// They act on a press only (a value above 0.5) and only while a project is
// open; the application window sets and clears the project.
class ApplicationCommandDispatcher : public T_Singleton<ApplicationCommandDispatcher>, public CommandExecuter {
public:
  ApplicationCommandDispatcher() : project_(nullptr) {}

  void SetProject(Project *project) { project_ = project; }
  void ClearProject() { project_ = nullptr; }
  Project *GetProject() const { return project_; }

  // Runs on the main thread and takes the MixerService lock, as the
  // window does around a button: the audio thread reads what both change.
  void Execute(uint32_t command, float value) override;

private:
  Project *project_;
};
