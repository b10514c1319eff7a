// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <span>

#include "ui/form_template.h"

class QWidget;

namespace kob {

// Creates the widget of one template control as a child of parent, names it after its id
// ("1020"; controls without an id stay unnamed) and places it at its rectangle in pixels.
QWidget* CreateControl(const ControlTemplate& control, QWidget* parent,
                       const DialogBaseUnits& base);

// Creates every control of a template in template order, which Qt then also takes as the tab
// order and the drawing order (a later sibling is drawn above an earlier one).
void CreateControls(std::span<const ControlTemplate> controls, QWidget* parent,
                    const DialogBaseUnits& base);

}  // namespace kob
