// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
//
// The window in the user's language: every text in Japanese or English, each fitting its control,
// Qt's dialogs in the same language, and a translation that holds every text of the program.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/about_box.h"
#include "ui/delete_confirm_dialog.h"
#include "ui/form_template.h"
#include "ui/language.h"
#include "ui/main_frame.h"
#include "ui/mnemonics.h"
#include "translations/program_texts.h"

namespace kob {

// How GoogleTest shows the parameter, found beside Language.
static void PrintTo(Language language, std::ostream* out) {
  *out << (language == Language::Japanese ? "Japanese" : "English");
}

}  // namespace kob

namespace kob::test {
namespace {

// The status texts of the write step and the button's text during a run: set by the run, shown
// in controls of the template.
constexpr const char* kStatusTexts[] = {"コピー中", "彩度変換中", "画像出力中"};
constexpr char kAbortText[] = "中断";

std::string LanguageName(const ::testing::TestParamInfo<Language>& info) {
  return info.param == Language::Japanese ? "Japanese" : "English";
}

QString Shown(const QString& text) { return QString(text).remove(u'&'); }

// The room a control gives its text: a button's inside its frame, a label's whole width, a group
// box's inside its frame lines.
int RoomForText(QWidget* widget) {
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
  }
  return widget->contentsRect().width();
}

QString TextOf(QWidget* widget) {
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  return {};
}

// The controls of a template that show a text, each with its widget: those with an id by their
// object name, the others (labels and frames) in template order among their kind.
struct TextControl {
  const ControlTemplate* control;
  QWidget* widget;
};

std::vector<TextControl> TextControls(std::span<const ControlTemplate> controls, QWidget* window) {
  const QList<QLabel*> labels = window->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  const QList<QGroupBox*> groups = window->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
  qsizetype label = 0;
  qsizetype group = 0;
  std::vector<TextControl> found;
  for (const ControlTemplate& control : controls) {
    QWidget* widget = nullptr;
    if (control.kind == ControlKind::StaticText && control.id == kNoControlId) {
      widget = label < labels.size() ? labels[label++] : nullptr;
    } else if (control.kind == ControlKind::GroupBox) {
      widget = group < groups.size() ? groups[group++] : nullptr;
    } else if (control.kind == ControlKind::PushButton) {
      widget = window->findChild<QWidget*>(QString::number(control.id), Qt::FindDirectChildrenOnly);
    }
    if (widget != nullptr && !control.text.empty()) found.push_back({&control, widget});
  }
  return found;
}

class WindowLanguageTest : public UiTest, public ::testing::WithParamInterface<Language> {
 protected:
  // The text as the window shows it in the test's language, its access key aside.
  QString Expected(std::string_view source) const {
    return GetParam() == Language::Japanese ? QString::fromUtf8(source.data(), source.size())
                                            : TranslatedText(source);
  }
};

// In English every text is translated, in Japanese every text is its source; either way each
// fits its control at the template's size, measured with the form's font: no text is cut.
TEST_P(WindowLanguageTest, EveryTextOfTheFormIsInTheLanguageAndFitsItsControl) {
  WriteProfile();
  Start(GetParam());
  const QFontMetrics form(view().font());
  const std::vector<TextControl> controls = TextControls(kFormTemplate, &view());
  EXPECT_EQ(controls.size(), 14u);  // 2 frame titles, 8 buttons, 3 labels, the status overlay
  for (const TextControl& shown : controls) {
    const std::string_view source = shown.control->text;
    SCOPED_TRACE(std::string(source));
    const QString text = TextOf(shown.widget);
    if (GetParam() == Language::English && !source.empty()) {
      EXPECT_NE(ToStd(text), std::string(source)) << "not translated";
    }
    EXPECT_EQ(WithoutMnemonic(text), Expected(source));
    EXPECT_LE(form.horizontalAdvance(Shown(text)), RoomForText(shown.widget)) << ToStd(text);
  }
  // The texts the run puts into the start button and the status overlay fit them as well.
  const auto fits = [&](ControlId id, const char* source) {
    SCOPED_TRACE(source);
    EXPECT_LE(form.horizontalAdvance(Shown(TextWithMnemonic(source))), RoomForText(Control(id)));
  };
  fits(ControlId::StartAbort, kAbortText);
  for (const char* status : kStatusTexts) fits(ControlId::StatusOverlay, status);
}

// Every entry of every drop-down fits the box's text field at the template's width, the longest
// of the size list ("2560x1920") too.
TEST_P(WindowLanguageTest, EveryDropDownEntryFitsItsBox) {
  WriteProfile();
  Start(GetParam());
  const QList<QComboBox*> boxes = view().findChildren<QComboBox*>();
  ASSERT_FALSE(boxes.empty());
  for (QComboBox* box : boxes) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const int room =
        box->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
            .width();
    const QFontMetrics metrics(box->font());
    for (int i = 0; i < box->count(); ++i) {
      EXPECT_LE(metrics.horizontalAdvance(box->itemText(i)), room)
          << box->objectName().toStdString() << ": " << ToStd(box->itemText(i));
    }
  }
}

