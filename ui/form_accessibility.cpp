// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/form_accessibility.h"

#include <iterator>
#include <map>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLatin1StringView>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "platform/control_id.h"
#include "ui/combo_box_accessible.h"
#include "ui/language.h"
#include "ui/mnemonics.h"

namespace kob {

namespace {

// The form's three labels in template order, and the field that each stands above.
constexpr ControlId kLabelledFields[] = {ControlId::InputFolder, ControlId::OutputFolder,
                                         ControlId::PatternList};

// A drop-down without a label, the button that switches it on, and the channel of a gamma list.
struct OptionList {
  ControlId list;
  ControlId button;
  const char* channel;  // nullptr for a list of its own
};

constexpr OptionList kOptionLists[] = {
    {ControlId::GammaRedList, ControlId::GammaButton, "R"},
    {ControlId::GammaGreenList, ControlId::GammaButton, "G"},
    {ControlId::GammaBlueList, ControlId::GammaButton, "B"},
    {ControlId::SaturationList, ControlId::SaturationButton, nullptr},
    {ControlId::QualityList, ControlId::QualityButton, nullptr},
    {ControlId::SizeList, ControlId::ResizeButton, nullptr},
};

// The two browse buttons read alike: each is told apart by the folder field it fills.
struct BrowseButton {
  ControlId button;
  ControlId field;
};

constexpr BrowseButton kBrowseButtons[] = {
    {ControlId::BrowseInput, ControlId::InputFolder},
    {ControlId::BrowseOutput, ControlId::OutputFolder},
};

template <typename T>
T* Find(QWidget* form, ControlId id) {
  return form->findChild<T*>(QString::number(ToInt(id)), Qt::FindDirectChildrenOnly);
}

QString ShownText(const QAbstractButton& button) { return WithoutMnemonic(button.text()); }

// The controls that show no text of their own, with their names and what they are.
struct NamedControl {
  ControlId id;
  const char* name;
  const char* description;  // nullptr for none
};

constexpr NamedControl kNamedControls[] = {
    {ControlId::PictureList, "画像一覧", nullptr},
    {ControlId::PreviewPane, "プレビュー", "選択した画像。右ボタンで消去"},
    {ControlId::ProgressBar, "進行状況", nullptr},
};

// The status overlay is drawn as a button but is none: a status that says what the run writes,
// which takes no focus and nothing to press.
class StatusOverlayAccessible final : public QAccessibleWidget {
 public:
  explicit StatusOverlayAccessible(QAbstractButton* overlay)
      : QAccessibleWidget(overlay, QAccessible::StatusBar) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) {
      return WithoutMnemonic(static_cast<QAbstractButton*>(widget())->text());
    }
    return QAccessibleWidget::text(kind);
  }
  QStringList actionNames() const override { return {}; }
};

QAccessibleInterface* StatusOverlayFactory(const QString& className, QObject* object) {
  if (className != QLatin1StringView("QPushButton")) return nullptr;
  if (object->objectName() != QString::number(ToInt(ControlId::StatusOverlay))) return nullptr;
  auto* button = qobject_cast<QAbstractButton*>(object);
  return button == nullptr ? nullptr : new StatusOverlayAccessible(button);
}

// The preview is a picture on a sunken frame: read as an image, not as a frame (a window, to a
// screen reader).
class PreviewAccessible final : public QAccessibleWidget {
 public:
  explicit PreviewAccessible(QWidget* pane) : QAccessibleWidget(pane, QAccessible::Graphic) {}
};

QAccessibleInterface* PreviewFactory(const QString& className, QObject* object) {
  if (className != QLatin1StringView("QFrame")) return nullptr;
  if (object->objectName() != QString::number(ToInt(ControlId::PreviewPane))) return nullptr;
  auto* pane = qobject_cast<QWidget*>(object);
  return pane == nullptr ? nullptr : new PreviewAccessible(pane);
}

}  // namespace

void InstallFormAccessibles() {
  ReadDropDownsByTheirAccessibleName();
  static const bool overlayRead = [] {
    QAccessible::installFactory(&StatusOverlayFactory);
    QAccessible::installFactory(&PreviewFactory);
    return true;
  }();
  (void)overlayRead;
}

void NameFormControlsForAccessibility(QWidget* form) {
  InstallFormAccessibles();

  // Each label is its field's buddy (its access key moves there) and names it.
  std::map<ControlId, QString> labelOf;
  const QList<QLabel*> labels = form->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  for (qsizetype i = 0; i < labels.size() && i < std::ssize(kLabelledFields); ++i) {
    const ControlId id = kLabelledFields[i];
    QWidget* field = Find<QWidget>(form, id);
    if (field == nullptr) continue;
    labels[i]->setBuddy(field);
    // Qt would read the label's text with only its "&" taken out: "変換ﾌｧｲﾙ格納ﾌｫﾙﾀﾞ(O)".
    labelOf[id] = WithoutMnemonic(labels[i]->text());
    field->setAccessibleName(labelOf[id]);
  }

  for (const OptionList& option : kOptionLists) {
    auto* list = Find<QComboBox>(form, option.list);
    const auto* button = Find<QAbstractButton>(form, option.button);
    if (list == nullptr || button == nullptr) continue;
    QString name = ShownText(*button);
    if (option.channel != nullptr) name += u' ' + QString::fromLatin1(option.channel);
    list->setAccessibleName(name);
    list->setProperty(kLabelledByProperty, QVariant::fromValue<QObject*>(
                                               const_cast<QAbstractButton*>(button)));
  }

  // The field inside an editable drop-down is read on its own when it has the focus.
  for (QComboBox* combo : form->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly)) {
    if (combo->lineEdit() != nullptr) combo->lineEdit()->setAccessibleName(combo->accessibleName());
  }

  for (const NamedControl& named : kNamedControls) {
    QWidget* control = Find<QWidget>(form, named.id);
    if (control == nullptr) continue;
    control->setAccessibleName(TranslatedText(named.name));
    if (named.description != nullptr) {
      control->setAccessibleDescription(TranslatedText(named.description));
    }
  }

  for (const BrowseButton& browse : kBrowseButtons) {
    auto* button = Find<QAbstractButton>(form, browse.button);
    const auto label = labelOf.find(browse.field);
    if (button == nullptr || label == labelOf.end()) continue;
    button->setAccessibleName(ShownText(*button) + QStringLiteral(" (") + label->second + u')');
  }
}

}  // namespace kob
