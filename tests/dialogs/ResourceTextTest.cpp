// The programs' string tables and the formatting of their placeholders.
#include "common/ResourceText.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Puts the string tables of five programs through the same checks, then tests how %S placeholders
// are filled. Res::Text() and Res::FormatText() look up ids through the one table installed at the
// time, so a test has to install a table before it asks for a text.
struct TProgramTable {
    const char* Name;
    // Holds the accessor instead of the table, so no string table is requested while Programs is
    // being initialised.
    const Res::TStringTable& (*Table)();
    QStringList Expected; // a few texts each program must be able to show, verbatim
};

const TProgramTable Programs[] = {
    {"editor", &Res::EditorStringTable,
     {"%S is not properly installed.\rProgram terminated", "You have changed the photo %S. Save changes?",
      "Page %S out of %S", "Did you create a slideshow that you would like to use as your screensaver? Go to View "
                           "slideshow, select the slideshow, click on OK and click on the Screensaver button in "
                           "Reelvane. That\u2019s all there is to it!"}},
    {"player", &Res::PlayerStringTable, {"Slide %S out of %S", "Hide navigationbar (space bar=show)", "Reelvane file"}},
    {"screensaver", &Res::ScreensaverStringTable, {"Configuratie"}},
    {"installer", &Res::InstallerStringTable,
     {"%S already installed. Install again?", "Please select directory to install to", "Reelvane file"}},
    {"uninstaller", &Res::UninstallerStringTable,
     {"Removing %S from your computer. Press Uninstall to confirm or Cancel to exit.", "%S is succesfully removed."}},
};

class ResourceTextTest : public ::testing::Test {
protected:
    // The installed table is shared state; resetting it keeps one test's choice from reaching the
    // next.
    void TearDown() override { Res::InstallStringTable(nullptr); }
};

TEST_F(ResourceTextTest, EveryProgramTableHoldsItsTextsAndFindsTheSharedOnes)
{
    const QRegularExpression pascal("^[A-Z][A-Za-z0-9]*$");
    for (const TProgramTable& p : Programs) {
        const Res::TStringTable& table = p.Table();
        Res::InstallStringTable(&table);
        const QStringList values = table.values();
        // Whole values are compared, so spelling, the \r and the curly apostrophe must match the
        // table exactly.
        for (const QString& text : p.Expected)
            EXPECT_TRUE(values.contains(text)) << p.Name << ": " << text.toStdString();
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            EXPECT_TRUE(pascal.match(it.key()).hasMatch()) << p.Name << ": " << it.key().toStdString();
            EXPECT_FALSE(it.value().isEmpty()) << p.Name << ": " << it.key().toStdString();
            // Where an id is also in the common table, the program's own text has to win.
            EXPECT_EQ(Res::Text(it.key()), it.value());
        }
        // The message dialog's captions and buttons come from every program.
        for (const char* id : {"Yes", "No", "Cancel", "OK", "ErrorMessage", "Information", "Attention", "Message"})
            EXPECT_TRUE(table.contains(id) || Res::CommonStringTable().contains(id)) << p.Name << ": " << id;
        // A program without its own entry must get this from the common table through Text().
        EXPECT_EQ(Res::Text("ErrorMessage"), "Error message") << p.Name;
    }
}

TEST_F(ResourceTextTest, PlaceholdersAreFilledInOrder)
{
    Res::InstallStringTable(&Res::EditorStringTable());
    EXPECT_EQ(Res::FormatText("PageOf", QStringList{"2", "5"}), "Page 2 out of 5");
    // The first 66 characters reach just past both numbers, which checks their order without
    // pinning the rest of the text.
    EXPECT_EQ(Res::FormatText("ResolutionQuestion", QStringList{"1024", "768"}).left(66),
              "This software works best with a screen resolution of 1024 * 768 an");
    EXPECT_EQ(Res::FormatText("UnableToWrite", QStringList{"/tmp/x.ini"}), "Unable to write to /tmp/x.ini");
    EXPECT_EQ(Res::Format("%S and %S", QStringList{"one"}), "one and ") << "a missing argument leaves nothing";
    // A percent sign without an S after it is plain text, and the surplus argument is ignored.
    EXPECT_EQ(Res::Format("100%", QStringList{"x"}), "100%");
    // A second pass would find no argument left for this %S and return an empty string.
    EXPECT_EQ(Res::Format("%S", QStringList{"%S"}), "%S") << "an argument is not formatted again";
    // The table stores the break as \r, as the Expected list above shows; Display() turns it into
    // \n.
    EXPECT_EQ(Res::Display(Res::FormatText("NotInstalled", "Glimmora")),
              "Glimmora is not properly installed.\nProgram terminated");
}

} // namespace
