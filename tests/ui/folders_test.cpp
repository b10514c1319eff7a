// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/jpeg_fixtures.h"
#include "tests/support/unwritable_path.h"
#include "tests/ui/ui_test_support.h"
#include "ui/delete_confirm_dialog.h"
#include "ui/preview_pane.h"

namespace kob::test {
namespace {

// Drives the application's window through its own controls to check how the input and output
// folders are chosen and how pictures are deleted from the card. A test writes the profile and the
// pictures first, then starts the window, which scans the input folder, and only then presses
// buttons or keys. Answers to dialogs are prepared before the press that opens them, in the
// answers queue or in a modals handler, since the checks right after the press rely on the dialog
// being over. Results are read from the list, the files on disk, the recorded messages and the
// preview pane, which follows later and has to be waited for.
constexpr char kInputPrompt[] = "撮影した画像のあるフォルダを選択してください";
constexpr char kOutputPrompt[] = "変換画像を格納するフォルダを選択してください";

// The folder chooser answered by the test: each request recorded, each answer given in turn.
class FolderTest : public UiTest {
 protected:
  // The chooser is replaced only after the start, because it is reached through view(). The lambda
  // reads answers at each call, so a test may fill the queue after this returns.
  void StartWithChooser() {
    StartAndScan();
    view().windowSystem().SetFolderChooser(
        [this](QWidget*, const std::string& prompt, const std::string& start) {
          requests.emplace_back(prompt, start);
          // An empty queue answers like a cancelled chooser. A chooser that opens unexpectedly
          // therefore raises no failure by itself, so tests that expect none check that requests
          // is empty.
          std::optional<std::string> answer = answers.empty() ? std::nullopt : answers.front();
          if (!answers.empty()) answers.erase(answers.begin());
          return answer;
        });
  }
  std::string Text(ControlId id) {
    return ToStd(qobject_cast<QLineEdit*>(Control(id))->text());
  }
  // Selecting all first makes the typed keys replace the old text instead of adding to it. This
  // only edits the field; the stored folder is what the tests then compare it with.
  void Type(ControlId id, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(text));
  }

  // Taken from the front, one for each opening of the chooser; nullopt stands for a cancelled one.
  std::vector<std::optional<std::string>> answers;
  // The prompt and the start folder of each opening, in order.
  std::vector<std::pair<std::string, std::string>> requests;
};

TEST_F(FolderTest, ChoosingTheSameFolderOrCancellingChangesNothing) {
  WriteProfile();
  AddPicture("a.jpg");
  AddPicture("b.jpg");
  StartWithChooser();
  ClickLine(1);
  answers = {card, std::nullopt};
  for (int press = 0; press < 2; ++press) {
    Click(ControlId::BrowseInput);
    EXPECT_EQ(view().windowSystem().PictureSelection(), 1) << "no rescan";
  }
  EXPECT_EQ(requests, (std::vector<std::pair<std::string, std::string>>{
                          {kInputPrompt, card}, {kInputPrompt, card}}));
  EXPECT_EQ(Text(ControlId::InputFolder), card);
}

// A press that stops because the folder is the same pushes nothing: a folder typed into the
// field stays there, and the chooser opened on the stored folder, not on the typed one.
TEST_F(FolderTest, ATypedInputFolderStaysWhenTheChooserIsCancelled) {
  WriteProfile();
  AddPicture("a.jpg");
  StartWithChooser();
  // This folder is never created; the text alone matters here.
  const std::string typed = root / "typed";
  Type(ControlId::InputFolder, typed);
  answers = {std::nullopt};
  Click(ControlId::BrowseInput);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].second, card);
  EXPECT_EQ(Text(ControlId::InputFolder), typed);
  EXPECT_EQ(PictureList()->count(), 1);
}

TEST_F(FolderTest, AChangedCardIsRescannedWithoutTheChooser) {
  WriteProfile();
  AddPicture("b.jpg");
  AddPicture("c.jpg");
  StartWithChooser();
  ClickLine(1);
  AddPicture("a.jpg");  // a new picture on the card
  Click(ControlId::BrowseInput);
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(PictureList()->count(), 3);
  EXPECT_EQ(view().windowSystem().PictureSelection(), 0);
  EXPECT_EQ(frame().focusWidget(), PictureList());
  // The rescan has also renewed the remembered state; otherwise this press would scan again and
  // the chooser could not be reached.
  Click(ControlId::BrowseInput);  // unchanged now: the chooser opens
  EXPECT_EQ(requests.size(), 1u);
}

