#include "platform/Shell.h"
#include "platform/SystemLocations.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(SystemLocations, RootFollowsTheEnvironment)
{
    EXPECT_EQ(SystemLocations::Root(), TSandbox::GlobalRoot() + "/orvan");
    EXPECT_EQ(SystemLocations::WindowsDir(), SystemLocations::Root() + "/Windows");
    EXPECT_TRUE(SystemLocations::TempBitmapFile().endsWith("/temp.bmp"));
}

TEST(SystemLocations, ResolveCasePrefersAnExactMatch)
{
    TSandbox box;
    QDir(box.ProgramFolder()).mkpath("Albums/album1");
    EXPECT_EQ(SystemLocations::ResolveCase(box.Path("Albums"), "Album1"), box.Path("Albums/album1"));
    QDir(box.ProgramFolder()).mkpath("Albums/Album1");
    EXPECT_EQ(SystemLocations::ResolveCase(box.Path("Albums"), "Album1"), box.Path("Albums/Album1"));
    EXPECT_EQ(SystemLocations::ResolveCase(box.Path("Albums/"), "New"), box.Path("Albums/New"));
    EXPECT_EQ(SystemLocations::ResolveCasePath(box.Path("ALBUMS/album1/")), box.Path("Albums/album1/"));
}

TEST(Shell, SplitCommandKeepsQuotedPartsAndNeverInterprets)
{
    const QString file = "/tmp/a b/$(rm -rf ~)/-x\".SHW";
    EXPECT_EQ(Shell::SplitCommand("\"/opt/Orvan Software/Reelvane\" \"%1\"", file),
              QStringList({"/opt/Orvan Software/Reelvane", file}));
    EXPECT_EQ(Shell::SplitCommand("prog %1 S", "x"), QStringList({"prog", "x", "S"}));
}

} // namespace
