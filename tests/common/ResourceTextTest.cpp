// The programs' string tables and the formatting of their placeholders.
#include "common/ResourceText.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>

namespace {

struct TProgramTable {
    const char* Name;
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
    void TearDown() override { Res::InstallStringTable(nullptr); }
};

TEST_F(ResourceTextTest, EveryProgramTableHoldsItsTextsAndFindsTheSharedOnes)
{
    const QRegularExpression pascal("^[A-Z][A-Za-z0-9]*$");
    for (const TProgramTable& p : Programs) {
        const Res::TStringTable& table = p.Table();
        Res::InstallStringTable(&table);
        const QStringList values = table.values();
        for (const QString& text : p.Expected)
            EXPECT_TRUE(values.contains(text)) << p.Name << ": " << text.toStdString();
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            EXPECT_TRUE(pascal.match(it.key()).hasMatch()) << p.Name << ": " << it.key().toStdString();
            EXPECT_FALSE(it.value().isEmpty()) << p.Name << ": " << it.key().toStdString();
            EXPECT_EQ(Res::Text(it.key()), it.value());
        }
        // The message dialog's captions and buttons come from every program.
        for (const char* id : {"Yes", "No", "Cancel", "OK", "ErrorMessage", "Information", "Attention", "Message"})
            EXPECT_TRUE(table.contains(id) || Res::CommonStringTable().contains(id)) << p.Name << ": " << id;
        EXPECT_EQ(Res::Text("ErrorMessage"), "Error message") << p.Name;
    }
}

TEST_F(ResourceTextTest, PlaceholdersAreFilledInOrder)
{
    Res::InstallStringTable(&Res::EditorStringTable());
    EXPECT_EQ(Res::FormatText("PageOf", QStringList{"2", "5"}), "Page 2 out of 5");
    EXPECT_EQ(Res::FormatText("ResolutionQuestion", QStringList{"1024", "768"}).left(66),
              "This software works best with a screen resolution of 1024 * 768 an");
    EXPECT_EQ(Res::FormatText("UnableToWrite", QStringList{"/tmp/x.ini"}), "Unable to write to /tmp/x.ini");
    EXPECT_EQ(Res::Format("%S and %S", QStringList{"one"}), "one and ") << "a missing argument leaves nothing";
    EXPECT_EQ(Res::Format("100%", QStringList{"x"}), "100%");
    EXPECT_EQ(Res::Format("%S", QStringList{"%S"}), "%S") << "an argument is not formatted again";
    EXPECT_EQ(Res::Display(Res::FormatText("NotInstalled", "Glimmora")),
              "Glimmora is not properly installed.\nProgram terminated");
}

// Every literal text id in the programs' sources names a text that exists in the table of each
// program the file is built into (or in the common table).
struct TIdUse {
    QString File;
    int Line = 0;
    QString Accessor;
    QString Id;
};

QList<TIdUse> LiteralIdsInSources(const QString& root)
{
    // The text accessors; each takes the id as its first argument.
    static const QRegularExpression call(
        R"re(\b(Res::Text|Res::FormatText|Res::TextId|EditorText)\s*\(\s*"([^"\\]*)")re");
    QList<TIdUse> uses;
    for (const char* top : {"src", "apps"}) {
        QDirIterator it(root + "/" + top, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
            for (int i = 0; i < lines.size(); ++i)
                for (const auto& m : call.globalMatch(lines[i]))
                    uses.append({path.mid(root.size() + 1), i + 1, m.captured(1), m.captured(2)});
        }
    }
    return uses;
}

TEST_F(ResourceTextTest, EveryTextIdInTheSourcesIsInItsProgramsTable)
{
    using TTables = QList<const Res::TStringTable* (*)()>;
    const auto editor = [] { return &Res::EditorStringTable(); };
    const auto player = [] { return &Res::PlayerStringTable(); };
    const auto screensaver = [] { return &Res::ScreensaverStringTable(); };
    const auto installer = [] { return &Res::InstallerStringTable(); };
    const auto uninstaller = [] { return &Res::UninstallerStringTable(); };
    const TTables all = {editor, player, screensaver, installer, uninstaller};
    // Which programs each folder is built into.
    const std::map<QString, TTables> folders = {
        {"apps/Glimmora", {editor}},   {"src/editor", {editor}},     {"src/objects", {editor}},
        {"src/canvas", {editor}},      {"src/albums", {editor}},     {"src/cli", {editor}},
        {"src/albumwindows", {editor}}, {"src/dialogs", {editor}},
        {"src/printing", {editor}},    {"src/mail", {editor}},
        {"src/photoview", {editor}},   {"src/document", {editor}},
        {"apps/Reelvane", {player}},   {"src/player", {player}},
        {"apps/Quilme", {screensaver}}, {"src/screensaver", {screensaver}},
        {"apps/installer", {installer}}, {"src/installer", {installer}},
        {"apps/Uninstall", {uninstaller}}, {"src/uninstaller", {uninstaller}},
        {"src/slideshow", {editor, player, screensaver}},
        {"src/imaging", {editor}},     {"src/dialogs", {editor}},    {"src/albumwindows", {editor}},
        {"src/slideshowwindows", {editor, player, screensaver}},
        {"src/common", all},           {"src/platform", all},        {"src/widgets", all},
    };
    const QList<TIdUse> uses = LiteralIdsInSources(qEnvironmentVariable("GLIM_SOURCE_DIR"));
    QSet<QString> found;
    for (const TIdUse& use : uses) {
        const std::string where = (use.File + ":" + QString::number(use.Line) + " " + use.Id).toStdString();
        found << use.Accessor + " " + use.Id;
        const QString folder = use.File.section('/', 0, 1);
        const auto programs = folders.find(folder);
        ASSERT_NE(programs, folders.end()) << where << ": say which programs " << folder.toStdString()
                                           << " is built into";
        // The album storage reads the editor's table itself, without the common one.
        if (use.Accessor == "EditorText") {
            EXPECT_TRUE(Res::EditorStringTable().contains(use.Id)) << where;
            continue;
        }
        if (Res::CommonStringTable().contains(use.Id))
            continue;
        for (const auto& table : programs->second)
            EXPECT_TRUE(table()->contains(use.Id)) << where;
    }
    // Each accessor is seen, so the search itself works.
    for (const char* known : {"Res::Text OpeningPhotos", "Res::FormatText NotInstalled", "Res::TextId ActOpen",
                              "EditorText ImportingPhotos", "Res::TextId Yes"})
        EXPECT_TRUE(found.contains(known)) << known;
}

TEST_F(ResourceTextTest, AnUnknownIdIsWarnedAbout)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&,
                                                                const QString& message) {
        if (type == QtWarningMsg)
            warnings << message;
    });
    Res::InstallStringTable(&Res::EditorStringTable());
    EXPECT_EQ(Res::Text("OpeningPhotos"), "Opening photo(s). Please wait...");
    EXPECT_EQ(Res::Text("OK"), "OK") << "found in the common table";
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(Res::HasText("OK"));
    EXPECT_FALSE(Res::HasText("NoSuchText"));
    EXPECT_TRUE(warnings.isEmpty()) << "asking is no use of the text";

    EXPECT_EQ(Res::Text("NoSuchText"), "NoSuchText");
    EXPECT_EQ(Res::FormatText("NoSuchFormat", "x"), "NoSuchFormat");
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains("\"NoSuchText\"")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].contains("\"NoSuchFormat\"")) << warnings[1].toStdString();
}

} // namespace
