// One main for every test program: a QApplication on the offscreen platform
// (set by CTest, forced here too), the C numeric locale, the settings of both
// scopes redirected into a folder of the run.
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    test::RedirectSettingsForRun();
    return RUN_ALL_TESTS();
}