// A card's root as the input folder: the pictures of its camera's folders, folder by folder, and
// a picture added to any of them is noticed by the input folder button.
TEST_F(FolderTest, ACardsRootListsEveryCameraFolderAndNoticesAChangeInAny) {
  for (const char* folder : {"DCIM/100CANON", "DCIM/101CANON", "MISC"}) {
    std::filesystem::create_directories(std::filesystem::path(card) / folder);
  }
  // Added out of order on purpose, so that the sorted labels below cannot come from the order of
  // creation. The picture in MISC lies outside DCIM and must not be listed.
  AddPicture("DCIM/101CANON/IMG_0101.JPG");
  AddPicture("DCIM/100CANON/IMG_0002.JPG");
  AddPicture("DCIM/100CANON/IMG_0001.JPG");
  AddPicture("MISC/IMG_0009.JPG");
  WriteProfile();
  StartWithChooser();
  const auto labels = [this] {
    std::vector<std::string> found;
    // Skips the line's first character and takes the next eight, the length of a name such as
    // IMG_0001. An empty line would make substr throw.
    for (const std::string& line : ListLines()) found.push_back(line.substr(1, 8));
    return found;
  };
  EXPECT_EQ(labels(), (std::vector<std::string>{"IMG_0001", "IMG_0002", "IMG_0101"}));
  EXPECT_EQ(view().windowSystem().PictureSelection(), 0);
  ClickLine(2);
  EXPECT_EQ(view().windowSystem().PictureSelection(), 2);

  AddPicture("DCIM/101CANON/IMG_0100.JPG");  // a new picture in the second folder
  Click(ControlId::BrowseInput);
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(labels(), (std::vector<std::string>{"IMG_0001", "IMG_0002", "IMG_0100", "IMG_0101"}));
  EXPECT_EQ(view().windowSystem().PictureSelection(), 0);
  Click(ControlId::BrowseInput);  // unchanged now: the chooser opens
  EXPECT_EQ(requests.size(), 1u);

  // A picture of the second folder deleted from the pane leaves that folder and the list.
  ClickLine(3);
  modals.onConfirm = [](DeleteConfirmDialog& dialog) {
    QTest::mouseClick(dialog.yesButton(), Qt::LeftButton);
  };
  QTest::mouseClick(view().previewPane(), Qt::RightButton, {},
                    view().previewPane()->rect().center());
  EXPECT_EQ(modals.confirmCount, 1);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(card) / "DCIM/101CANON/IMG_0101.JPG"));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(card) / "DCIM/101CANON/IMG_0100.JPG"));
  EXPECT_EQ(labels(), (std::vector<std::string>{"IMG_0001", "IMG_0002", "IMG_0100"}));

  // A run from the first line converts the pictures of both folders.
  ClickLine(0);
  Click(ControlId::StartAbort);
  ASSERT_TRUE(WaitFor([this] { return !view().run().running(); }));
  int written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    written += entry.is_regular_file() ? 1 : 0;
  }
  // IMG_0001 and IMG_0002 from the first folder and IMG_0100 from the second. IMG_0101 has been
  // deleted and the picture in MISC was never listed.
  EXPECT_EQ(written, 3);
  EXPECT_TRUE(modals.messages.empty());
}

