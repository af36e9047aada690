/*
 * Passes each command and its value on unchanged to the MixerService.
 */
#include "input/MixerCommandExecuter.h"

#include "audio/MixerService.h"

void MixerCommandExecuter::Execute(uint32_t command, float value) {
  MixerService::GetInstance()->Execute(command, value);
}
