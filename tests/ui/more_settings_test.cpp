// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The dialog of the options the form has no place for: opened by F2 and by a right-click on the
// form outside the preview and the list, its values saved to the profile with the rest.
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"
#include "tests/ui/ui_test_support.h"
#include "ui/more_settings_dialog.h"
#include "ui/preview_pane.h"

namespace kob::test {
namespace {

// A picture taken on 2026-12-24 at 18:30:00, as its EXIF says.
void AddPictureTaken(const std::string& path) {
  ExifBlockContent content;
  // This is the time a picture's list line shows while the date comes from the EXIF: "2026:12:24
  // 18:30:00" becomes "26/12/24 18:30:00", with a two-digit year.
  content.exif = {AsciiField(tiff_tag::kDateTimeOriginal, "2026:12:24 18:30:00")};
  const std::vector<std::uint8_t> jpeg = EncodeTestJpeg(64, 48, GradientPixel);
  // The length 6 keeps the two zero bytes that end the Exif marker; without it the string would
  // stop at the first of them, after four characters.
  ASSERT_TRUE(WriteBytes(
      path, WithHeadSegments(jpeg, {JpegSegment(0xE1, SegmentPayload(std::string("Exif\0\0", 6),
                                                                     MakeExifBlock(content)))})));
}

// A test first hands its answer to AnswerWith, then opens the dialog, because the answer runs
// while the dialog is up. The fields hold what the dialog showed before the answer changed
// anything, so the test can compare them afterwards.
class MoreSettingsTest : public UiTest {
 protected:
  // Answers the dialog when it opens: reads what it shows, then acts on it.
  void AnswerWith(const std::function<void(MoreSettingsDialog&)>& act) {
    // The handler runs after AnswerWith has returned, so it holds its own copy of act; a reference
    // would outlive the temporary made from the test's lambda.
    modals.onOther = [this, act](QWidget& modal) {
      auto* dialog = dynamic_cast<MoreSettingsDialog*>(&modal);
      // Counted before the type is checked: a modal of another class also raises the count but
      // leaves the fields below untouched, so the comparisons with them fail.
      ++dialogs;
      if (dialog == nullptr) return;
      title = ToStd(dialog->windowTitle());
      // The order the tests rely on: upright, EXIF and location checked, then whether the location
      // box can be used at all.
      shown = {dialog->autoRotate()->isChecked(), dialog->keepExif()->isChecked(),
               dialog->keepLocation()->isChecked(), dialog->keepLocation()->isEnabled()};
      dateText = ToStd(dialog->dateSource()->currentText());
      maxPixel = dialog->maxPixel()->value();
      act(*dialog);
    };
  }
  void PressF2() {
    // The key is sent only once the frame is the active window. A failed assertion here leaves
    // just this helper; the test then fails at its own wait for the dialog.
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    QTest::keyClick(&frame(), Qt::Key_F2);
  }