TEST_F(FolderTest, ANewInputFolderIsShownScannedAndItsFirstPictureSelected) {
  WriteProfile();
  AddPicture("a.jpg");
  StartWithChooser();
  const QImage before = view().previewPane()->image();
  const std::string other = root / "other";
  std::filesystem::create_directories(other);
  // A plain red picture whose name sorts first, beside a gradient one: the colour in the pane then
  // tells which of the two was selected.
  WriteTestJpeg((std::filesystem::path(other) / "x.jpg").string(), 80, 60,
                [](int, int) { return Rgb{200, 10, 10}; });
  WriteTestJpeg((std::filesystem::path(other) / "y.jpg").string(), 80, 60, GradientPixel);
  Type(ControlId::InputFolder, "/typed/but/not/used");
  answers = {other};
  Click(ControlId::BrowseInput);
  EXPECT_EQ(Text(ControlId::InputFolder), other);
  EXPECT_EQ(PictureList()->count(), 2);
  EXPECT_EQ(view().windowSystem().PictureSelection(), 0);
  // The list and the selection are there as soon as the press returns, but the picture is loaded
  // afterwards. Reading the pane without this wait could still give the old image.
  ASSERT_TRUE(WaitFor([this] { return !view().previewPending(); }));
  EXPECT_NE(view().previewPane()->image(), before);
  // The point lies outside the 80x60 source, so it is a pixel of the pane's enlarged image. Red
  // was written as 200; the limit of 150 leaves room for JPEG loss and scaling.
  EXPECT_GT(qRed(view().previewPane()->image().pixel(160, 120)), 150);
}

// Unlike the input folder, whose typed text survives a cancelled chooser, the output field is
// always filled again from the stored folder. The chosen folder is not created, so the choice is
// taken without its having to exist.
TEST_F(FolderTest, TheOutputFolderTakesTheChoiceOrGoesBackToTheStoredOne) {
  WriteProfile();
  StartWithChooser();
  const std::string chosen = root / "chosen";
  answers = {chosen, std::nullopt, chosen};
  Click(ControlId::BrowseOutput);
  EXPECT_EQ(Text(ControlId::OutputFolder), chosen);
  Type(ControlId::OutputFolder, "/typed");
  Click(ControlId::BrowseOutput);  // cancelled: the typed text gives way to the stored folder
  EXPECT_EQ(Text(ControlId::OutputFolder), chosen);
  Click(ControlId::BrowseOutput);  // the same folder again
  EXPECT_EQ(Text(ControlId::OutputFolder), chosen);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0], std::make_pair(std::string(kOutputPrompt), out));
  // The second chooser opened on the stored folder although the field then showed "/typed".
  EXPECT_EQ(requests[1].second, chosen);
}

TEST_F(FolderTest, AfterADeletionTheInputButtonRescansWithoutTheChooser) {
  WriteProfile();
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) AddPicture(name);
  StartWithChooser();
  modals.onConfirm = [](DeleteConfirmDialog& dialog) { dialog.yesButton()->click(); };
  QTest::keyClick(PictureList(), Qt::Key_Delete);
  ASSERT_EQ(PictureList()->count(), 2);
  ClickLine(1);
  Click(ControlId::BrowseInput);
  EXPECT_TRUE(requests.empty()) << "the deleted file's time was part of the signature";
  EXPECT_EQ(PictureList()->count(), 2);
  EXPECT_EQ(view().windowSystem().PictureSelection(), 0);
}

TEST_F(FolderTest, AChosenFolderIsStoredAsReturnedWithOrWithoutItsSeparator) {
  WriteProfile();
  StartWithChooser();
  const std::string other = root / "other";
  std::filesystem::create_directories(other);
  WriteTestJpeg(other + "/x.jpg", 40, 30, GradientPixel);
  answers = {other + "/"};
  Click(ControlId::BrowseInput);
  EXPECT_EQ(Text(ControlId::InputFolder), other + "/");
  EXPECT_EQ(PictureList()->count(), 1);
  // The separator is kept in the stored folder but not doubled in the path: "other/" and x.jpg
  // give "other/x.jpg".
  EXPECT_EQ(view().sourceList().path(0), other + "/x.jpg");
}

