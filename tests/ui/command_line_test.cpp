// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
//
// kob's own command line: the program run as a process for --help and --version, and the
// reading of the arguments that decides whether the window starts.

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/cli/process.h"
#include "tests/support/locale_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_files.h"
#include "ui/command_line.h"

namespace kob::test {
namespace {

// One variable of this process set (or unset) while it lives, for the child processes.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const char* value) const {
    if (value == nullptr) {
      unsetenv(name_);
    } else {
      setenv(name_, value, 1);
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

struct HelpCase {
  const char* name;
  const char* lang;
  const char* description;  // the first words of the program's own line
  const char* usage;        // Qt's word for the usage line
};

void PrintTo(const HelpCase& c, std::ostream* out) { *out << c.name; }

std::string CaseName(const ::testing::TestParamInfo<HelpCase>& info) { return info.param.name; }

class KobHelpTest : public ::testing::TestWithParam<HelpCase> {
 protected:
  ProcessResult Run(const std::vector<std::string>& args) const {
    const LocaleEnvironment locale(GetParam().lang);
    return RunProcess(KOB_EXE, args, home.str());
  }

  TempFolder home;
};

// As a desktop program's: the help on standard output in the user's language, status 0, and no
// window, so that it works where no display is (the platform plugin that needs one is asked for
// and would fail).
TEST_P(KobHelpTest, HelpPrintsInTheUsersLanguageAndEnds) {
  const ScopedVariable platform("QT_QPA_PLATFORM", "xcb");
  const ScopedVariable display("DISPLAY", nullptr);
  const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--no-such-option", "--help"}}) {
    SCOPED_TRACE(args.back());
    const ProcessResult result = Run(args);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, GetParam().usage)) << result.out;
    EXPECT_TRUE(Contains(result.out, GetParam().description)) << result.out;
    EXPECT_TRUE(Contains(result.out, "--version")) << result.out;
    EXPECT_TRUE(Contains(result.out, "kob-batch")) << result.out;
  }
}

TEST_P(KobHelpTest, VersionPrintsTheNameAndTheVersionAndEnds) {
  const ScopedVariable platform("QT_QPA_PLATFORM", "xcb");
  const ScopedVariable display("DISPLAY", nullptr);
  for (const char* option : {"--version", "-v"}) {
    const ProcessResult result = Run({option});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "kob " KOB_VERSION "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, KobHelpTest,
    ::testing::Values(HelpCase{"English", "en_US.UTF-8", "Converts the JPEG pictures", "Usage:"},
                      HelpCase{"Japanese", "ja_JP.UTF-8", "カメラのメモリーカード", "使い方:"},
                      // The C locale shows the system's own texts, which are Japanese.
                      HelpCase{"CLocale", "C.UTF-8", "カメラのメモリーカード", "使い方:"}),
    CaseName);

// Every other argument is ignored and the window starts, whatever it is: Qt's own single-dash
// options are not read as the letters of -v and -h.
TEST(KobCommandLine, OnlyTheHelpAndVersionOptionsEndTheProgram) {
  struct Case {
    QStringList arguments;
    bool ends;
  };
  const Case cases[] = {
      {{"kob"}, false},
      {{"kob", "picture.jpg"}, false},
      {{"kob", "--no-such-option"}, false},
      {{"kob", "-reverse"}, false},
      {{"kob", "-stylesheet", "a.qss"}, false},
      {{"kob", "-platformpluginpath", "/x"}, false},
      {{"kob", "--help"}, true},
      {{"kob", "-h"}, true},
      {{"kob", "--help-all"}, true},
      {{"kob", "--version"}, true},
      {{"kob", "-v"}, true},
      {{"kob", "picture.jpg", "--no-such-option", "--version"}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsksForHelpOrVersion(c.arguments), c.ends) << c.arguments.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace kob::test
