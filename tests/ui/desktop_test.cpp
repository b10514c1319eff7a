// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
//
// The window on a desktop of the test's own (Xvfb, a private D-Bus session, at-spi2-core): what a
// screen reader gets of it, read as Orca reads it, over the accessibility bus by pyatspi in a
// process of its own while the window runs here; and the keyboard as real X key events (XTEST).
// Qt's offscreen platform has no accessibility bridge, so the window is on the test's X server.

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLatin1StringView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/ui/desktop_session.h"
#include "tests/ui/ui_test_support.h"
#include "settings/conversion_settings.h"
#include "ui/delete_confirm_dialog.h"
#include "ui/more_settings_dialog.h"

namespace kob::test {
namespace {

DesktopSession* g_session = nullptr;

constexpr int kReaderMs = 30000;
constexpr char kPython[] = "/usr/bin/python3";
constexpr char kReader[] = KOB_SOURCE_DIR "/tests/ui/read_accessibility.py";
constexpr char kSentinel[] = "kob-test-reader-done";

QString Str(const QJsonObject& object, const char* key) { return object[key].toString(); }

bool Has(const QJsonObject& object, const char* key, const char* element) {
  return object[key].toArray().contains(QString::fromUtf8(element));
}

class ScreenReaderTest : public UiTest {
 protected:
  void SetUp() override {
    if (g_session == nullptr || !g_session->ok()) {
      GTEST_SKIP() << "no accessibility bus: "
                   << (g_session == nullptr ? "not started" : g_session->failure());
    }
    if (!std::filesystem::exists(kPython) ||
        QProcess::execute(kPython, {"-c", "import pyatspi"}) != 0) {
      GTEST_SKIP() << "python3-pyatspi is not installed (scripts/install-deps.sh installs it)";
    }
  }

  // Starts the reader on this process; the event loop runs meanwhile, which answers it.
  std::unique_ptr<QProcess> StartReader(const QStringList& arguments) {
    auto reader = std::make_unique<QProcess>();
    reader->start(kPython, QStringList{kReader} + arguments);
    return reader;
  }

  // The window's accessible tree as the reader gets it.
  QJsonObject ReadTree() {
    const auto reader =
        StartReader({"tree", QString::number(QCoreApplication::applicationPid())});
    EXPECT_TRUE(WaitFor([&] { return reader->state() == QProcess::NotRunning; }, kReaderMs));
    const QByteArray json = reader->readAllStandardOutput();
    EXPECT_EQ(reader->exitCode(), 0) << reader->readAllStandardError().toStdString();
    return QJsonDocument::fromJson(json).object();
  }

  // The objects of tree with role and name, depth first.
  static std::vector<QJsonObject> Find(const QJsonObject& tree, const QString& role,
                                       const QString& name) {
    std::vector<QJsonObject> found;
    if (Str(tree, "role") == role && Str(tree, "name") == name) found.push_back(tree);
    for (const QJsonValue child : tree["children"].toArray()) {
      for (const QJsonObject& inner : Find(child.toObject(), role, name)) found.push_back(inner);
    }
    return found;
  }

  static QJsonObject One(const QJsonObject& tree, const char* role, const char* name) {
    const std::vector<QJsonObject> found =
        Find(tree, QString::fromUtf8(role), QString::fromUtf8(name));
    EXPECT_EQ(found.size(), 1u) << role << " " << name;
    return found.empty() ? QJsonObject() : found.front();
  }
};

// Orca said "画質, combo box" and never "75": each drop-down is read by what it is for, its entry
// as its text, labelled by its label or its option button; every field, the list, the preview and
// the progress bar have names; the option buttons say whether they are on; the status overlay is
// a status, not a button to press.
TEST_F(ScreenReaderTest, EachControlIsReadWithItsRoleNameEntryAndState) {
  WriteProfile({"DoGamma=1", "DoQuality=1", "Quality=3", "Gamma_R=15"});
  AddPicture("a.jpg");
  StartAndScan();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame()));
  QJsonObject tree = ReadTree();
  ASSERT_FALSE(tree.isEmpty());

