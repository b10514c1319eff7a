#include <QApplication>

#include <gtest/gtest.h>

// The widgets need a QApplication for the whole run. CTest sets QT_QPA_PLATFORM=offscreen; the
// listing of the tests at build time runs without it, and without a display.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
