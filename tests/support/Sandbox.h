#pragma once
// Points ORVAN_ROOT, HOME, XDG_* and TMPDIR at a fresh temporary folder, so no test touches
// the real user's files. The global sandbox lives for the whole test program; a TSandbox
// fixture object gives each test its own program folder under it.
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TSandbox {
public:
    TSandbox();  // a fresh program folder; ProgramDir and the current folder point at it
    ~TSandbox(); // restores the current folder

    QString Root() const;       // the sandbox root (the global one)
    QString ProgramFolder() const;
    QString Path(const QString& relative) const; // ProgramFolder()/relative

    static void InstallGlobal();
    static QString GlobalRoot();

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QString FOldCurrent;
    QString FOldProgramDir;
};

// Writes a small real JPEG or BMP of the given size (a colour gradient) and returns its path.
QString MakeTestPhoto(const QString& path, int width, int height);

// Where pictures for a person to look at go: $GLIM_ARTIFACTS, else <build dir>/artifacts,
// else a folder in the temporary folder. Created when missing.
QString ArtifactsDir();