  const struct {
    const char* role;
    const char* name;
    const char* text;
    const char* labelledBy;  // nullptr: no label
  } fields[] = {
      {"combo box", "γ補正 (ＲＧＢ) R", "1.05", "γ補正 (ＲＧＢ)"},
      {"combo box", "γ補正 (ＲＧＢ) G", "1.00", "γ補正 (ＲＧＢ)"},
      {"combo box", "γ補正 (ＲＧＢ) B", "1.00", "γ補正 (ＲＧＢ)"},
      {"combo box", "彩度", "1.00", "彩度"},
      {"combo box", "画質", "80", "画質"},
      {"combo box", "ｻｲｽﾞ変更", "640x480", "ｻｲｽﾞ変更"},
      {"combo box", "ﾌｧｲﾙ名先頭文字", "YY-MM-DD-###", "ﾌｧｲﾙ名先頭文字"},
      {"text", "ｶｰﾄﾞﾒﾃﾞｨｱﾄﾞﾗｲﾌﾞ", card.c_str(), "ｶｰﾄﾞﾒﾃﾞｨｱﾄﾞﾗｲﾌﾞ"},
      {"text", "変換ﾌｧｲﾙ格納ﾌｫﾙﾀﾞ", out.c_str(), "変換ﾌｧｲﾙ格納ﾌｫﾙﾀﾞ"},
  };
  for (const auto& field : fields) {
    SCOPED_TRACE(field.name);
    const QJsonObject object = One(tree, field.role, field.name);
    EXPECT_EQ(ToStd(Str(object, "text")), field.text);
    EXPECT_TRUE(Has(object, "states", "focusable"));
    EXPECT_TRUE(Has(object, "labelledBy", field.labelledBy));
  }
  // The fields inside the two editable drop-downs are named as their drop-down.
  EXPECT_EQ(ToStd(Str(One(One(tree, "combo box", "画質"), "text", "画質"), "text")), "80");
  EXPECT_EQ(ToStd(Str(One(One(tree, "combo box", "ﾌｧｲﾙ名先頭文字"), "text", "ﾌｧｲﾙ名先頭文字"),
                      "text")),
            "YY-MM-DD-###");

  EXPECT_TRUE(Has(One(tree, "list", "画像一覧"), "states", "focusable"));
  EXPECT_EQ(ToStd(Str(One(tree, "image", "プレビュー"), "description")),
            "選択した画像。右ボタンで消去");
  EXPECT_EQ(One(tree, "progress bar", "進行状況")["value"].toDouble(-1), 0.0);

  const struct {
    const char* name;
    bool on;
  } options[] = {{"γ補正 (ＲＧＢ)", true}, {"彩度", false}, {"画質", true}, {"ｻｲｽﾞ変更", false}};
  for (const auto& option : options) {
    SCOPED_TRACE(option.name);
    EXPECT_EQ(Has(One(tree, "check box", option.name), "states", "checked"), option.on);
  }
  // The buttons read their texts without the access key's "(X)".
  for (const char* button : {"変換開始", "終了", "参照 (ｶｰﾄﾞﾒﾃﾞｨｱﾄﾞﾗｲﾌﾞ)"}) {
    One(tree, "push button", button);
  }
  const QJsonObject overlay = One(tree, "status bar", "画像出力中");
  EXPECT_FALSE(Has(overlay, "states", "focusable"));
  EXPECT_TRUE(Find(tree, "push button", "画像出力中").empty());

  // What the user changes is what the reader gets next.
  DropDown(ControlId::QualityList)->setCurrentIndex(0);
  Click(ControlId::SaturationButton);
  Click(ControlId::GammaButton);
  tree = ReadTree();
  EXPECT_EQ(ToStd(Str(One(tree, "combo box", "画質"), "text")),
            ToStd(DropDown(ControlId::QualityList)->itemText(0)));
  EXPECT_TRUE(Has(One(tree, "check box", "彩度"), "states", "checked"));
  EXPECT_FALSE(Has(One(tree, "check box", "γ補正 (ＲＧＢ)"), "states", "checked"));
}

