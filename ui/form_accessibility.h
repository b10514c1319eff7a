// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

class QWidget;

namespace kob {

// How a screen reader reads the form's own kinds of control (its drop-downs, the status
// overlay, the preview), installed once per process however often it is called. Before the
// controls are made: Qt keeps the interface it made for a control first.
void InstallFormAccessibles();

// Names the form's fields, drop-downs and browse buttons for screen readers, from the texts the
// form shows: each label becomes the buddy of the field below it and names it; a drop-down
// without a label is named after the option button that switches it on (the gamma lists add
// their channel) and is labelled by it; each "参照" button adds the label of the folder it
// chooses; the picture list, the preview and the progress bar get names of their own, and the
// status overlay is read as a status, not a button. The object names stay the controls' numeric
// ids. form must hold every control of template 101, texts set.
void NameFormControlsForAccessibility(QWidget* form);

}  // namespace kob
