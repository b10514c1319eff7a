// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <set>
#include <string>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/delete_confirm_dialog.h"
#include "ui/mnemonics.h"

namespace kob::test {
namespace {

QAccessibleInterface* Accessible(QWidget* widget) {
  return QAccessible::queryAccessibleInterface(widget);
}

std::string NameOf(QWidget* widget) {
  QAccessibleInterface* accessible = Accessible(widget);
  return accessible == nullptr ? "(no interface)" : ToStd(accessible->text(QAccessible::Name));
}

// What a screen reader says for each field, drop-down and browse button: the label beside it,
// or the option button that switches the list on; never the entry a drop-down shows ("1.00").
TEST_F(UiTest, EveryFieldAndDropDownIsReadByWhatItIsFor) {
  WriteProfile({"DoGamma=1"});
  Start();
  const struct {
    ControlId id;
    const char* name;
  } controls[] = {
      {ControlId::InputFolder, "ｶｰﾄﾞﾒﾃﾞｨｱﾄﾞﾗｲﾌﾞ"},
      {ControlId::OutputFolder, "変換ﾌｧｲﾙ格納ﾌｫﾙﾀﾞ"},
      {ControlId::PatternList, "ﾌｧｲﾙ名先頭文字"},
      {ControlId::GammaRedList, "γ補正 (ＲＧＢ) R"},
      {ControlId::GammaGreenList, "γ補正 (ＲＧＢ) G"},
      {ControlId::GammaBlueList, "γ補正 (ＲＧＢ) B"},
      {ControlId::SaturationList, "彩度"},
      {ControlId::QualityList, "画質"},
      {ControlId::SizeList, "ｻｲｽﾞ変更"},
      {ControlId::BrowseInput, "参照 (ｶｰﾄﾞﾒﾃﾞｨｱﾄﾞﾗｲﾌﾞ)"},
      {ControlId::BrowseOutput, "参照 (変換ﾌｧｲﾙ格納ﾌｫﾙﾀﾞ)"},
  };
  for (const auto& control : controls) {
    SCOPED_TRACE(ToInt(control.id));
    QWidget* widget = Control(control.id);
    ASSERT_NE(widget, nullptr) << "the id is the object name";
    EXPECT_EQ(widget->objectName(), QString::number(ToInt(control.id)));
    EXPECT_EQ(NameOf(widget), control.name);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // The entry is still read, as the value, and the open list is still reachable.
      QAccessibleInterface* accessible = Accessible(combo);
      EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
      EXPECT_EQ(accessible->text(QAccessible::Value), combo->currentText());
      ASSERT_NE(accessible->child(0), nullptr);
      EXPECT_EQ(accessible->child(0)->object(), static_cast<QObject*>(combo->view()));
      EXPECT_EQ(accessible->indexOfChild(accessible->child(0)), 0);
    }
  }
  DropDown(ControlId::GammaRedList)->setCurrentIndex(3);
  EXPECT_EQ(NameOf(DropDown(ControlId::GammaRedList)), "γ補正 (ＲＧＢ) R")
      << "the name stays when another entry is chosen";

  // Each label is the buddy of the field below it, so the field is also "labelled by" it.
  for (QLabel* label : view().findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    SCOPED_TRACE(ToStd(label->text()));
    ASSERT_NE(label->buddy(), nullptr);
    EXPECT_EQ(NameOf(label->buddy()), ToStd(WithoutMnemonic(label->text())));
    bool labelled = false;
    const auto relations = Accessible(label->buddy())->relations(QAccessible::Label);
    for (const auto& [other, relation] : relations) labelled = labelled || other->object() == label;
    EXPECT_TRUE(labelled);
  }

  // None is left without a name, and no two read alike.
  std::set<std::string> names;
  int fields = 0;
  for (QWidget* widget : view().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const bool field = qobject_cast<QLineEdit*>(widget) != nullptr ||
                       qobject_cast<QComboBox*>(widget) != nullptr;
    if (!field) continue;
    ++fields;
    SCOPED_TRACE(ToStd(widget->objectName()));
    EXPECT_FALSE(NameOf(widget).empty());
    names.insert(NameOf(widget));
  }
  EXPECT_EQ(fields, 9);
  EXPECT_EQ(names.size(), 9u);
  EXPECT_NE(NameOf(Control(ControlId::BrowseInput)), NameOf(Control(ControlId::BrowseOutput)));
}

// The deletion question's buttons were read "はい(Y)" and "いいえ(N)", the key read out as a word.
TEST_F(UiTest, TheDeletionQuestionsButtonsAreReadWithoutTheirKeys) {
  WriteProfile();
  Start();
  DeleteConfirmDialog dialog(&view());
  EXPECT_EQ(NameOf(dialog.yesButton()), "はい");
  EXPECT_EQ(NameOf(dialog.noButton()), "いいえ");
  EXPECT_EQ(QKeySequence::mnemonic(dialog.yesButton()->text()), QKeySequence(Qt::ALT | Qt::Key_Y))
      << "the key is still there";
}

}  // namespace
}  // namespace kob::test
