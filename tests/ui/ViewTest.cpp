/*
 * Shows views and dialogs in a window harness, taps buttons, and compares the resulting character
 * rows, colour attributes and event log with expected values. Two small classes do the work: a
 * plain screen that counts its draws, and a dialog that logs its drawing, presses and deletion.
 * The fixture shows the screen before each test, so a test only opens dialogs on it or changes the
 * player's state. The last test needs no window and checks the mute states through the controller
 * and the player.
 */
#include "engine/player/Player.h"
#include "session/ViewContext.h"
#include "support/ui/WindowHarness.h"
#include "ui/MessageBox.h"
#include "ui/ModalView.h"
#include "ui/UIController.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A screen that draws its name, the map and the channel strip.
class PlainView : public View {
public:
  PlainView(AppWindow &window, ViewContext *context, const char *name = "plain") : View(window, context), name_(name) {}
  void DrawView() override {
    ClearTextBuffer();
    SetColorIndex(CI_NORMAL);
    DrawString(0, 0, name_.c_str());
    DrawMap();
    DrawPlayerInfo();
    draws++;
  }
  void OnPlayerUpdate(PlayerEventKind, unsigned int) override { DrawPlayerInfo(); }
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short, bool pressed) override {
    if (pressed && dirtyOnPress) SetDirty(true);
  }
  int draws = 0;
  bool dirtyOnPress = false;

private:
  std::string name_;
};

// A dialog that ends with `code` on the first press and logs what happens.
class EndingDialog : public ModalView {
public:
  EndingDialog(View &parent, int code, std::vector<std::string> &log, const char *name)
      : ModalView(parent), code_(code), log_(log), name_(name) {}
  ~EndingDialog() override { log_.push_back(name_ + " deleted"); }
  void DrawView() override {
    SetWindow(10, 1);
    SetColorIndex(CI_NORMAL);
    DrawString(0, 0, name_.c_str());
    log_.push_back(name_ + " drawn");
  }
  void ProcessButtonMask(unsigned short, bool pressed) override {
    if (!pressed) return;
    log_.push_back(name_ + " pressed");
    SetDirty(true);
    // A negative code keeps the dialog open after a press, which lets a test watch a redraw
    // without a removal.
    if (code_ >= 0) EndModal(code_);
  }

private:
  int code_;
  std::vector<std::string> &log_;
  std::string name_;
};

// LogCompletion is a plain function with no captures, so it reaches the running test's log through
// this pointer, which SetUp sets before a dialog is opened.
std::vector<std::string> *completionLog = nullptr;
void LogCompletion(View &, ModalView &dialog) {
  completionLog->push_back("completion " + std::to_string(dialog.GetReturnCode()));
}

// Member order matters: view is built from h and context, so both must be declared before it, and
// log comes first so that it is destroyed last.
struct ViewFixture : public ::testing::Test {
  std::vector<std::string> log;  // outlives the dialogs the view deletes
  WindowHarness h;
  ViewContext context{nullptr};
  PlainView view{h.Window(), &context};
  void SetUp() override {
    completionLog = &log;
    h.Show(view);
  }
  // The view owns the box from DoModal on, so the returned pointer is good only until the box
  // ends. The redraw puts the box into the cells the tests read.
  MessageBox *OpenBox(const char *message, int buttons) {
    MessageBox *box = new MessageBox(view, message, buttons);
    view.DoModal(box);
    h.Window().Redraw();
    return box;
  }
};