TEST_P(WindowLanguageTest, TheDeletionQuestionIsInTheLanguageAndFitsItsTemplate) {
  WriteProfile();
  Start(GetParam());
  DeleteConfirmDialog dialog(&frame());
  EXPECT_EQ(dialog.windowTitle(), Expected("確認"));
  const QFontMetrics font(dialog.font());
  const std::vector<TextControl> controls = TextControls(kConfirmTemplate, &dialog);
  EXPECT_EQ(controls.size(), 3u);
  for (const TextControl& shown : controls) {
    SCOPED_TRACE(std::string(shown.control->text));
    const QString text = TextOf(shown.widget);
    EXPECT_EQ(text, Expected(shown.control->text));
    EXPECT_LE(font.horizontalAdvance(Shown(text)), RoomForText(shown.widget)) << ToStd(text);
  }
  // The platform's question icon stands left of the question, inside the dialog.
  const auto* icon = dialog.findChild<QLabel*>(QStringLiteral("icon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->pixmap().isNull());
  EXPECT_TRUE(dialog.rect().contains(icon->geometry()));
  for (const TextControl& shown : controls) {
    EXPECT_LE(icon->geometry().right(), shown.widget->geometry().left());
  }
  // The mnemonics answer in either language: Y and N are the letters of yes and no.
  EXPECT_EQ(QKeySequence::mnemonic(dialog.yesButton()->text()), QKeySequence(Qt::ALT | Qt::Key_Y));
  EXPECT_EQ(QKeySequence::mnemonic(dialog.noButton()->text()), QKeySequence(Qt::ALT | Qt::Key_N));
}

// The About box speaks the window's language and shows the version the caption shows.
TEST_P(WindowLanguageTest, TheAboutBoxIsInTheLanguageWithTheCaptionsVersion) {
  WriteProfile();
  Start(GetParam());
  ASSERT_TRUE(WaitFor([this] { return ToStd(frame().windowTitle()) == kMainFrameCaption; }));
  AboutBox about(&frame());
  EXPECT_EQ(about.windowTitle(), Expected("ﾊﾞｰｼﾞｮﾝ情報"));
  std::vector<std::string> texts;
  for (const QLabel* label : about.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) texts.push_back(ToStd(label->text()));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"KOB  -  Jpeg to Jpeg Converter", "ver." KOB_VERSION,
                                              ToStd(Expected("(Linux 版  Qt 6, libjpeg-turbo)"))}));
  if (GetParam() == Language::English) {
    EXPECT_EQ(ToStd(about.windowTitle()), "About KOB");
  }
  EXPECT_TRUE(std::string(kMainFrameCaption).ends_with("ver." KOB_VERSION));
  const QFontMetrics font(about.font());
  for (const TextControl& shown : TextControls(kAboutTemplate, &about)) {
    SCOPED_TRACE(ToStd(TextOf(shown.widget)));
    EXPECT_LE(font.horizontalAdvance(TextOf(shown.widget)), RoomForText(shown.widget));
  }
}

