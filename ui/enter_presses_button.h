// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

class QWidget;

namespace kob {

// Enter (the main key or the keypad's) on a focused push button of form presses it, as the
// platform's dialog manager does for a form. Nothing else changes: the buttons stay without a
// default, so Enter in an edit field or a list presses nothing.
void PressFocusedButtonsOnEnter(QWidget* form);

}  // namespace kob
