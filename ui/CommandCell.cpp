#include "ui/CommandCell.h"

#include "engine/CommandList.h"
#include "platform/GUITypes.h"

void CommandCell::Format(uint32_t code, char (&text)[5]) {
  for (int i = 0; i < 4; ++i) {
    unsigned char c = static_cast<unsigned char>((code >> (8 * i)) & 0xFF);
    text[i] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  text[4] = 0;
}

uint32_t CommandCell::Step(uint32_t code, unsigned short direction) {
  switch (direction) {
    case EPBM_LEFT: {
      // Stepping down ends at the first real command: an empty cell is
      // made with B + A, never by stepping.
      uint32_t previous = CommandList::PreviousCommand(code);
      return previous == CMD_NONE ? code : previous;
    }
    case EPBM_RIGHT:
      return CommandList::NextCommand(code);
    case EPBM_UP:
      return CommandList::NextCommandGroup(code);
    case EPBM_DOWN:
      return CommandList::PreviousCommandGroup(code);
    default:
      return code;
  }
}
