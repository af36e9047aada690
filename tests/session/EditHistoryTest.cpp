// The undo history of an open project: what one gesture changed is one
// step, undo and redo put it back and forward, the bounds drop the oldest
// steps, the saved state is known again after undoing back to it, and a
// step undone while the song plays leaves the audio cycle nothing freed.
#include "audio/MixerService.h"
#include "engine/player/Player.h"
#include "foundation/Variable.h"
#include "model/I_Instrument.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/Song.h"
#include "model/TableHolder.h"
#include "platform/HeadlessPlatform.h"
#include "session/EditHistory.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"
#include "tools/ProjectFixture.h"

#include <gtest/gtest.h>

namespace {

EditPlace Place(int screen, int row) {
  EditPlace place;
  place.values[0] = screen;
  place.values[1] = row;
  return place;
}

class EditHistoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    ProjectFixture fixture;
    fixture.Sample("a.wav", ProjectFixture::ConstantWav(1000, 200));
    fixture.Sample("b.wav", ProjectFixture::ConstantWav(-1000, 300));
    fixture.Instrument(0, "a.wav");
    fixture.Instrument(1, "b.wav");
    for (int step = 0; step < 16; step += 4) fixture.Note(0, step, 60, 0);
    fixture.ChainStep(0, 0, 0);
    fixture.Cell(0, 0, 0);
    ASSERT_TRUE(fixture.WriteTo(dir_.Path()));
    ASSERT_TRUE(session_.Open(dir_.Path())) << session_.GetError();
    song_ = session_.GetProject()->song;
  }

  int Sample(int instrument) {
    return session_.GetProject()->GetInstrumentBank()->GetInstrument(instrument)->FindVariable("sample")->GetInt();
  }
  Variable &Tempo() { return *session_.GetProject()->FindVariable("tempo"); }
  EditHistory &History() { return session_.GetHistory(); }

  TraceCapture log_;
  TempDir dir_;
  ProjectSession session_;
  Song *song_;
};

TEST_F(EditHistoryTest, AGestureIsOneStepWhateverItTouched) {
  EditHistory &history = History();
  EXPECT_FALSE(history.IsModified());
  // A held through many values, a second cell and a variable: one gesture.
  history.Begin(Place(1, 3));
  for (int value = 1; value <= 20; ++value) song_->data[8] = static_cast<unsigned char>(value);
  song_->phrases.note[5] = 0x30;
  Tempo().SetInt(150);
  EXPECT_TRUE(history.End());
  EXPECT_EQ(history.GetStepCount(), 1);
  EXPECT_TRUE(history.IsModified());

  // A gesture that changes nothing leaves no step.
  history.Begin(Place(2, 0));
  EXPECT_FALSE(history.End());
  EXPECT_EQ(history.GetStepCount(), 1);

  EditPlace place;
  ASSERT_TRUE(history.Undo(place));
  EXPECT_EQ(place.values[0], 1);
  EXPECT_EQ(place.values[1], 3);
  EXPECT_EQ(song_->data[8], 0xFF);
  EXPECT_EQ(song_->phrases.note[5], 0xFF);
  EXPECT_EQ(Tempo().GetInt(), 125);
  EXPECT_FALSE(history.IsModified()) << "undone back to the saved state";
  EXPECT_FALSE(history.Undo(place));

  ASSERT_TRUE(history.Redo(place));
  EXPECT_EQ(song_->data[8], 20);
  EXPECT_EQ(song_->phrases.note[5], 0x30);
  EXPECT_EQ(Tempo().GetInt(), 150);
  EXPECT_FALSE(history.Redo(place));
}

TEST_F(EditHistoryTest, ANewEditEndsWhatCouldBeRedoneAndSavesAreRemembered) {
  EditHistory &history = History();
  const unsigned char values[] = {0x10, 0x11, 0x12};
  for (unsigned char v : values) {
    history.Begin(Place(0, v));
    song_->data[16] = v;
    history.End();
  }
  session_.GetHistory().MarkSaved();  // as a save does
  EditPlace place;
  history.Undo(place);
  history.Undo(place);
  EXPECT_EQ(song_->data[16], 0x10);
  EXPECT_TRUE(history.IsModified());
  history.Redo(place);
  history.Redo(place);
  EXPECT_FALSE(history.IsModified()) << "redone up to the save";

  history.Undo(place);
  history.Begin(Place(0, 0));
  song_->data[16] = 0x40;
  history.End();
  EXPECT_FALSE(history.CanRedo());
  EXPECT_TRUE(history.IsModified()) << "the saved state can no longer be reached";
  history.Undo(place);
  history.Undo(place);
  history.Undo(place);
  EXPECT_EQ(song_->data[16], 0xFF);
}