// The last button starts selected and the selection wraps at both ends. With Yes and No it starts
// on No, one left gives Yes and a second left wraps to No; with Ok, Yes and Cancel, one right from
// Cancel wraps to Ok.
TEST_F(ViewFixture, MessageBoxSelectsTheLastButtonAndWraps) {
  struct Case {
    int buttons;
    std::vector<int> presses;  // before A
    int expected;
  } cases[] = {
      {MBBF_YES | MBBF_NO, {}, MBL_NO},
      {MBBF_YES | MBBF_NO, {BUTTON_LEFT}, MBL_YES},
      {MBBF_YES | MBBF_NO, {BUTTON_LEFT, BUTTON_LEFT}, MBL_NO},
      {MBBF_OK | MBBF_YES | MBBF_CANCEL, {}, MBL_CANCEL},
      {MBBF_OK | MBBF_YES | MBBF_CANCEL, {BUTTON_RIGHT}, MBL_OK},
      {MBBF_OK | MBBF_YES | MBBF_CANCEL, {BUTTON_LEFT}, MBL_YES},
      {0, {}, MBL_OK},  // no button asked for: "Ok"
  };
  for (const Case &c : cases) {
    view.DoModal(new MessageBox(view, "Sure ?", c.buttons), LogCompletion);
    for (int b : c.presses) h.Tap(b);
    // Drops the completion line of the previous case, so the check below also proves that the
    // callback ran exactly once.
    log.clear();
    h.Tap(BUTTON_A);
    EXPECT_EQ(view.GetModal(), nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"completion " + std::to_string(c.expected)}) << "buttons " << c.buttons;
  }
}

TEST_F(ViewFixture, MessageBoxLayout) {
  OpenBox("Quit and lose faith ?", MBBF_YES | MBBF_NO);
  // Width 21, height 3: content at (10, 9), frame two cells out.
  EXPECT_EQ(h.Attributes(7).substr(8, 25), std::string(25, 'd'));
  EXPECT_EQ(h.Row(9), "          Quit and lose faith ?");
  // Buttons centred at 7 and 14; the selected one inverted.
  EXPECT_EQ(h.Cells(10, 11, 21), "      Yes    No      ");
  // "Yes" fills cells 6 to 8 and "No" cells 13 and 14 of the 21. The 1s colour the unselected
  // button and the bs the selected one, here the last.
  EXPECT_EQ(h.Attributes(11).substr(10, 21), "0000001110000bb000000");
  EXPECT_EQ(h.Attributes(10).substr(8, 25), "d0" + std::string(21, '0') + "0d");
}

TEST_F(ViewFixture, AMessageWiderThanTheScreenIsCut) {
  std::string message(45, 'w');
  OpenBox(message.c_str(), MBBF_OK);
  // 36 wide at column 2: the message runs from column 2 to the edge.
  EXPECT_EQ(h.Cells(0, 9, 40), "  " + std::string(38, 'w'));
  EXPECT_EQ(h.Attributes(8).substr(0, 2), "d0");
  // The frame takes 36 + 2 * 2 = 40 cells, the whole row. Of the 45 letters only 38 fit from
  // column 2 on, so 7 are lost.
  EXPECT_EQ(h.Attributes(7).substr(0, 40), std::string(40, 'd'));
}

// A press reaches only the innermost dialog. Its completion runs before it is deleted, because the
// callback still reads the return code from it, and the dialog below is drawn again afterwards.
TEST_F(ViewFixture, DialogsNestAndFinishFromTheInnermostOut) {
  view.DoModal(new EndingDialog(view, 7, log, "outer"), LogCompletion);
  ModalView *outer = view.GetModal();
  outer->DoModal(new EndingDialog(*outer, 3, log, "inner"), LogCompletion);
  h.Window().Redraw();
  log.clear();

  h.Tap(BUTTON_A);
  EXPECT_EQ(log, (std::vector<std::string>{"inner pressed", "completion 3", "inner deleted", "outer drawn"}));
  EXPECT_EQ(view.GetModal(), outer);
  log.clear();
  h.Tap(BUTTON_A);
  EXPECT_EQ(log, (std::vector<std::string>{"outer pressed", "completion 7", "outer deleted"}));
  EXPECT_EQ(view.GetModal(), nullptr);
  // The view is drawn again once the dialog is gone.
  EXPECT_EQ(h.Row(0), "plain");
  EXPECT_EQ(h.Row(9), "");
}

TEST_F(ViewFixture, ADialogWithoutCompletionIsJustRemoved) {
  view.DoModal(new EndingDialog(view, 1, log, "box"));
  h.Tap(BUTTON_B);
  EXPECT_EQ(view.GetModal(), nullptr);
  EXPECT_EQ(log.back(), "box deleted");
}