// Alt and a letter reach every label's field and every button that has room for its mark, the
// same letter in both languages: no two controls of the form share one, and a Japanese text
// carries it after the text as the platform writes it, "終了(&X)".
TEST_P(WindowLanguageTest, TheFormsAccessKeysAreOneALetterInThePlatformsStyle) {
  WriteProfile();
  Start(GetParam());
  std::set<int> keys;
  int marked = 0;
  for (const TextControl& shown : TextControls(kFormTemplate, &view())) {
    const QString text = TextOf(shown.widget);
    SCOPED_TRACE(ToStd(text));
    const QKeySequence key = QKeySequence::mnemonic(text);
    const char letter = MnemonicOf(shown.control->text);
    if (key.isEmpty()) {
      EXPECT_FALSE(text.contains(u'&'));
      continue;
    }
    ++marked;
    EXPECT_EQ(key, QKeySequence(Qt::ALT | static_cast<Qt::Key>(letter)));
    EXPECT_TRUE(keys.insert(key[0].key()).second) << "a letter used twice";
    if (GetParam() == Language::Japanese) {
      EXPECT_TRUE(text.endsWith(QStringLiteral("(&") + QChar::fromLatin1(letter) + u')'));
    }
  }
  // The start button's run text "中断" has its own key, which none of the others uses.
  EXPECT_FALSE(keys.contains(Qt::Key_A));
  EXPECT_EQ(marked, GetParam() == Language::Japanese ? 6 : 9);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, WindowLanguageTest,
                         ::testing::Values(Language::Japanese, Language::English), LanguageName);

// A run in English: the button reads "Abort" while it lasts, the status overlay the English
// status, and the button "Start" again at its end.
TEST_F(UiTest, ARunInEnglishShowsTheEnglishButtonAndStatusTexts) {
  WriteProfile({"DoSaido=1", "Saido=9"});
  for (const char* name : {"a.jpg", "b.jpg"}) AddPicture(name, 320, 240);
  StartAndScan(Language::English);
  EXPECT_EQ(ToStd(WithoutMnemonic(Button(ControlId::StartAbort)->text())), "Start");
  Click(ControlId::StartAbort);
  EXPECT_EQ(ToStd(WithoutMnemonic(Button(ControlId::StartAbort)->text())), "Abort");
  std::set<std::string> statuses;
  ASSERT_TRUE(WaitFor([&] {
    statuses.insert(ToStd(Button(ControlId::StatusOverlay)->text()));
    return !view().run().running();
  }, 20000));
  EXPECT_EQ(ToStd(WithoutMnemonic(Button(ControlId::StartAbort)->text())), "Start");
  EXPECT_TRUE(statuses.contains("Writing picture"));
  const std::set<std::string> english = {"Copying", "Changing chroma", "Writing picture"};
  for (const std::string& status : statuses) EXPECT_TRUE(english.contains(status)) << status;
  EXPECT_TRUE(modals.messages.empty());
}

// The system's messages, formatted by the picture and batch code, reach the box in English.
TEST_F(UiTest, ASystemMessageInEnglishNamesWhatItNamesInJapanese) {
  const std::string missing = root / "no card";
  WriteProfile({}, "Input=" + missing + "\nOutput=" + out + "\n");
  StartAndScan(Language::English);
  ASSERT_EQ(modals.messages.size(), 1u);
  EXPECT_EQ(modals.messages[0], "The folder \u201c" + missing + "\u201d cannot be found");
}

// Qt's own folder chooser speaks the window's language: English buttons and the English prompt.
TEST_F(UiTest, TheFolderChooserOfTheEnglishWindowIsInEnglish) {
  WriteProfile();
  StartAndScan(Language::English);
  std::string title;
  QStringList buttonTexts;
  modals.onOther = [&](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    ASSERT_NE(dialog, nullptr);
    title = ToStd(dialog->windowTitle());
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
      buttonTexts << button->text();
    }
    static_cast<QDialog*>(dialog)->reject();  // QDialog makes it public
  };
  Click(ControlId::BrowseInput);
  EXPECT_EQ(title, "Choose the folder of the pictures taken");
  EXPECT_TRUE(buttonTexts.contains(QStringLiteral("Cancel"))) << ToStd(buttonTexts.join('|'));
  EXPECT_FALSE(buttonTexts.contains(QStringLiteral("キャンセル")));
}

// ---- The translation holds the program's texts ----