// The real chooser: Qt's folder dialog, in Japanese, titled with the prompt, on the current folder.
TEST_F(UiTest, TheFolderChooserIsQtsDialogInJapanese) {
  WriteProfile();
  StartAndScan();
  const std::string chosen = root / "chosen";
  std::filesystem::create_directories(chosen);
  std::string title;
  QString startDirectory;
  QStringList buttonTexts;
  modals.onOther = [&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    ASSERT_NE(dialog, nullptr);
    title = ToStd(dialog->windowTitle());
    // Read before setDirectory below, which would replace the folder the dialog opened on.
    startDirectory = dialog->directory().absolutePath();
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
      buttonTexts << button->text();
    }
    // Accepting without a selected entry returns the folder the dialog is in, so going into the
    // folder is how the test chooses it.
    dialog->setDirectory(QString::fromStdString(chosen));
    static_cast<QDialog*>(dialog)->accept();  // QDialog makes it public
  };
  Click(ControlId::BrowseOutput);
  EXPECT_EQ(title, kOutputPrompt);
  EXPECT_EQ(ToStd(startDirectory), out);
  // The translated button text shows that Qt's own texts are in Japanese too, not just the prompt
  // passed as the title.
  EXPECT_TRUE(buttonTexts.contains(QStringLiteral("キャンセル"))) << ToStd(buttonTexts.join('|'));
  EXPECT_EQ(ToStd(qobject_cast<QLineEdit*>(Control(ControlId::OutputFolder))->text()), chosen);
}

// ---- Deletion ----

enum class Trigger { RightButtonOnPane, DeleteKey };

// One deletion and the state expected after it. The test is run once for each entry of the list
// further down.
struct DeleteCase {
  const char* name;
  // At most 3, the number of names the test has for its pictures.
  int pictures;
  // The line to delete. 0 needs no click, as the start selects it.
  int selected;
  Trigger trigger;
  bool yes;
  // Must be in sorted order, because it is compared with a sorted listing of the card.
  std::vector<std::string> left;  // file names left on the card
  // -1 when the list ends up empty.
  int selectedAfter;
};

// GoogleTest finds this by its name and argument types, and shows the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one UiTest already has.
class DeleteTest : public UiTest, public ::testing::WithParamInterface<DeleteCase> {
 protected:
  // The two ways a user asks for a deletion. The key counts only while the list has the focus, so
  // the focus is set first; the right button is pressed in the middle of the pane.
  void Press(Trigger trigger) {
    if (trigger == Trigger::DeleteKey) {
      PictureList()->setFocus();
      QTest::keyClick(PictureList(), Qt::Key_Delete);
    } else {
      PreviewPane* pane = view().previewPane();
      QTest::mouseClick(pane, Qt::RightButton, {}, pane->rect().center());
    }
  }
};

TEST_P(DeleteTest, TheConfirmedPictureLeavesTheCardAndTheList) {
  const DeleteCase& c = GetParam();
  WriteProfile();
  const char* names[] = {"a.jpg", "b.jpg", "c.jpg"};
  // Each picture gets its own size, 32x24, 48x36 and 64x48, so that the width of the loaded
  // picture identifies it later.
  for (int i = 0; i < c.pictures; ++i) AddPicture(names[i], 32 + 16 * i, 24 + 12 * i);
  StartAndScan();
  if (c.selected != 0) ClickLine(c.selected);
  const QImage shownBefore = view().previewPane()->image();
  modals.onConfirm = [&](DeleteConfirmDialog& dialog) {
    if (c.yes) {
      QTest::mouseClick(dialog.yesButton(), Qt::LeftButton);
    } else {
      QTest::mouseClick(dialog.noButton(), Qt::LeftButton);
    }
  };
  Press(c.trigger);
  EXPECT_EQ(modals.confirmCount, 1);

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(card)) {
    left.push_back(entry.path().filename().string());
  }
  // A directory iterator gives the entries in no particular order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, c.left);
  EXPECT_EQ(PictureList()->count(), static_cast<int>(c.left.size()));
  EXPECT_EQ(view().sourceList().count(), static_cast<int>(c.left.size()));
  EXPECT_EQ(view().windowSystem().PictureSelection(), c.selectedAfter);
  // After a "no" nothing is deleted, so the pane has nothing to follow.
  if (!c.yes) return;

  // The pane follows at the next tick; with nothing left it keeps the deleted picture.
  ASSERT_TRUE(WaitFor([this] { return !view().run().selectionChanged(); }));
  // This wait comes second: until the tick has taken up the new selection, there need not be any
  // pending preview to wait for.
  ASSERT_TRUE(WaitFor([this] { return !view().previewPending(); }));
  if (c.selectedAfter < 0) {
    EXPECT_EQ(view().previewPane()->image(), shownBefore);
  } else {
    // Picture i of the card is 32 + 16 i wide; the lines after the deleted one moved up.
    const int shownIndex = c.selectedAfter + (c.selectedAfter >= c.selected ? 1 : 0);
    EXPECT_EQ(view().buffers().sourcePicture.width(), 32 + 16 * shownIndex);
  }
  EXPECT_TRUE(modals.messages.empty());
}

