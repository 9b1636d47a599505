// The programs' string tables and the formatting of their placeholders.
#include "common/ResourceText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>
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

// The libraries each program links, read from the build files: a program's glim_texts line names
// its table, its target_link_libraries line its library; each glim_library line names the
// libraries it uses. The command line (src/cli) installs the editor's table and links every
// library, so its own folder counts as the editor's.
std::map<QString, QSet<QString>> ProgramsOfFolders(const QString& root)
{
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    static const QRegularExpression library(R"re(glim_library\(\s*glim_(\w+)([^)]*)\))re");
    static const QRegularExpression used(R"re(\bglim_(\w+))re");
    std::map<QString, QStringList> uses; // library folder -> folders it uses
    for (const QString& folder : QDir(root + "/src").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const auto& m : library.globalMatch(read(root + "/src/" + folder + "/CMakeLists.txt"))) {
            QStringList deps;
            for (const auto& d : used.globalMatch(m.captured(2)))
                deps << d.captured(1);
            uses[m.captured(1)] = deps;
        }
    }
    std::map<QString, QSet<QString>> programs; // folder -> the programs built with it
    const std::function<void(const QString&, const QString&)> reach = [&](const QString& lib, const QString& program) {
        if (!uses.count(lib) || programs["src/" + lib].contains(program))
            return;
        programs["src/" + lib] << program;
        for (const QString& dep : uses[lib])
            reach(dep, program);
    };
    static const QRegularExpression texts(R"re(glim_texts\(\s*glim_texts_(\w+)\s*\))re");
    static const QRegularExpression links(R"re(target_link_libraries\(\s*\S+\s+PRIVATE([^)]*)\))re");
    for (const QString& app : QDir(root + "/apps").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString build = read(root + "/apps/" + app + "/CMakeLists.txt");
        const QString program = texts.match(build).captured(1);
        if (program.isEmpty())
            continue;
        programs["apps/" + app] << program;
        for (const auto& m : links.globalMatch(build))
            for (const auto& d : used.globalMatch(m.captured(1)))
                reach(d.captured(1), program);
    }
    programs["src/cli"] << "editor";
    return programs;
}

TEST_F(ResourceTextTest, EveryTextIdInTheSourcesIsInTheTableOfEachProgramBuiltWithIt)
{
    const std::map<QString, const Res::TStringTable* (*)()> tables = {
        {"editor", [] { return &Res::EditorStringTable(); }},
        {"player", [] { return &Res::PlayerStringTable(); }},
        {"screensaver", [] { return &Res::ScreensaverStringTable(); }},
        {"installer", [] { return &Res::InstallerStringTable(); }},
        {"uninstaller", [] { return &Res::UninstallerStringTable(); }},
    };
    const QString root = qEnvironmentVariable("GLIM_SOURCE_DIR");
    const std::map<QString, QSet<QString>> folders = ProgramsOfFolders(root);
    // The reading of the build files itself: a few links every build has.
    for (const auto& [folder, program] : {std::pair {"src/editor", "editor"}, {"src/common", "uninstaller"},
                                          {"src/slideshow", "player"}, {"src/slideshow", "screensaver"},
                                          {"apps/installer", "installer"}}) {
        const auto found = folders.find(folder);
        ASSERT_TRUE(found != folders.end() && found->second.contains(program)) << folder << " in " << program;
    }
    EXPECT_FALSE(folders.at("src/editor").contains("player"));
    // Linked into a program but never reached by it: its texts need not be in that table. Each
    // must still be linked so, or it goes from this list.
    struct TUnreached {
        const char* Path; // a folder or a file
        const char* Program;
    };
    const TUnreached unreached[] = {
        // The player and the screensaver link slideshowwindows for its embedded window only;
        // the editor's slideshow commands there are what uses the album windows, the dialogs
        // and the document.
        {"src/albumwindows/", "player"}, {"src/albumwindows/", "screensaver"},
        {"src/dialogs/", "player"},      {"src/dialogs/", "screensaver"},
        {"src/document/", "player"},     {"src/document/", "screensaver"},
        // The installer uses the uninstaller's list of installed files and its folder check,
        // never its window or the removal itself.
        {"src/uninstaller/UninstallForm.cpp", "installer"}, {"src/uninstaller/UninstallCore.cpp", "installer"},
    };
    QSet<int> unreachedSeen;
    const auto isUnreached = [&](const QString& file, const QString& program) {
        for (int i = 0; i < int(std::size(unreached)); ++i) {
            if (file.startsWith(unreached[i].Path) && program == unreached[i].Program) {
                unreachedSeen << i;
                return true;
            }
        }
        return false;
    };
    const QList<TIdUse> uses = LiteralIdsInSources(qEnvironmentVariable("GLIM_SOURCE_DIR"));
    QSet<QString> found;
    for (const TIdUse& use : uses) {
        const std::string where = (use.File + ":" + QString::number(use.Line) + " " + use.Id).toStdString();
        found << use.Accessor + " " + use.Id;
        const QString folder = use.File.section('/', 0, 1);
        const auto programs = folders.find(folder);
        ASSERT_NE(programs, folders.end()) << where << ": " << folder.toStdString() << " is built into no program";
        // The album storage reads the editor's table itself, without the common one.
        if (use.Accessor == "EditorText") {
            EXPECT_TRUE(Res::EditorStringTable().contains(use.Id)) << where;
            continue;
        }
        if (Res::CommonStringTable().contains(use.Id))
            continue;
        for (const QString& program : programs->second) {
            ASSERT_TRUE(tables.count(program)) << "the table of " << program.toStdString();
            if (isUnreached(use.File, program))
                continue;
            EXPECT_TRUE(tables.at(program)()->contains(use.Id)) << where << " (" << program.toStdString() << ")";
        }
    }
    // Each accessor is seen, so the search itself works.
    for (const char* known : {"Res::Text OpeningPhotos", "Res::FormatText NotInstalled", "Res::TextId ActOpen",
                              "EditorText ImportingPhotos", "Res::TextId Yes"})
        EXPECT_TRUE(found.contains(known)) << known;
    for (int i = 0; i < int(std::size(unreached)); ++i)
        EXPECT_TRUE(unreachedSeen.contains(i)) << unreached[i].Path << " is no longer linked into "
                                               << unreached[i].Program << " with a text of its own";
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