TEST_F(EditHistoryTest, FlagsSetAfterAnEditJoinItsStep) {
  EditHistory &history = History();
  history.Begin(Place(0, 0));
  song_->data[1] = 0x05;
  history.End();
  // The next press marks the chain used: bookkeeping, not an edit of its own.
  history.Begin(Place(1, 0));
  song_->chains.isUsed[5] = 1;
  EXPECT_TRUE(history.End());
  EXPECT_EQ(history.GetStepCount(), 1);
  EditPlace place;
  history.Undo(place);
  EXPECT_EQ(song_->data[1], 0xFF);
  EXPECT_EQ(song_->chains.isUsed[5], 0);
  EXPECT_EQ(place.values[0], 0);
}

TEST_F(EditHistoryTest, NotUndoableWorkForgetsOrStaysOut) {
  EditHistory &history = History();
  history.Begin(Place(0, 0));
  song_->data[2] = 0x01;
  history.End();

  // An import: its change stays, the earlier step still undoes.
  history.Begin(Place(4, 0));
  session_.GetProject()->GetInstrumentBank()->GetInstrument(0)->FindVariable("sample")->SetInt(1);
  history.Exclude();
  EXPECT_FALSE(history.End());
  EditPlace place;
  ASSERT_TRUE(history.Undo(place));
  EXPECT_EQ(song_->data[2], 0xFF);
  EXPECT_EQ(Sample(0), 1);
  EXPECT_TRUE(history.IsModified());

  // Compacting the instruments: nothing before it can be undone.
  history.Redo(place);
  history.Begin(Place(3, 0));
  history.ForgetAtEnd();
  history.End();
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_TRUE(history.IsModified());
}

TEST_F(EditHistoryTest, TheOldestStepsGoPastTheBound) {
  EditHistory &history = History();
  const int edits = EditHistory::MAX_STEPS + 10;
  for (int i = 1; i <= edits; ++i) {
    history.Begin(Place(0, i));
    song_->data[i] = static_cast<unsigned char>(i & 0x7F);
    history.End();
  }
  EXPECT_EQ(history.GetStepCount(), EditHistory::MAX_STEPS);
  EXPECT_LE(history.GetBytes(), EditHistory::MAX_BYTES);
  EditPlace place;
  int undone = 0;
  while (history.Undo(place)) ++undone;
  EXPECT_EQ(undone, EditHistory::MAX_STEPS);
  // The ten oldest edits stay: their steps went.
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(song_->data[i], i & 0x7F) << i;
  EXPECT_EQ(song_->data[11], 0xFF);
  EXPECT_EQ(place.values[1], 11);
  EXPECT_TRUE(history.IsModified()) << "the saved state went with the oldest steps";
}

TEST_F(EditHistoryTest, AStepUndoneWhilePlayingLeavesNothingFreed) {
  MixerService *service = MixerService::GetInstance();
  service->SetRenderMode(MSM_FILE);
  service->SetOfflineThread(false);
  Player *player = Player::GetInstance();
  ASSERT_TRUE(player->Init(session_.GetProject(), session_.GetViewContext()));
  player->OnSongStartButton(0, 0, false, false);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(service->RenderOfflineBuffer());

  // While the note sounds: the instrument's sample, the chain in the song
  // and the phrase's notes change, then go back, between two buffers.
  EditHistory &history = History();
  history.Begin(Place(0, 0));
  session_.GetProject()->GetInstrumentBank()->GetInstrument(0)->FindVariable("sample")->SetInt(1);
  song_->data[0] = 0xFF;
  song_->chains.data[0] = 0xFF;
  for (int step = 0; step < 16; ++step) song_->phrases.note[step] = 0xFF;
  ASSERT_TRUE(history.End());
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(service->RenderOfflineBuffer());
  EditPlace place;
  ASSERT_TRUE(history.Undo(place));
  EXPECT_EQ(Sample(0), 0);
  EXPECT_EQ(song_->data[0], 0);
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(service->RenderOfflineBuffer());
  ASSERT_TRUE(history.Redo(place));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(service->RenderOfflineBuffer());
  ASSERT_TRUE(history.Undo(place));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(service->RenderOfflineBuffer());
  EXPECT_EQ(song_->phrases.note[0], 60);
  player->Stop();
  player->Close();
}

