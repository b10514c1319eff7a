// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string_view>

#include <QString>

namespace kob {

// A text of the program as a control shows it: in the installed language and, where the text has
// an access key, with it marked in the platform's style for that language: "終了(&X)" after a
// Japanese text, "E&xit" inside an English one. The same letter in both languages, so that a
// user's keys do not change with the language; a Japanese text without room for the mark has
// none.
QString TextWithMnemonic(std::string_view source);

// The access key of a source text in English, 0 when it has none.
char MnemonicOf(std::string_view source);

// The text a control shows without its access key: "終了(&X)" and "E&xit" read "終了" and "Exit".
QString WithoutMnemonic(const QString& text);

}  // namespace kob