// The dialog's drop-down was read by its entry, "撮影日時（なければファイルの作成日時）, combo box":
// the name given to the widget is not what the bus says once its entries were added first.
TEST_F(ScreenReaderTest, TheMoreSettingsDialogsControlsAreReadByWhatTheyAreFor) {
  WriteProfile();
  StartAndScan();
  MoreSettingsDialog dialog(ConversionSettings{}, &view());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QJsonObject tree = ReadTree();
  ASSERT_FALSE(tree.isEmpty());
  const QJsonObject shown = One(tree, "dialog", "その他の設定");
  EXPECT_EQ(ToStd(Str(One(shown, "combo box", "日付"), "text")),
            ToStd(dialog.dateSource()->currentText()));
  One(shown, "spin button", "最大画素数");
  for (const char* box : {"EXIFの向きに合わせて画像を回転する", "EXIF・XMP・ICCプロファイルを残す",
                          "撮影場所（GPS）も残す"}) {
    One(shown, "check box", box);
  }
  One(shown, "push button", "キャンセル");
  // A label is read without its access key, as on the form.
  One(shown, "label", "日付");
  One(shown, "label", "最大画素数");
}

// A screen reader read every line as the run selected it, since each was a focus event; the
// selection follows the run now while the focus stays, and the progress bar's value says how far
// it is. (That the keys go on from the selected line is the keyboard test's.)
TEST_F(ScreenReaderTest, ARunMovesTheSelectionButNotTheFocus) {
  WriteProfile({"DoResize=1", "Resize=6"});  // every picture converted, one after the other
  std::vector<std::string> lines;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) AddPicture(name, 640, 480);
  StartAndScan();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame()));
  frame().activateWindow();
  ASSERT_TRUE(WaitFor([this] { return PictureList()->hasFocus(); }));
  for (const std::string& line : ListLines()) lines.push_back(line);

  const auto reader = StartReader(
      {"events", QString::number(QCoreApplication::applicationPid()), QString(kSentinel)});
  ASSERT_TRUE(WaitFor([&] { return reader->canReadLine(); }, kReaderMs))
      << reader->readAllStandardError().toStdString();
  ASSERT_EQ(reader->readLine().trimmed(), "ready");

  qobject_cast<QAbstractButton*>(Control(ControlId::StartAbort))->animateClick();
  // Done when the four files are written and the run is over (it may be over at once).
  const auto written = [this] {
    return std::distance(std::filesystem::directory_iterator(out), {}) == 4;
  };
  ASSERT_TRUE(WaitFor([&] { return written() && !view().run().running(); }, 20000));
  EXPECT_EQ(PictureList()->currentRow(), 0) << "the current line stayed";
  EXPECT_EQ(view().windowSystem().PictureSelection(), 3);
  view().setAccessibleName(QString(kSentinel));  // the reader ends at this
  ASSERT_TRUE(WaitFor([&] { return reader->state() == QProcess::NotRunning; }, kReaderMs));

  int progressChanges = 0;
  for (const QByteArray& line : reader->readAllStandardOutput().split('\n')) {
    if (line.isEmpty()) continue;
    const QJsonObject event = QJsonDocument::fromJson(line).object();
    const QJsonObject object = event["object"].toObject();
    SCOPED_TRACE(line.toStdString());
    if (Str(object, "role") == "progress bar") {
      ++progressChanges;
      continue;
    }
    if (!Str(event, "event").contains("focus")) continue;
    // The start button gives the focus back to the list, on the line the run starts from.
    EXPECT_EQ(ToStd(Str(object, "name")), lines[0]);
  }
  EXPECT_GT(progressChanges, 0);
}