// The press marks only the dialog dirty, so the view's draw count must stay the same. Marking the
// view itself then adds exactly one draw.
TEST_F(ViewFixture, TheParentIsDrawnBelowADialogOnlyWhenDirty) {
  view.DoModal(new EndingDialog(view, -1, log, "box"));
  h.Window().Redraw();
  int draws = view.draws;
  h.Tap(BUTTON_B);
  EXPECT_EQ(view.draws, draws);
  EXPECT_EQ(log.back(), "box drawn");
  view.SetDirty(true);
  h.Window().Redraw();
  EXPECT_EQ(view.draws, draws + 1);
}

// Exactly one of the twelve cells is highlighted for each screen type. The mixer has no letter of
// its own and lights the song's S.
TEST_F(ViewFixture, TheMapMarksTheCurrentScreen) {
  struct Case {
    ViewType type;
    int x, y;
    char letter;
  } cases[] = {{VT_SONG, 0, 5, 'S'},       {VT_CHAIN, 1, 5, 'C'},   {VT_PHRASE, 2, 5, 'P'},
               {VT_INSTRUMENT, 3, 5, 'I'}, {VT_PROJECT, 0, 4, 'P'}, {VT_GROOVE, 2, 4, 'G'},
               {VT_TABLE, 2, 6, 'T'},      {VT_TABLE2, 3, 6, 'T'},  {VT_MIXER, 0, 5, 'S'}};
  for (const Case &c : cases) {
    h.Show(view, c.type);
    EXPECT_EQ(h.Cells(0, 4, 4), "P G ");
    EXPECT_EQ(h.Cells(0, 5, 4), "SCPI");
    EXPECT_EQ(h.Cells(0, 6, 4), "  TT");
    for (int y = 4; y <= 6; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(h.Slot(x, y), x == c.x && y == c.y ? CI_HILITE2 : CI_HILITE1)
            << "type " << c.type << " at " << x << "," << y;
  }
}

// Each channel takes three columns from column 10: channel 2 starts at 10 + 2 * 3 = 16 and channel
// 7 at 31. Colour 3 marks the channel of songColumn, and channels that play nothing stay blank but
// keep colour 2.
TEST_F(ViewFixture, TheChannelStripWhileRunningAndStopped) {
  context.songColumn = 2;
  h.Player().running = true;
  h.Player().Play(0, "C#", " 3", "01");
  h.Player().Play(2, "A ", "-1", "7F");
  h.Player().Play(7, "--", "--", "--");
  h.PlayerUpdate(PET_UPDATE, 1);
  EXPECT_EQ(h.Row(27), "          C#    A              --");
  EXPECT_EQ(h.Row(28), "           3    -1             --");
  EXPECT_EQ(h.Row(29), "          01    7F             --");
  EXPECT_EQ(h.Attributes(29).substr(10, 23), "22022033022022022022022");

  h.Player().running = false;
  h.PlayerUpdate(PET_STOP, 2);
  for (int y = 27; y <= 29; ++y) EXPECT_EQ(h.Row(y), "");
}

TEST(UIControllerTest, SoloRestoresTheStatesBeforeIt) {
  Player *player = Player::GetInstance();
  UIController *ui = UIController::GetInstance();
  // The controller and player are shared by the whole process, so the test starts from a known
  // state and unmutes everything again at its end.
  ui->UnMuteAll();
  ui->ToggleMute(6, 7);
  auto states = [player]() {
    std::string s;
    for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) s += player->IsChannelMuted(c) ? 'm' : '.';
    return s;
  };
  EXPECT_EQ(states(), "......mm");
  ui->Solo(2, 3, true);
  EXPECT_EQ(states(), "mm..mmmm");
  ui->ToggleMute(0, 2);
  EXPECT_EQ(states(), "..m.mmmm");
  // Ending the solo brings back the states saved when it began, so the toggles made on channels 0
  // to 2 in the meantime are lost.
  ui->Solo(2, 3, false);
  EXPECT_EQ(states(), "......mm");
  ui->UnMuteAll();
  EXPECT_EQ(states(), "........");
  // The saved states outlive the unmute.
  ui->Solo(0, 0, false);
  EXPECT_EQ(states(), "......mm");
  ui->UnMuteAll();
}

}  // namespace
