// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "platform/user_language.h"
#include "ui/language.h"

namespace kob {

namespace {

constexpr char kDescription[] =
    "カメラのメモリーカードのJPEG画像を、色調と出力形式を整えたJPEGファイルに変換します。";
constexpr char kBatchHint[] = "コマンドラインから変換するには kob-batch を使います。";

// Qt's own options (-reverse, -stylesheet) are single-dash words: read as one option each, not
// as letters, so that none of them passes for -v or -h.
void AddOptions(QCommandLineParser& parser) {
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addHelpOption();
  parser.addVersionOption();
}

}  // namespace

bool AsksForHelpOrVersion(const QStringList& arguments) {
  QCommandLineParser parser;
  AddOptions(parser);
  parser.parse(arguments);  // an argument it does not know is ignored, not an error
  for (const char* name : {"help", "help-all", "version"}) {
    if (parser.isSet(QString::fromLatin1(name))) return true;
  }
  return false;
}

void HandleHelpAndVersion(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (!AsksForHelpOrVersion(arguments)) return;

  // The texts need an application object, but no window: no display is asked for.
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kob"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KOB_VERSION));
  const WindowLanguage language(UserLanguage());
  // Qt's option texts are translated as the options are added: after the language is installed.
  QCommandLineParser parser;
  parser.setApplicationDescription(TranslatedText(kDescription) + u'\n' +
                                   TranslatedText(kBatchHint));
  AddOptions(parser);
  // Qt's own handling, with --help-all's list of Qt's options, ends with an error at an unknown
  // argument: it is used only when every argument is known.
  if (parser.parse(QCoreApplication::arguments())) parser.process(QCoreApplication::arguments());
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
  parser.showHelp(0);
}

}  // namespace kob
