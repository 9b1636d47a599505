// Every test executable runs inside a QApplication on the offscreen platform, in a sandbox
// that points the suite's machine locations at a temporary folder.
#include "common/ResourceText.h"
#include "support/ChildHelper.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("GLIM_SOURCE_DIR"))
        qputenv("GLIM_SOURCE_DIR", GLIM_SOURCE_DIR_DEFAULT);
    if (qEnvironmentVariableIsEmpty("GLIM_BUILD_DIR"))
        qputenv("GLIM_BUILD_DIR", GLIM_BUILD_DIR_DEFAULT);
    TSandbox::InstallGlobal();
    QApplication app(argc, argv);
    // The suite's libraries speak with the editor's texts unless a test installs another table.
    Res::InstallStringTable(&Res::EditorStringTable());
    // A helper process of a test (in its parent's sandbox) runs the helper instead of the tests.
    if (int exitCode = 0; ChildHelper::RunRequested(exitCode))
        return exitCode;
    return RUN_ALL_TESTS();
}
