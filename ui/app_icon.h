#pragma once

#include <QIcon>

namespace kob {

// The application icon (a camera card), from the PNG sizes built into the program.
QIcon AppIcon();

}  // namespace kob