  int dialogs = 0;
  std::string title;
  std::vector<bool> shown;
  std::string dateText;
  int maxPixel = 0;
};

TEST_F(MoreSettingsTest, F2ShowsTheDefaultsAndOkSavesTheChangesWithTheRest) {
  // The dialog must show this value from the profile, and the 3375000 entered below must replace
  // it.
  WriteProfile({"MaxPixel=1500000"});
  AddPictureTaken(card + "/IMG_0001.jpg");
  StartAndScan();
  EXPECT_EQ(ListLines(), std::vector<std::string>{" IMG_0001 26/12/24 18:30:00"});
  AnswerWith([](MoreSettingsDialog& dialog) {
    QTest::mouseClick(dialog.keepExif(), Qt::LeftButton);  // off: the location goes with it
    EXPECT_FALSE(dialog.keepLocation()->isEnabled());
    // On again, so KeepExif ends where it began. The location box must be enabled before the next
    // line, as click() does nothing on a disabled button.
    QTest::mouseClick(dialog.keepExif(), Qt::LeftButton);
    dialog.keepLocation()->click();
    dialog.autoRotate()->click();
    dialog.dateSource()->setCurrentIndex(1);
    dialog.maxPixel()->setValue(3'375'000);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  });
  PressF2();
  ASSERT_TRUE(WaitFor([this] { return dialogs == 1; }));
  EXPECT_EQ(title, "その他の設定");
  EXPECT_EQ(shown, (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(dateText, "撮影日時（なければファイルの作成日時）");
  EXPECT_EQ(maxPixel, 1'500'000);

  const ConversionSettings& settings = view().settings();
  EXPECT_EQ(settings.autoRotate, 0);
  EXPECT_EQ(settings.keepExif, 1);
  EXPECT_EQ(settings.keepLocation, 1);
  // The stored number is not the index in the box: the second entry, index 1, the file's creation
  // time, is stored as 0.
  EXPECT_EQ(settings.dateSource, 0);
  EXPECT_EQ(settings.maxPixel, 3'375'000);
  // The picture buffer takes the new size as soon as the dialog is accepted, without a restart.
  EXPECT_EQ(view().buffers().sourcePicture.capacity(), 3'375'000);
  // The list is read again with the files' own times.
  ASSERT_EQ(ListLines().size(), 1u);
  EXPECT_NE(ListLines()[0], " IMG_0001 26/12/24 18:30:00");

  // The timer fires once exec() has its loop running, so Exit has a loop to end. The profile is
  // read after exec() has returned.
  QTimer::singleShot(0, [this] { Click(ControlId::Exit); });
  EXPECT_EQ(QApplication::exec(), 0);
  const std::string saved = ProfileText();
  // The line end belongs to the searched text: "MaxPixel=3375000\n" would not match a longer
  // number such as 33750000.
  for (const char* line : {"AutoRotate=0\n", "KeepLocation=1\n", "DateSource=0\n",
                           "MaxPixel=3375000\n"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
  }
  EXPECT_EQ(saved.find("KeepExif="), std::string::npos) << "unchanged: it follows the default";
}

TEST_F(MoreSettingsTest, CancelChangesNothing) {
  WriteProfile({"KeepExif=0"});
  StartAndScan();
  AnswerWith([](MoreSettingsDialog& dialog) {
    dialog.keepExif()->click();
    dialog.maxPixel()->setValue(5);
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
  });
  // The profile sets no MaxPixel here, so the size is read before the dialog opens instead of
  // being written as a number.
  const int capacity = view().buffers().sourcePicture.capacity();
  PressF2();
  ASSERT_TRUE(WaitFor([this] { return dialogs == 1; }));
  // With the EXIF off from the start, the location box opens both unchecked and disabled.
  EXPECT_EQ(shown, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(view().settings().keepExif, 0);
  EXPECT_EQ(view().buffers().sourcePicture.capacity(), capacity);
}

// Where a right-click lands decides: the preview asks the deletion, the list does neither, the
// rest of the form (a label, a frame) opens the dialog.
TEST_F(MoreSettingsTest, ARightClickOnTheFormOpensItButNotOnThePreviewOrTheList) {
  WriteProfile();
  AddPicture("a.jpg");
  StartAndScan();
  // Set before the first click, so a dialog wrongly opened over the preview or the list would be
  // counted and closed too.
  AnswerWith([](MoreSettingsDialog& dialog) { dialog.reject(); });

  PreviewPane* pane = view().previewPane();
  QTest::mouseClick(pane, Qt::RightButton, {}, pane->rect().center());
  ASSERT_TRUE(WaitFor([this] { return modals.confirmCount == 1; }));
  EXPECT_EQ(dialogs, 0);

  QListWidget* list = PictureList();
  // The list is a scroll area whose viewport lies over it and receives the mouse, so the click
  // goes there.
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->viewport()->rect().center());
  // There is nothing to wait for when nothing should happen, so the pending events are run once
  // before the counts are checked.
  QApplication::processEvents();
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(modals.confirmCount, 1);

  // The label is found by its Japanese text, so this part needs the Japanese form; a changed text
  // stops the test at the assertion below.
  QLabel* label = nullptr;
  for (QLabel* candidate : view().findChildren<QLabel*>()) {
    if (ToStd(candidate->text()) == "ﾌｧｲﾙ名先頭文字") label = candidate;
  }
  ASSERT_NE(label, nullptr);
  QTest::mouseClick(label, Qt::RightButton, {}, label->rect().center());
  ASSERT_TRUE(WaitFor([this] { return dialogs == 1; }));
  EXPECT_EQ(modals.confirmCount, 1);
}

TEST_F(MoreSettingsTest, InEnglishItIsMoreSettings) {
  WriteProfile();
  Start(Language::English);
  std::vector<std::string> texts;
  AnswerWith([&texts](MoreSettingsDialog& dialog) {
    // The texts are taken with their "&", which marks the access key: T, K, W and C, no two alike.
    for (QCheckBox* box : {dialog.autoRotate(), dialog.keepExif(), dialog.keepLocation()}) {
      texts.push_back(ToStd(box->text()));
    }
    texts.push_back(ToStd(dialog.dateSource()->itemText(1)));
    texts.push_back(ToStd(dialog.cancelButton()->text()));
    dialog.reject();
  });
  PressF2();
  ASSERT_TRUE(WaitFor([this] { return dialogs == 1; }));
  EXPECT_EQ(title, "More settings");
  EXPECT_EQ(texts, (std::vector<std::string>{"&Turn pictures upright as their EXIF says",
                                             "&Keep the EXIF, XMP and ICC profile",
                                             "Keep &where the picture was taken (GPS)",
                                             "The file's creation time", "&Cancel"}));
}

// As on the form, Alt and a letter reach each of its controls, a Japanese text with the key after
// it, and a screen reader reads the texts without the key.
TEST_F(MoreSettingsTest, EachControlHasItsAccessKeyAndIsReadWithoutIt) {
  WriteProfile({"KeepExif=1"});
  Start();
  std::vector<std::string> reached;
  std::vector<std::string> names;
  AnswerWith([&](MoreSettingsDialog& dialog) {
    // A braced list needs one element type, so the check boxes and the cancel button are cast to
    // their common base.
    for (QAbstractButton* box : {static_cast<QAbstractButton*>(dialog.autoRotate()),
                                 static_cast<QAbstractButton*>(dialog.keepExif()),
                                 static_cast<QAbstractButton*>(dialog.keepLocation()),
                                 static_cast<QAbstractButton*>(dialog.cancelButton())}) {
      names.push_back(ToStd(box->accessibleName()));
    }
    names.push_back(ToStd(dialog.dateSource()->accessibleName()));
    // Keys go to the active window, as the window system delivers them.
    dialog.activateWindow();
    ASSERT_TRUE(WaitFor([&dialog] {
      return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == &dialog;
    }));
    // These two keys move the focus instead of toggling anything, so the class of the focused
    // widget tells which control was reached.
    for (const Qt::Key key : {Qt::Key_D, Qt::Key_L}) {
      QTest::keyClick(dialog.windowHandle(), key, Qt::AltModifier);
      reached.push_back(ToStd(QApplication::focusWidget() == nullptr
                                  ? QString()
                                  : QApplication::focusWidget()->metaObject()->className()));
    }
    QTest::keyClick(dialog.windowHandle(), Qt::Key_K, Qt::AltModifier);  // the check box toggles
    // The result of the wait is not used, because the next line checks the same state and reports
    // it.
    WaitFor([&dialog] { return !dialog.keepExif()->isChecked(); }, 1000);  // a click takes 100 ms
    EXPECT_FALSE(dialog.keepExif()->isChecked());
    EXPECT_FALSE(dialog.keepLocation()->isEnabled());
    // The Japanese text carries its key in brackets at the end, while the accessible names
    // compared below have neither the brackets nor the "&".
    EXPECT_TRUE(dialog.keepExif()->text().endsWith(QStringLiteral("(&K)")));
    dialog.reject();
  });
  PressF2();
  ASSERT_TRUE(WaitFor([this] { return dialogs == 1; }));
  EXPECT_EQ(names, (std::vector<std::string>{"EXIFの向きに合わせて画像を回転する",
                                             "EXIF・XMP・ICCプロファイルを残す",
                                             "撮影場所（GPS）も残す", "キャンセル", "日付"}));
  // In the order of the keys: Alt+D reaches the date box, Alt+L the largest picture size.
  EXPECT_EQ(reached, (std::vector<std::string>{"QComboBox", "QSpinBox"}));
}

}  // namespace
}  // namespace kob::test
