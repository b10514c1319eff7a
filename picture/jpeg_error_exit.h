// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

// The error manager that the JPEG reader and writer share: libjpeg's standard one, except that an
// error returns control to the call that started the work instead of ending the process.
// Used as libjpeg-turbo's example.c does: the setjmp sits in a function of its own that calls
// libjpeg, every frame between it and libjpeg holds only trivially destructible objects, and
// after the jump the function only destroys the libjpeg object.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace kob::jpeg_detail {

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so that libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf jump;
  // The first message of the object, the library's or the reader's own (an error, or the first
  // warning), for the caller to tell: nothing goes to the standard error stream.
  char message[JMSG_LENGTH_MAX];
};

inline void NoteMessage(j_common_ptr cinfo, const char* text) {
  ErrorManager& errors = *reinterpret_cast<ErrorManager*>(cinfo->err);
  if (errors.message[0] == '\0') std::snprintf(errors.message, sizeof errors.message, "%s", text);
}

inline void KeepMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  NoteMessage(cinfo, text);
}

[[noreturn]] inline void JumpBack(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// The library's message is kept, as the standard error exit would write it.
[[noreturn]] inline void ExitToCaller(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  JumpBack(cinfo);
}

// Warnings keep the standard counting; the message of the first one is kept as an error's is.
inline jpeg_error_mgr* InstallErrorManager(ErrorManager& errors) {
  jpeg_error_mgr* standard = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = ExitToCaller;
  errors.pub.output_message = KeepMessage;
  errors.message[0] = '\0';
  return standard;
}

}  // namespace kob::jpeg_detail