bool IsJapaneseCodePoint(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

bool HoldsJapanese(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if ((lead & 0xF0) != 0xE0 || i + 2 >= text.size()) continue;  // every one is 3 bytes long
    const char32_t c = (char32_t{lead} & 0x0F) << 12 |
                       (char32_t{static_cast<unsigned char>(text[i + 1])} & 0x3F) << 6 |
                       (char32_t{static_cast<unsigned char>(text[i + 2])} & 0x3F);
    if (IsJapaneseCodePoint(c)) return true;
  }
  return false;
}

// The string literals of a C++ source outside its comments and character literals.
std::vector<std::string> StringLiterals(const std::string& code) {
  std::vector<std::string> literals;
  std::size_t i = 0;
  while (i < code.size()) {
    if (code.compare(i, 2, "//") == 0) {
      i = code.find('\n', i);
    } else if (code.compare(i, 2, "/*") == 0) {
      i = code.find("*/", i + 2);
      if (i != std::string::npos) i += 2;
    } else if (code[i] == '"' || code[i] == '\'') {
      const char quote = code[i];
      std::string literal;
      for (++i; i < code.size() && code[i] != quote; ++i) {
        if (code[i] == '\\') literal += code[i++];
        literal += code[i];
      }
      if (quote == '"') literals.push_back(literal);
      ++i;
    } else {
      ++i;
    }
  }
  return literals;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every Japanese text the program's sources hold.
std::set<std::string> JapaneseTextsOfTheSources() {
  std::set<std::string> texts;
  for (const char* folder : {"batch", "cli", "picture", "platform", "settings", "translations", "ui"}) {
    const std::filesystem::path root = std::filesystem::path(KOB_SOURCE_DIR) / folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h") continue;
      for (const std::string& literal : StringLiterals(ReadText(entry.path()))) {
        if (HoldsJapanese(literal)) texts.insert(literal);
      }
    }
  }
  return texts;
}

std::set<std::string> SourcesOfTheTranslationFile() {
  QFile file(QStringLiteral(KOB_SOURCE_DIR "/translations/kob_en.ts"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader reader(&file);
  std::set<std::string> sources;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QStringLiteral("source")) {
      sources.insert(ToStd(reader.readElementText()));
    }
  }
  EXPECT_FALSE(reader.hasError()) << ToStd(reader.errorString());
  return sources;
}

// printf's conversions of a format, in their order ("%s", "%02d").
std::vector<std::string> Conversions(const std::string& format) {
  static const std::regex conversion("%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(format.begin(), format.end(), conversion);
       it != std::sregex_iterator(); ++it) {
    found.push_back(it->str());
  }
  return found;
}

// A Japanese text added to the program without its English, or an English text left behind by
// one that is gone, would show in the wrong language: the file and the sources hold the same.
TEST(ProgramTexts, TheTranslationFileHoldsExactlyTheJapaneseTextsOfTheProgram) {
  const std::set<std::string> program = JapaneseTextsOfTheSources();
  const std::set<std::string> translated = SourcesOfTheTranslationFile();
  EXPECT_GE(program.size(), 30u);  // the scan found the program's texts at all
  for (const std::string& text : program) {
    EXPECT_TRUE(translated.contains(text)) << "no English for " << text;
  }
  for (const std::string& text : translated) {
    EXPECT_TRUE(program.contains(text)) << "not in the program: " << text;
  }
}

// The built translation answers every text, and a message's translation keeps the conversions
// of its source in their order, or the formatting would read the wrong argument.
TEST(ProgramTexts, EveryTextHasAnEnglishTextWithTheConversionsOfItsSource) {
  QTranslator translator;
  ASSERT_TRUE(LoadProgramTexts(translator, Language::English));
  for (const std::string& source : SourcesOfTheTranslationFile()) {
    SCOPED_TRACE(source);
    const std::string english = ToStd(translator.translate(kProgramTextContext, source.c_str()));
    ASSERT_FALSE(english.empty()) << "unfinished";
    EXPECT_FALSE(HoldsJapanese(english)) << english;
    EXPECT_EQ(Conversions(english), Conversions(source)) << english;
  }
  QTranslator japanese;
  EXPECT_FALSE(LoadProgramTexts(japanese, Language::Japanese));  // the sources are Japanese
}

}  // namespace
}  // namespace kob::test
