// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/form_accessibility.h"

#include <iterator>
#include <map>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include "platform/control_id.h"
#include "ui/combo_box_accessible.h"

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

QString ShownText(const QAbstractButton& button) { return QString(button.text()).remove('&'); }

}  // namespace

void NameFormControlsForAccessibility(QWidget* form) {
  ReadDropDownsByTheirAccessibleName();

  // A field reads its name from its buddy label itself; a drop-down needs it as its own name.
  std::map<ControlId, QString> labelOf;
  const QList<QLabel*> labels = form->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  for (qsizetype i = 0; i < labels.size() && i < std::ssize(kLabelledFields); ++i) {
    const ControlId id = kLabelledFields[i];
    QWidget* field = Find<QWidget>(form, id);
    if (field == nullptr) continue;
    labels[i]->setBuddy(field);
    labelOf[id] = labels[i]->text();
    if (auto* combo = qobject_cast<QComboBox*>(field)) combo->setAccessibleName(labelOf[id]);
  }

  for (const OptionList& option : kOptionLists) {
    auto* list = Find<QComboBox>(form, option.list);
    const auto* button = Find<QAbstractButton>(form, option.button);
    if (list == nullptr || button == nullptr) continue;
    QString name = ShownText(*button);
    if (option.channel != nullptr) name += u' ' + QString::fromLatin1(option.channel);
    list->setAccessibleName(name);
  }

  for (const BrowseButton& browse : kBrowseButtons) {
    auto* button = Find<QAbstractButton>(form, browse.button);
    const auto label = labelOf.find(browse.field);
    if (button == nullptr || label == labelOf.end()) continue;
    button->setAccessibleName(ShownText(*button) + QStringLiteral(" (") + label->second + u')');
  }
}

}  // namespace kob
