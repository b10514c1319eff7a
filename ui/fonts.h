// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QFont>

#include "ui/form_template.h"

namespace kob {

// The form's font: a fixed-pitch Japanese Gothic at 9 points (IPAGothic).
QFont FormFont();
// The dialogs' font: the proportional Japanese Gothic at 9 points (IPAPGothic).
QFont DialogFont();

// The base units of a font as the platform computes them for a dialog: the average width of the
// 52 letters A to Z and a to z, rounded, and the font's height (its em in pixels).
DialogBaseUnits BaseUnitsOf(const QFont& font);

}  // namespace kob
