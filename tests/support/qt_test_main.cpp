// Runs a GoogleTest program inside one QApplication for the whole run, so
// widget tests can create windows (the offscreen platform is set by ctest).
#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // QApplication switches to the user's locale; texts and files use a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
