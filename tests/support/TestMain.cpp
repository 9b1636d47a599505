// Every test executable runs inside a QApplication on the offscreen platform, in a sandbox
// that points the suite's machine locations at a temporary folder.
#include "common/ResourceText.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TSandbox::InstallGlobal();
    QApplication app(argc, argv);
    // The suite's libraries speak with the editor's texts unless a test installs another table.
    Res::InstallStringTable(&Res::EditorStringTable());
    return RUN_ALL_TESTS();
}