// The selection stays on the same line number, where the next picture has moved up, unless the
// last line was deleted: then it goes to the new last line, or to -1 when none is left. The answer
// "no" keeps files, list and selection as they were.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteTest,
    ::testing::Values(
        DeleteCase{"middle", 3, 1, Trigger::RightButtonOnPane, true, {"a.jpg", "c.jpg"}, 1},
        DeleteCase{"last", 3, 2, Trigger::DeleteKey, true, {"a.jpg", "b.jpg"}, 1},
        DeleteCase{"only", 1, 0, Trigger::RightButtonOnPane, true, {}, -1},
        DeleteCase{"first_by_key", 3, 0, Trigger::DeleteKey, true, {"b.jpg", "c.jpg"}, 0},
        DeleteCase{"answered_no", 3, 1, Trigger::RightButtonOnPane, false,
                   {"a.jpg", "b.jpg", "c.jpg"}, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UiTest, TheQuestionHasTheTemplatesTextsAndNoDefaultButton) {
  WriteProfile();
  AddPicture("a.jpg");
  StartAndScan();
  bool checked = false;
  modals.onConfirm = [&](DeleteConfirmDialog& dialog) {
    EXPECT_EQ(ToStd(dialog.windowTitle()), "確認");
    EXPECT_EQ(ToStd(dialog.yesButton()->text()), "はい(&Y)");
    EXPECT_EQ(ToStd(dialog.noButton()->text()), "いいえ(&N)");
    EXPECT_FALSE(dialog.yesButton()->isDefault() || dialog.yesButton()->autoDefault());
    EXPECT_FALSE(dialog.noButton()->isDefault() || dialog.noButton()->autoDefault());
    // The key is sent to the dialog itself and not to a button, so only a default button could
    // react to it.
    QTest::keyClick(&dialog, Qt::Key_Return);  // no default button: Enter answers nothing
    QTest::keyClick(&dialog, Qt::Key_Y, Qt::ControlModifier);  // nor Ctrl+Y (Y alone is yes)
    EXPECT_TRUE(dialog.isVisible());
    // The dialog has to be closed by the handler; the key press that opened it does not return
    // before that.
    QTest::keyClick(&dialog, Qt::Key_Escape);  // Escape is no
    checked = true;
  };
  QTest::keyClick(PictureList(), Qt::Key_Delete);
  // Without this the test would pass with none of the checks in the handler having run, if no
  // question were asked.
  EXPECT_TRUE(checked);
  EXPECT_EQ(PictureList()->count(), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(card), {}), 1);
}

// After a picture that cannot be shown (damaged, too large) the pane keeps the one before: the
// question then names the file it would delete, and the shown picture is never the one removed.
TEST_F(UiTest, TheQuestionNamesAPictureThePaneCannotShow) {
  WriteProfile();
  AddPicture("a.jpg");
  const std::string damaged = AddCorpusPicture("random_bytes.jpg", "b.jpg");
  StartAndScan();
  std::string named;
  bool templateQuestion = false;
  modals.onConfirm = [&](DeleteConfirmDialog& dialog) {
    // The label exists only when the selected picture is not the one in the pane; a null pointer
    // means the plain question. Both variables are captured by reference and describe the latest
    // dialog.
    templateQuestion = dialog.unshownPictureLabel() == nullptr;
    // The tooltip is compared with the full path of the file.
    if (!templateQuestion) named = ToStd(dialog.unshownPictureLabel()->toolTip());
    QTest::mouseClick(dialog.noButton(), Qt::LeftButton);
  };
  QTest::keyClick(PictureList(), Qt::Key_Delete);  // a.jpg shown and selected
  EXPECT_TRUE(templateQuestion);

  ClickLine(1);  // b.jpg cannot be shown: the pane keeps a.jpg
  // The one message comes from the failed attempt to show b.jpg. An ASSERT, so that the test does
  // not go on if the picture could be shown after all.
  ASSERT_EQ(modals.messages.size(), 1u);
  QTest::keyClick(PictureList(), Qt::Key_Delete);
  EXPECT_FALSE(templateQuestion);
  EXPECT_EQ(named, damaged);

  ClickLine(0);
  QTest::keyClick(PictureList(), Qt::Key_Delete);
  // Selecting a.jpg again brings the plain question back: the choice is made anew for each
  // question and not kept from the failure before.
  EXPECT_TRUE(templateQuestion);
  EXPECT_EQ(modals.confirmCount, 3);
}

