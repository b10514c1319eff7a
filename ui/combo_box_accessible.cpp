// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/combo_box_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLatin1StringView>
#include <QLineEdit>
#include <QStringList>
#include <QVariant>

namespace kob {

namespace {

// What Qt's own drop-down interface offers (the open list and the edit field as children, the
// actions that open and close the list), with the accessible name as the name, and the entry shown
// as the text, which a screen reader reads after the name ("画質, 75, combo box").
class NamedComboBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  // The base class keeps the widget; combo() relies on it being the QComboBox passed here.
  explicit NamedComboBoxAccessible(QComboBox* combo)
      : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // A list without a label of its own is labelled by the button that switches it on.
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    auto found = QAccessibleWidget::relations(match);
    auto* by = combo()->property(kLabelledByProperty).value<QObject*>();
    if (by != nullptr && (match & QAccessible::Label)) {
      if (QAccessibleInterface* label = QAccessible::queryAccessibleInterface(by)) {
        found.append({label, QAccessible::Label});
      }
    }
    return found;
  }

  // The text interface: the entry, read only (an editable box is typed into through its field).
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    const QString entry = Entry();
    if (start < 0) start = 0;
    if (end < 0 || end > entry.size()) end = static_cast<int>(entry.size());
    return start >= end ? QString() : entry.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Entry().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Name:
        return combo()->accessibleName();
      case QAccessible::Value:
        return Entry();
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  // Child 0 is the list and child 1 the edit field, which exists only in an editable drop-down.
  // child() and indexOfChild() must keep to the same numbering.
  int childCount() const override { return combo()->isEditable() ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(combo()->view());
    if (index == 1 && combo()->isEditable()) {
      return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    }
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == combo()->view()) return 0;
    if (combo()->isEditable() && child->object() == combo()->lineEdit()) return 1;
    return -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    if (combo()->isEditable()) {
      const QLineEdit* edit = combo()->lineEdit();
      // Accessibility clients pass screen coordinates, hence the mapping to global. Only the edit
      // field is hit-tested; null elsewhere means no child lies at that point.
      if (QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y)) return child(1);
    }
    return nullptr;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    // Both actions toggle: the list's visibility decides what happens, not which of the two names
    // was sent.
    if (combo()->view()->isVisible()) {
      combo()->hidePopup();
    } else {
      combo()->showPopup();
    }
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
  QString Entry() const {
    return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
  }
};

// Qt calls a factory with the object's class name and then with those of its base classes, so a
// QComboBox subclass gets here too once its turn comes to "QComboBox". Null leaves the object to
// the other factories. Qt takes ownership of the returned interface and caches it per object, so a
// drop-down should have its accessible name before it is first queried.
QAccessibleInterface* NamedComboBoxFactory(const QString& className, QObject* object) {
  if (className != QLatin1StringView("QComboBox")) return nullptr;
  auto* combo = qobject_cast<QComboBox*>(object);
  if (combo == nullptr || combo->accessibleName().isEmpty()) return nullptr;
  return new NamedComboBoxAccessible(combo);
}

}  // namespace

void ReadDropDownsByTheirAccessibleName() {
  static const bool installed = [] {
    // Qt asks the factory installed last first, which puts this one ahead of those already
    // installed.
    QAccessible::installFactory(&NamedComboBoxFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace kob
