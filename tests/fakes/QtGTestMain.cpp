#include <gtest/gtest.h>

#include <QApplication>

// Test entry for window tests: one QApplication for the whole run, on the
// offscreen platform unless the caller chose another (Xvfb, say).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