// Alt+Y, the mnemonic of "はい(&Y)", answers yes. The offscreen platform now and then drops a
// shortcut typed right after the dialog opens, so the keystroke is given a few chances.
TEST_F(UiTest, AltYAnswersYes) {
  WriteProfile();
  AddPicture("a.jpg");
  AddPicture("b.jpg");
  StartAndScan();
  modals.onConfirm = [](DeleteConfirmDialog& dialog) {
    // Checks the access key in the text itself first, so that a changed text is told apart from a
    // lost keystroke.
    EXPECT_EQ(QKeySequence::mnemonic(dialog.yesButton()->text()),
              QKeySequence(Qt::ALT | Qt::Key_Y));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Each of the five attempts waits 20 ms between press and release and then up to 300 ms for
    // the dialog to go, so a failing run gives up after about 1.6 seconds.
    for (int attempt = 0; attempt < 5 && dialog.isVisible(); ++attempt) {
      QTest::keyPress(&dialog, Qt::Key_Y, Qt::AltModifier);
      QTest::qWait(20);
      QTest::keyRelease(&dialog, Qt::Key_Y, Qt::AltModifier);
      WaitFor([&dialog] { return !dialog.isVisible(); }, 300);
    }
    // Answering "no" here keeps both pictures, so the counts below still fail when the shortcut
    // never worked.
    if (dialog.isVisible()) dialog.noButton()->click();  // never leave the test waiting
  };
  QTest::keyClick(PictureList(), Qt::Key_Delete);
  EXPECT_EQ(PictureList()->count(), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(card), {}), 1);
}

