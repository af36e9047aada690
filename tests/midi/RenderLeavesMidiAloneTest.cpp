// The headless renderer plays a song with MIDI instruments into a file and
// nowhere else: the serial port the project names stays untouched.

#include "PseudoTerminal.h"

#include "support/TempDir.h"
#include "tools/ProjectFixture.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <string>

namespace {

std::string Quote(const std::string &arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

TEST(RenderLeavesMidiAloneTest, SongWithMidiNotesRendersWithoutOpeningThePort) {
  PseudoTerminal pty;
  TempDir dir;
  ProjectFixture song(125);
  song.Note(0, 0, 60, 0x80).Note(0, 2, 64, 0x81).Command(0, 4, 1, "MDPG", 0x0005).ChainStep(0, 0, 0).Cell(0, 0, 0);
  // The save file names the serial port, as the program writes it.
  std::string xml = song.Xml();
  const std::string master = "<PARAMETER NAME=\"master\" VALUE=\"100\" />\n";
  xml.insert(xml.find(master) + master.size(), "<PARAMETER NAME=\"midi\" VALUE=\"GP2X Serial\" />\n");
  const std::string folder = dir.File("zntr_midi");
  ASSERT_TRUE(song.SaveText(xml).WriteTo(folder));

  struct termios before;
  ASSERT_EQ(0, tcgetattr(pty.Slave(), &before));
  // Any open of the port, even one that puts its settings back before the
  // render ends, leaves an event here.
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, pty.SlaveName().c_str(), IN_OPEN), 0);
  const std::string command = Quote(ZINTOR_RENDER_PATH) + " --quiet --ticks 60 " +
                              Quote("GP2X_SERIAL=" + pty.SlaveName()) + " MIDIDELAY=0 " + Quote(folder) + " 2>&1";
  FILE *p = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, p);
  std::string output;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof(buffer), p)) output.append(buffer, n);
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(0, WEXITSTATUS(status)) << output;

  char event[sizeof(struct inotify_event) + 256];
  EXPECT_LT(read(watch, event, sizeof(event)), 0) << "the renderer opened the port";
  close(watch);
  EXPECT_EQ("", Hex(pty.ReadAll()));
  struct termios after;
  ASSERT_EQ(0, tcgetattr(pty.Slave(), &after));
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_oflag, after.c_oflag);
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  EXPECT_EQ(before.c_cflag, after.c_cflag);
}

}  // namespace