// A clone of a MIDI instrument into a free sample instrument replaces the
// object: the step brings the sample instrument back with what it held, and
// the next gestures see the object that is there now.
TEST_F(EditHistoryTest, ACloneAcrossKindsIsUndoneAndRedone) {
  InstrumentBank *bank = session_.GetProject()->GetInstrumentBank();
  EditHistory &history = History();
  history.Begin(Place(3, 0));
  bank->GetInstrument(0x80)->FindVariable("volume")->SetInt(77);
  const int clone = bank->Clone(0x80);
  ASSERT_EQ(clone, 2);
  ASSERT_TRUE(history.End());
  EXPECT_EQ(bank->GetInstrument(clone)->GetType(), IT_MIDI);

  // An edit of the new object is a step of its own.
  history.Begin(Place(3, 1));
  bank->GetInstrument(clone)->FindVariable("volume")->SetInt(12);
  ASSERT_TRUE(history.End());

  EditPlace place;
  ASSERT_TRUE(history.Undo(place));
  EXPECT_EQ(bank->GetInstrument(clone)->FindVariable("volume")->GetInt(), 77);
  ASSERT_TRUE(history.Undo(place));
  EXPECT_EQ(bank->GetInstrument(clone)->GetType(), IT_SAMPLE);
  EXPECT_EQ(Sample(clone), -1);
  EXPECT_EQ(Sample(0), 0) << "the other instruments stay as they are";
  ASSERT_TRUE(history.Redo(place));
  ASSERT_TRUE(history.Redo(place));
  EXPECT_EQ(bank->GetInstrument(clone)->GetType(), IT_MIDI);
  EXPECT_EQ(bank->GetInstrument(clone)->FindVariable("volume")->GetInt(), 12);
  EXPECT_FALSE(history.CanRedo());
}

// The recovery copy beside the save file: asked for only when newer, set
// aside on No, refused and kept when it does not load.
TEST(RecoveryCopy, IsOfferedSetAsideOrKept) {
  InstallHeadlessPlatform();
  TraceCapture log;
  TempDir dir;
  ProjectFixture fixture;
  fixture.Cell(0, 0, 3);
  ASSERT_TRUE(fixture.WriteTo(dir.Path()));
  EXPECT_FALSE(ProjectSession::HasRecoveryCopy(dir.Path()));

  ProjectSession session;
  ASSERT_TRUE(session.Open(dir.Path()));
  session.GetProject()->song->data[0] = 7;
  ASSERT_TRUE(session.WriteRecoveryCopy());
  EXPECT_TRUE(ProjectSession::HasRecoveryCopy(dir.Path()));
  session.Close();

  ASSERT_TRUE(session.Open(dir.Path(), ProjectSession::RECOVERY_LOAD));
  EXPECT_TRUE(session.IsRecovered());
  EXPECT_TRUE(session.IsModified());
  EXPECT_EQ(session.GetProject()->song->data[0], 7);
  EXPECT_EQ(dir.Read("zntrsav.dat"), fixture.Xml()) << "only a save writes the save file";
  ASSERT_TRUE(session.Save());
  EXPECT_FALSE(dir.Exists("zntrsav.autosave")) << "a save removes the copy";
  EXPECT_FALSE(session.IsModified());

  ASSERT_TRUE(session.WriteRecoveryCopy());
  ASSERT_TRUE(session.Open(dir.Path(), ProjectSession::RECOVERY_SET_ASIDE));
  EXPECT_FALSE(dir.Exists("zntrsav.autosave"));
  EXPECT_TRUE(dir.Exists("zntrsav.autosave.old"));
  EXPECT_FALSE(ProjectSession::HasRecoveryCopy(dir.Path()));

  dir.Write("zntrsav.autosave", "<ZINTOR><SONG");
  ASSERT_TRUE(session.Open(dir.Path(), ProjectSession::RECOVERY_LOAD));
  EXPECT_FALSE(session.IsRecovered());
  EXPECT_FALSE(session.GetRecoveryError().empty());
  EXPECT_EQ(session.GetProject()->song->data[0], 7) << "the saved project opens";
  EXPECT_EQ(dir.Read("zntrsav.autosave"), "<ZINTOR><SONG") << "left in place";

  // Recovered beside a save file that does not read: the first save keeps
  // that file aside before writing the recovered work.
  ASSERT_TRUE(session.WriteRecoveryCopy());
  dir.Write("zntrsav.dat", "<ZINTOR><SO");
  ASSERT_TRUE(session.Open(dir.Path(), ProjectSession::RECOVERY_LOAD));
  EXPECT_TRUE(session.IsRecovered());
  ASSERT_TRUE(session.Save());
  EXPECT_EQ(dir.Read("zntrsav.dat.bak"), "<ZINTOR><SO");
  EXPECT_NE(dir.Read("zntrsav.dat"), "<ZINTOR><SO");
}

}  // namespace
