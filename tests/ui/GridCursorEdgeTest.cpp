// The cursor's right edge on every screen with a grid cursor: pressing
// RIGHT past the last column keeps the cursor on it, and LEFT brings it
// back one column. Read from the screen, as the musician sees it: the
// inverted cells of the cursor row.
#include "model/Project.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/ui/WindowHarness.h"
#include "ui/ChainView.h"
#include "ui/GrooveView.h"
#include "ui/MixerView.h"
#include "ui/PhraseView.h"
#include "ui/SongView.h"
#include "ui/TableView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The inverted cells of the screen, as "row:first-last" per run of cells.
std::string InvertedRuns(const WindowHarness &h) {
  std::string runs;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (!h.Inverted(x, y)) continue;
      int end = x;
      while (end + 1 < 40 && h.Inverted(end + 1, y)) ++end;
      runs += (runs.empty() ? "" : " ") + std::to_string(y) + ":" + std::to_string(x) + "-" + std::to_string(end);
      x = end;
    }
  }
  return runs;
}

// Each screen starts on its first column; RIGHT is pressed two more times
// than the screen has columns.
TEST(GridCursorEdge, RightStopsAtTheLastColumnOnEveryGridScreen) {
  struct Screen {
    const char *name;
    ViewType type;
    std::function<View *(AppWindow &, ViewContext *)> make;
    int columns;
    const char *last;      // the cursor cell after the presses
    const char *previous;  // after one LEFT more
  };
  const Screen screens[] = {
      {"song", VT_SONG, [](AppWindow &w, ViewContext *c) -> View * { return new SongView(w, c, "edge"); }, 8, "4:31-32",
       "4:28-29"},
      {"chain", VT_CHAIN, [](AppWindow &w, ViewContext *c) -> View * { return new ChainView(w, c); }, 2, "4:13-14",
       "4:10-11"},
      {"phrase", VT_PHRASE, [](AppWindow &w, ViewContext *c) -> View * { return new PhraseView(w, c); }, 6, "4:33-36",
       "4:28-31"},
      {"table", VT_TABLE, [](AppWindow &w, ViewContext *c) -> View * { return new TableView(w, c); }, 6, "4:35-38",
       "4:30-33"},
      {"groove", VT_GROOVE, [](AppWindow &w, ViewContext *c) -> View * { return new GrooveView(w, c); }, 1, "4:10-11",
       "4:10-11"},
      {"mixer", VT_MIXER, [](AppWindow &w, ViewContext *c) -> View * { return new MixerView(w, c); }, 8, "4:31-32",
       "4:28-29"},
  };
  for (const Screen &s : screens) {
    SCOPED_TRACE(s.name);
    ProjectSession::ResetProcessState();
    WindowHarness h;
    ViewContext context(new Project());
    std::unique_ptr<View> view(s.make(h.Window(), &context));
    h.Show(*view, s.type);
    for (int i = 0; i < s.columns + 1; ++i) h.Tap(BUTTON_RIGHT);
    EXPECT_EQ(InvertedRuns(h), s.last) << h.Dump();
    h.Tap(BUTTON_RIGHT);
    EXPECT_EQ(InvertedRuns(h), s.last) << h.Dump();
    h.Tap(BUTTON_LEFT);
    EXPECT_EQ(InvertedRuns(h), s.previous) << h.Dump();
  }
  ProjectSession::ResetProcessState();
}

}  // namespace
