// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/mnemonics.h"

#include <QRegularExpression>

#include "ui/language.h"

namespace kob {

namespace {

struct Mnemonic {
  std::string_view source;
  char letter;  // a capital; the English text has it, as a small or capital letter
  // "(&D)" after the Japanese text still fits the control's width in the template.
  bool fitsInJapanese;
};

// The labels of the fields (the label's key moves the focus to its field) and the buttons. The
// two "参照" buttons have none: one text cannot carry two keys; Tab reaches them after "終了", in
// the template's order. Three Japanese texts have no room for the mark; their English has the key.
constexpr Mnemonic kMnemonics[] = {
    {"ｶｰﾄﾞﾒﾃﾞｨｱﾄﾞﾗｲﾌﾞ", 'D', false}, {"変換ﾌｧｲﾙ格納ﾌｫﾙﾀﾞ", 'O', true},
    {"ﾌｧｲﾙ名先頭文字", 'P', false},    {"γ補正 (ＲＧＢ)", 'G', true},
    {"彩度", 'C', true},                {"画質", 'Q', true},
    {"ｻｲｽﾞ変更", 'R', true},            {"変換開始", 'S', false},
    {"中断", 'A', true},                {"終了", 'X', true},
    // "その他の設定", whose layout gives every text its room.
    {"EXIFの向きに合わせて画像を回転する", 'T', true}, {"EXIF・XMP・ICCプロファイルを残す", 'K', true},
    {"撮影場所（GPS）も残す", 'W', true}, {"日付", 'D', true}, {"最大画素数", 'L', true},
    {"キャンセル", 'C', true},
};

const Mnemonic* Find(std::string_view source) {
  for (const Mnemonic& mnemonic : kMnemonics) {
    if (mnemonic.source == source) return &mnemonic;
  }
  return nullptr;
}

// Where the letter goes in an English text: at the start of a word if one begins with it, else
// at its first place.
qsizetype EnglishMarkAt(const QString& text, QChar letter) {
  qsizetype first = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].toUpper() != letter) continue;
    if (i == 0 || !text[i - 1].isLetter()) return i;
    if (first < 0) first = i;
  }
  return first;
}

}  // namespace

char MnemonicOf(std::string_view source) {
  const Mnemonic* mnemonic = Find(source);
  return mnemonic == nullptr ? 0 : mnemonic->letter;
}

QString TextWithMnemonic(std::string_view source) {
  QString text = TranslatedText(source);
  const Mnemonic* mnemonic = Find(source);
  if (mnemonic == nullptr || text.contains(u'&')) return text;
  const QChar letter = QChar::fromLatin1(mnemonic->letter);
  if (text == QString::fromUtf8(source.data(), static_cast<qsizetype>(source.size()))) {
    if (!mnemonic->fitsInJapanese) return text;
    return text + QStringLiteral("(&") + letter + u')';
  }
  const qsizetype at = EnglishMarkAt(text, letter);
  if (at >= 0) text.insert(at, u'&');
  return text;
}

QString WithoutMnemonic(const QString& text) {
  static const QRegularExpression japanese(QStringLiteral("\\(&[^&]\\)$"));
  QString shown = text;
  shown.remove(japanese);
  return shown.remove(u'&');
}

}  // namespace kob
