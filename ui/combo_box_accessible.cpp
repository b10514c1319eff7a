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

namespace kob {

namespace {

// What Qt's own drop-down interface offers (the open list and the edit field as children, the
// actions that open and close the list), with the accessible name as the name.
class NamedComboBoxAccessible final : public QAccessibleWidget {
 public:
  // The base class keeps the widget; combo() relies on it being the QComboBox passed here.
  explicit NamedComboBoxAccessible(QComboBox* combo)
      : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Name:
        // Not empty when this object is created, since the factory turns unnamed drop-downs away.
        return combo()->accessibleName();
      case QAccessible::Value:
        return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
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
