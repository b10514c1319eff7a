// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kob {

enum class PointerShape {
  Arrow,
  Wait,
  AppStarting,  // arrow with a small hourglass: work goes on, input is still taken
};

// What the picture and batch code need to tell the user: a modal message box with an OK button,
// and the mouse pointer's shape. The window shows real boxes; kob-batch writes to standard error.
class UserMessages {
 public:
  virtual ~UserMessages() = default;
  // Returns when the user has closed the box. Timer ticks and paints may arrive meanwhile.
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void SetPointer(PointerShape shape) = 0;
  // A text of the program (its Japanese source: a message's format, a button's text) in the
  // user's language. The source itself unless the window system has a translation.
  virtual std::string TranslateText(const char* source) { return source; }
};

// The messages of work done off the window's thread, kept in order for the window (or the
// console) to show later; translate, when given, gives the texts in the user's language.
class KeptMessages final : public UserMessages {
 public:
  using Translation = std::function<std::string(const char*)>;
  KeptMessages(std::vector<std::string>& messages, const Translation& translate)
      : messages_(messages), translate_(translate) {}
  void ShowMessage(const std::string& text) override { messages_.push_back(text); }
  void SetPointer(PointerShape) override {}
  std::string TranslateText(const char* source) override {
    return translate_ ? translate_(source) : std::string(source);
  }

 private:
  std::vector<std::string>& messages_;
  const Translation& translate_;
};

}  // namespace kob
