#include <QApplication>

#include <gtest/gtest.h>

// The widgets need a QApplication for the whole run; QT_QPA_PLATFORM=offscreen comes from CTest.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