TEST_F(UiTest, DeleteInAnotherControlOrAPressOutsideThePaneAsksNothing) {
  WriteProfile();
  AddPicture("a.jpg");
  StartAndScan();
  auto* input = qobject_cast<QLineEdit*>(Control(ControlId::InputFolder));
  input->setFocus();
  // With the cursor at the start, Delete removes the first character, which is why the expected
  // text is card.substr(1).
  input->setCursorPosition(0);
  QTest::keyClick(input, Qt::Key_Delete);
  EXPECT_EQ(ToStd(input->text()), card.substr(1)) << "Delete keeps its meaning in the field";
  // Outside the pane a right-click opens the other settings instead.
  int others = 0;
  // The handler closes the dialog at once so that the click that opened it can return.
  modals.onOther = [&others](QWidget& modal) {
    ++others;
    modal.close();
  };
  QTest::mouseClick(&view(), Qt::RightButton, {}, QPoint(4, 4));
  // A left click inside the pane asks nothing either; it must raise neither of the two counters.
  QTest::mouseClick(view().previewPane(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(modals.confirmCount, 0);
  EXPECT_EQ(others, 1);
}

TEST_F(UiTest, ThePanesEdgesCountAsInside) {
  WriteProfile();
  AddPicture("a.jpg");
  StartAndScan();
  const QRect pane = view().previewPane()->geometry();
  const int left = pane.x();
  const int top = pane.y();
  // One more than QRect::right(), which is x + width - 1. The right and bottom limits belong to
  // the pane: one at x = 10 that is 100 wide takes clicks from 10 to 110, and the first column
  // outside is 111.
  const int right = pane.x() + pane.width();
  const int bottom = pane.y() + pane.height();
  const struct {
    int x, y;
    bool inside;
  } points[] = {{left, top, true},        {right, bottom, true},      {left, bottom, true},
                {right, top, true},       {left - 1, top, false},     {left, top - 1, false},
                {right + 1, bottom, false}, {right, bottom + 1, false}};
  for (const auto& p : points) {
    EXPECT_EQ(view().HitTestPreview(p.x, p.y), p.inside) << p.x << "," << p.y;
  }
}

TEST_F(UiTest, NoDeletionDuringARunOrWithAnEmptyList) {
  WriteProfile({"DoResize=1", "Resize=6"});
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) AddPicture(name, 320, 240);
  StartAndScan();
  Click(ControlId::StartAbort);
  // The click returns while the run is still going. If it were already over, the presses below
  // would not test what happens during a run.
  ASSERT_TRUE(view().run().running());
  QTest::mouseClick(view().previewPane(), Qt::RightButton, {}, QPoint(20, 20));
  QTest::keyClick(PictureList(), Qt::Key_Delete);
  EXPECT_EQ(modals.confirmCount, 0);
  ASSERT_TRUE(WaitFor([this] { return !view().run().running(); }));
  // Counts the card's own files: all three sources must still be there once the run is over.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(card), {}), 3);
}

TEST_F(UiTest, NoQuestionWithAnEmptyList) {
  WriteProfile();
  StartAndScan();
  QTest::mouseClick(view().previewPane(), Qt::RightButton, {}, QPoint(20, 20));
  QTest::keyClick(PictureList(), Qt::Key_Delete);
  EXPECT_EQ(modals.confirmCount, 0);
}

// A file that cannot be deleted used to leave the list as if it were gone.
TEST_F(UiTest, AnUndeletableFileKeepsItsLineAndIsReported) {
  WriteProfile();
  AddPicture("a.jpg");
  const std::string path = AddPicture("b.jpg");
  StartAndScan();
  ClickLine(1);
  // Removing a file needs write permission on its folder, not on the file, so it is the folder
  // that is protected. This comes after the scan and the selection, and only the deletion meets
  // it.
  UnwritablePath protectedCard(card);
  if (!protectedCard.active()) GTEST_SKIP() << "this file system cannot protect a folder";
  modals.onConfirm = [](DeleteConfirmDialog& dialog) { dialog.yesButton()->click(); };
  QTest::keyClick(PictureList(), Qt::Key_Delete);
  protectedCard.Release();
  ASSERT_EQ(modals.messages.size(), 1u);
  EXPECT_EQ(modals.messages[0], "ファイル【" + path + "】を消去できませんでした");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(PictureList()->count(), 2);
  // The line that failed stays selected; neither the list nor the selection moves as it does after
  // a real deletion.
  EXPECT_EQ(view().windowSystem().PictureSelection(), 1);
}

}  // namespace
// ---- Deletion after the card changed ----

// What happens to the card between the moment a.jpg is shown and the answer "はい(&Y)".
struct CardChange {
  const char* name;
  bool throughLink;  // the input folder is a link to the card, as a mount point may be
  // A plain function pointer, so the lambdas given for it cannot capture anything; the folders
  // they need are passed in. It is called once, after a.jpg is shown and before Delete is pressed.
  void (*change)(const std::string& root, const std::string& card, const std::string& link);
  int linesAfter;  // the lines of the list read again
};

void PrintTo(const CardChange& c, std::ostream* out) { *out << c.name; }

class CardChangeTest : public UiTest, public ::testing::WithParamInterface<CardChange> {};

// Every file of every card, links as themselves: nothing of it may go.
std::vector<std::string> EveryFile(const std::string& root) {
  std::vector<std::string> files;
  // The iterator does not go into links to folders, so a card reached through "mount" is listed
  // once, under its real path.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // is_directory() follows links: the "mount" link counts as a folder and is left out, while a
    // link to a picture is listed under its own path.
    if (!entry.is_directory()) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Another card whose camera also counted from IMG_0001: the same names, other pictures.
void MakeSecondCard(const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    ASSERT_TRUE(WriteTestJpeg(folder + "/" + name, 80, 60, GradientPixel));
  }
}

