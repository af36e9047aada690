// The undo history at its deepest: what one more edit costs once the
// history is full (it captures and compares the project's whole editable
// state, then drops the oldest step), and how many bytes a step holds for
// a single-cell edit and for a pasted 16 x 8 block of the song. Reports
// bytes per step and the memory of 256 block pastes (goal: at most 16 MiB;
// an edit under 1 ms).
#include "model/Project.h"
#include "model/Song.h"
#include "platform/HeadlessPlatform.h"
#include "session/EditHistory.h"
#include "session/ProjectSession.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <cstdlib>
#include <string>

namespace {

// An empty project folder, opened; the folder stays for the process's life.
// The session is closed by main, before the exit runs static destructors:
// the instruments' listeners are statics of their own and may be gone by
// then.
ProjectSession &Session() {
  static ProjectSession session;
  return session;
}

ProjectSession &OpenSession() {
  ProjectSession &session = Session();
  if (!session.IsOpen()) {
    InstallHeadlessPlatform();
    char folder[] = "/tmp/zintor_undo_bench_XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    mkdir((std::string(folder) + "/samples").c_str(), 0700);
    if (!session.Open(folder)) std::abort();
  }
  return session;
}

// One gesture: `rows` rows of `columns` channels from `row`, each cell
// flipped between two chains, so that every edit changes every cell.
void Edit(EditHistory &history, Song &song, int row, int rows, int columns) {
  history.Begin(EditPlace());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      unsigned char &cell = song.data[((row + r) % SONG_ROW_COUNT) * SONG_CHANNEL_COUNT + c];
      cell = cell == 1 ? 2 : 1;
    }
  }
  history.End();
}

void Run(benchmark::State &state, int rows, int columns) {
  ProjectSession &session = OpenSession();
  EditHistory &history = session.GetHistory();
  Song &song = *session.GetProject()->song;
  unsigned counter = 0;
  // 256 edits first: their memory is the figure the goal names.
  history.Attach(session.GetProject());
  auto next = [&]() {
    ++counter;
    Edit(history, song, static_cast<int>(counter) * rows, rows, columns);
  };
  for (int i = 0; i < 256; ++i) next();
  const double bytes256 = static_cast<double>(history.GetBytes());
  // Then to the bound, so each timed edit also drops the oldest step.
  while (history.GetStepCount() < EditHistory::MAX_STEPS) next();
  for (auto _ : state) next();
  state.counters["steps"] = history.GetStepCount();
  state.counters["bytes_per_step"] = static_cast<double>(history.GetBytes()) / history.GetStepCount();
  state.counters["MiB_for_256"] = bytes256 / (1024.0 * 1024.0);
}

void BM_SingleCellEdit(benchmark::State &state) { Run(state, 1, 1); }
void BM_BlockPaste16x8(benchmark::State &state) { Run(state, 16, 8); }

}  // namespace

BENCHMARK(BM_SingleCellEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockPaste16x8)->Unit(benchmark::kMicrosecond);
int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Session().Close();
  benchmark::Shutdown();
  return 0;
}