// The keyboard as a user's keys reach the window: real X key events made by XTEST (xdotool) on
// the test's X server, to whatever has the focus.
class RealKeyboardTest : public ScreenReaderTest {
 protected:
  void SetUp() override {
    ScreenReaderTest::SetUp();
    if (IsSkipped()) return;
    if (!std::filesystem::exists(kXdotool)) {
      GTEST_SKIP() << "xdotool is not installed (scripts/install-deps.sh installs it)";
    }
  }
  static void Press(const char* keys) {
    QProcess xdotool;
    xdotool.start(kXdotool, {"key", "--clearmodifiers", QString::fromLatin1(keys)});
    EXPECT_TRUE(xdotool.waitForFinished(kReaderMs)) << keys;
  }
  static QString FocusName() {
    const QWidget* focus = QApplication::focusWidget();
    while (focus != nullptr && focus->objectName().isEmpty()) focus = focus->parentWidget();
    return focus == nullptr ? QStringLiteral("(none)") : focus->objectName();
  }
  static constexpr char kXdotool[] = "/usr/bin/xdotool";
};

// Every control is a Tab stop in the form's order, with the keys a user presses.
TEST_F(RealKeyboardTest, TabReachesEveryControlInTheFormsOrder) {
  WriteProfile({"DoSaido=1", "DoQuality=1"});
  AddPicture("a.jpg");
  StartAndScan();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame()));
  frame().activateWindow();
  ASSERT_TRUE(WaitFor([this] { return PictureList()->hasFocus(); }));
  const char* const order[] = {"1033", "1017", "1000", "1001", "1023", "1027", "1028", "1037",
                               "1035", "1020", "1021", "1002", "1003", "1018"};
  for (const char* expected : order) {
    Press("Tab");
    EXPECT_TRUE(WaitFor([&] { return FocusName() == QLatin1StringView(expected); }))
        << "after Tab: " << ToStd(FocusName()) << ", not " << expected;
  }
  Press("alt+o");  // the label's key: its field
  EXPECT_TRUE(WaitFor([] { return FocusName() == QLatin1StringView("1001"); })) << ToStd(FocusName());
}

// Enter presses the focused button of the deletion question: "いいえ" as it opens, "はい" after Tab.
TEST_F(RealKeyboardTest, EnterInTheDeletionQuestionPressesTheFocusedButton) {
  WriteProfile();
  for (const char* name : {"a.jpg", "b.jpg"}) AddPicture(name);
  StartAndScan();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame()));
  frame().activateWindow();
  ASSERT_TRUE(WaitFor([this] { return PictureList()->hasFocus(); }));
  for (const bool toYes : {false, true}) {
    SCOPED_TRACE(toYes ? "Tab, Enter" : "Enter");
    bool answered = false;
    modals.onConfirm = [&](DeleteConfirmDialog& dialog) {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
      dialog.activateWindow();  // no window manager gives it the keyboard here
      if (!WaitFor([&] { return dialog.noButton()->hasFocus(); })) return dialog.reject();
      if (toYes) {
        Press("Tab");
        if (!WaitFor([&] { return dialog.yesButton()->hasFocus(); })) return dialog.reject();
      }
      Press("Return");
      answered = WaitFor([&] { return !dialog.isVisible(); });
      if (!answered) dialog.reject();  // never leave the test waiting
    };
    const int before = PictureList()->count();
    Press("Delete");
    ASSERT_TRUE(WaitFor([&] { return answered; }));
    EXPECT_EQ(PictureList()->count(), toYes ? before - 1 : before);
    ASSERT_TRUE(WaitFor([this] { return !view().run().selectionChanged(); }));
    frame().activateWindow();  // no window manager gives the keyboard back to the window here
    ASSERT_TRUE(WaitFor([this] { return PictureList()->hasFocus(); }));
  }
}

}  // namespace
}  // namespace kob::test

// The desktop is started before the QApplication, which joins it; listing the tests starts none.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string config = (std::filesystem::temp_directory_path() / "kob-ui-config-XXXXXX").string();
  if (mkdtemp(config.data()) == nullptr) return 1;
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  std::unique_ptr<kob::test::DesktopSession> session;
  if (!::testing::GTEST_FLAG(list_tests)) {
    session = std::make_unique<kob::test::DesktopSession>();
    kob::test::g_session = session.get();
  }
  if (session == nullptr || !session->ok()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int status = 0;
  {
    QApplication application(argc, argv);
    status = RUN_ALL_TESTS();
  }
  session.reset();
  std::error_code ignored;
  std::filesystem::remove_all(config, ignored);
  return status;
}