TEST_P(CardChangeTest, OnlyThePictureShownIsEverDeleted) {
  const CardChange& c = GetParam();
  const std::string link = root / "mount";
  AddPicture("a.jpg");
  AddPicture("b.jpg", 48, 36);
  if (c.throughLink) {
    std::filesystem::create_directory_symlink(card, link);
    WriteProfile({}, "Input=" + link + "\nOutput=" + out + "\n");
  } else {
    WriteProfile();
  }
  StartAndScan();
  // Makes sure that a.jpg, 64 wide by default, is what the pane has loaded, and not b.jpg, which
  // is 48 wide. The refusal tested below depends on which picture was shown.
  ASSERT_EQ(view().buffers().sourcePicture.width(), 64) << "a.jpg shown";
  c.change(root.path().string(), card, link);
  // Taken after the change, not before it: the files as the change left them are what the deletion
  // must not touch.
  const std::vector<std::string> before = EveryFile(root.path().string());

  modals.onConfirm = [](DeleteConfirmDialog& dialog) { dialog.yesButton()->click(); };
  QTest::keyClick(PictureList(), Qt::Key_Delete);
  EXPECT_EQ(EveryFile(root.path().string()), before);
  // The message names the file by the input folder as it was given, so through the link when there
  // is one, not by the real path behind it.
  const std::string shown = (c.throughLink ? link : card) + "/a.jpg";
  ASSERT_EQ(modals.messages.size(), 1u);
  EXPECT_EQ(modals.messages[0],
            "カードの内容が変わったため、ファイル【" + shown + "】を消去しませんでした");
  EXPECT_EQ(PictureList()->count(), c.linesAfter) << "the list is read again";
  EXPECT_EQ(view().windowSystem().PictureSelection(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CardChangeTest,
    ::testing::Values(
        CardChange{"card_exchanged", false,
                   [](const std::string& root, const std::string& card, const std::string&) {
                     // Moved aside inside root instead of removed, so that EveryFile also watches
                     // the pictures of the first card. The new card then takes over the same path
                     // with the same file names.
                     std::filesystem::rename(card, root + "/first-card");
                     MakeSecondCard(card);
                   },
                   3},
        CardChange{"mount_re_pointed", true,
                   [](const std::string& root, const std::string&, const std::string& link) {
                     MakeSecondCard(root + "/second-card");
                     // Removes the link only; the first card behind it stays. The same input path
                     // then leads to the second card.
                     std::filesystem::remove(link);
                     std::filesystem::create_directory_symlink(root + "/second-card", link);
                   },
                   3},
        CardChange{"replaced_by_a_link", false,
                   [](const std::string& root, const std::string& card, const std::string&) {
                     std::filesystem::rename(card + "/a.jpg", root + "/kept.jpg");
                     // The target is relative to the link's own folder, so a.jpg now leads to
                     // b.jpg on the same card. The link is still listed as a picture, which makes
                     // two lines with b.jpg.
                     std::filesystem::create_symlink("b.jpg", card + "/a.jpg");
                   },
                   2}),
    [](const auto& p) { return std::string(p.param.name); });

// The same card through a link, unchanged: the picture shown is deleted as on any card.
TEST_F(UiTest, APictureOfACardReachedThroughALinkIsDeleted) {
  const std::string link = root / "mount";
  AddPicture("a.jpg");
  AddPicture("b.jpg", 48, 36);
  std::filesystem::create_directory_symlink(card, link);
  // The counterpart of the refusals above: a link in the path is no reason to refuse as long as it
  // still leads to the picture that was shown.
  WriteProfile({}, "Input=" + link + "\nOutput=" + out + "\n");
  StartAndScan();
  modals.onConfirm = [](DeleteConfirmDialog& dialog) { dialog.yesButton()->click(); };
  QTest::keyClick(PictureList(), Qt::Key_Delete);
  EXPECT_TRUE(modals.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(card + "/a.jpg"));
  EXPECT_TRUE(std::filesystem::exists(card + "/b.jpg"));
  EXPECT_EQ(PictureList()->count(), 1);
}

}  // namespace kob::test
