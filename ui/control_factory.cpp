// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/control_factory.h"

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QString>

#include "platform/control_id.h"
#include "ui/language.h"
#include "ui/mnemonics.h"
#include "ui/option_button.h"
#include "ui/picture_list_box.h"
#include "ui/preview_pane.h"
#include "ui/selected_entry_drop_down.h"

namespace kob {

namespace {

// The template's text in the window's language, with its access key.
QString Text(const ControlTemplate& control) { return TextWithMnemonic(control.text); }

QComboBox* CreateDropDown(const ControlTemplate& control, QWidget* parent, bool editable) {
  // The quality box accepts typing, but only its selected entry is ever a quality.
  QComboBox* combo = control.id == ToInt(ControlId::QualityList)
                         ? new SelectedEntryDropDown(parent)
                         : new QComboBox(parent);
  combo->setEditable(editable);
  if (editable) {
    // A typed text is taken as it stands: never added to the list, never completed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
  }
  return combo;
}

QWidget* CreateWidget(const ControlTemplate& control, QWidget* parent) {
  switch (control.kind) {
    case ControlKind::ListBox: {
      auto* list = new PictureListBox(parent);
      list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setUniformItemSizes(true);
      return list;
    }
    case ControlKind::DropDownList:
      return CreateDropDown(control, parent, false);
    case ControlKind::DropDownEdit:
      return CreateDropDown(control, parent, true);
    case ControlKind::GroupBox: {
      auto* group = new QGroupBox(Text(control), parent);
      if (control.style & kCentred) group->setAlignment(Qt::AlignHCenter);
      return group;
    }
    case ControlKind::Edit:
      return new QLineEdit(parent);
    case ControlKind::PushButton: {
      auto* button = IsOptionButton(control.id) ? new OptionButton(parent) : new QPushButton(parent);
      // Named before its text: the accessible interface, made at the first text, goes by the id.
      if (control.id != kNoControlId) button->setObjectName(QString::number(control.id));
      button->setText(Text(control));
      button->setAutoDefault(false);  // Enter in a field presses nothing
      return button;
    }
    case ControlKind::StaticText: {
      auto* label = new QLabel(Text(control), parent);
      label->setAlignment((control.style & kCentred) ? Qt::AlignHCenter | Qt::AlignTop
                                                     : Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::StaticFrame:
      if (control.id == 1019) return new PreviewPane(parent);
      return new QLabel(parent);
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      return bar;
    }
  }
  return new QWidget(parent);
}

// The platform's group boxes and labels let the mouse through: a group box lies above the
// controls it encloses (it comes later in template order) and must not take their clicks.
bool LetsTheMouseThrough(ControlKind kind) {
  return kind == ControlKind::GroupBox || kind == ControlKind::StaticText;
}

Qt::FocusPolicy FocusPolicyOf(const ControlTemplate& control) {
  switch (control.kind) {
    case ControlKind::GroupBox:
    case ControlKind::StaticText:
    case ControlKind::StaticFrame:
    case ControlKind::ProgressBar:
      return Qt::NoFocus;
    case ControlKind::PushButton:
      // The status overlay is no button to press: only what it says matters.
      if (control.id == ToInt(ControlId::StatusOverlay)) return Qt::NoFocus;
      return (control.style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
    default:
      return (control.style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
  }
}

}  // namespace

QWidget* CreateControl(const ControlTemplate& control, QWidget* parent,
                       const DialogBaseUnits& base) {
  QWidget* widget = CreateWidget(control, parent);
  if (control.id != kNoControlId) widget->setObjectName(QString::number(control.id));
  // Qt reads a text with its access key as "終了(X)": the name is the text without it.
  // The template's own "はい(&Y)" carries its key as much as a text given one by the table.
  const QString text = Text(control);
  if (text.contains(u'&')) widget->setAccessibleName(WithoutMnemonic(text));
  widget->setFocusPolicy(FocusPolicyOf(control));
  if (LetsTheMouseThrough(control.kind)) widget->setAttribute(Qt::WA_TransparentForMouseEvents);

  const int x = DialogXToPixels(control.x, base);
  const int y = DialogYToPixels(control.y, base);
  const int width = DialogXToPixels(control.width, base);
  int height = DialogYToPixels(control.height, base);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // A drop-down's template height is that of its open list; the closed box is one line high.
    const int boxHeight = std::min(height, combo->sizeHint().height());
    // One entry of the open list is a line of the font; the list's border takes a pixel above
    // and below.
    const int lineHeight = std::max(1, combo->fontMetrics().height());
    combo->setMaxVisibleItems(std::max(1, (height - boxHeight - 2) / lineHeight));
    height = boxHeight;
  }
  if (control.kind == ControlKind::StaticText) {
    // The IPA fonts' lines are taller than the em that the dialog units come from: a label keeps
    // a whole line, or its descenders are cut off.
    height = std::max(height, widget->fontMetrics().height());
  }
  widget->setGeometry(x, y, width, height);
  return widget;
}

void CreateControls(std::span<const ControlTemplate> controls, QWidget* parent,
                    const DialogBaseUnits& base) {
  QWidget* previous = nullptr;
  for (const ControlTemplate& control : controls) {
    QWidget* widget = CreateControl(control, parent, base);
    if (widget->focusPolicy() == Qt::NoFocus) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

}  // namespace kob
