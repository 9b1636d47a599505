/*
 * Sets up a private print system: a temporary folder is filled with configuration, a shell backend
 * and two printer descriptions, cupsd runs on it as a child process, and lpadmin adds queues
 * through the local socket. A job goes from the scheduler to the backend, which leaves it as a
 * numbered PDF in the queue's folder below "out"; the waiting methods learn of it by listing those
 * folders. The paths all derive from FDir, which is empty until Start, so Start has to succeed
 * before queues are added or jobs awaited.
 */
#include "PrivateCups.h"
#include "support/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Replaces an older file, and takes a byte count other than the text's size as failure. Empty
// permissions, the default, leave the mode the file was created with; other values are set after
// closing.
bool Write(const QString& path, const QByteArray& text, QFile::Permissions permissions = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    return permissions == QFile::Permissions() || f.setPermissions(permissions);
}

// The backend: with no arguments it describes itself; with a job it copies the document
// (the file argument, or standard input) into the folder its device URI names.
const char* const Backend = R"SH(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct pdfout "Unknown" "PDF file"'; exit 0; fi
dir=${DEVICE_URI#pdfout:}
if [ $# -ge 6 ]; then cp "$6" "$dir/job-$1.tmp" || exit 1; else cat > "$dir/job-$1.tmp" || exit 1; fi
mv "$dir/job-$1.tmp" "$dir/job-$1.pdf"
)SH";

// A PDF printer: the job's PDF goes to the backend as it is (no filter).
const char* const Ppd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PDFOUT.PPD"
*Manufacturer: "Test"
*Product: "(PDF file)"
*ModelName: "PDF file"
*ShortNickName: "PDF file"
*NickName: "PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
)PPD";

// The same printer with margins it cannot print in: 0.25" left and right, 0.5" top and bottom.
QByteArray MarginsPpd()
{
    // The replacements below work by exact text: a line changed in Ppd but not here would no
    // longer be found, and the margins would silently be missing.
    QByteArray ppd(Ppd);
    // The four numbers are left, bottom, right and top in points, 72 to the inch. 0.25" is 18 and
    // 0.5" is 36, so A4 ends at 595 - 18 = 577 and 842 - 36 = 806.
    ppd.replace("*ImageableArea A4/A4: \"0 0 595 842\"", "*ImageableArea A4/A4: \"18 36 577 806\"");
    // Letter by the same sum: 612 - 18 = 594 and 792 - 36 = 756.
    ppd.replace("*ImageableArea Letter/Letter: \"0 0 612 792\"", "*ImageableArea Letter/Letter: \"18 36 594 756\"");
    ppd.replace("PDFOUT.PPD", "PDFMARG.PPD");
    return ppd;
}

} // namespace

TPrivateCups::TPrivateCups() = default;

TPrivateCups::~TPrivateCups()
{
    // SIGTERM gives cupsd ten seconds to end in order before it is killed. The waiting matters
    // because the members go after this body, and with FDir the folder the scheduler still writes
    // to.
    if (FScheduler.state() != QProcess::NotRunning) {
        FScheduler.terminate();
        if (!FScheduler.waitForFinished(10000)) {
            FScheduler.kill();
            FScheduler.waitForFinished(5000);
        }
    }
}

// The same path stands in the Listen line, in lpadmin's -h and in CUPS_SERVER, so the file name
// must stay equal in all of them. Empty before Start.
QString TPrivateCups::Socket() const
{
    return FDir ? FDir->filePath("cups.sock") : QString();
}

QString TPrivateCups::OutputDir() const
{
    return FDir ? FDir->filePath("out") : QString();
}

// The queue's name is a folder name as well, and AddQueue puts this very path into the device URI,
// so the backend writes where Finished looks.
QString TPrivateCups::OutputDir(const QString& queue) const
{
    return FDir ? FDir->filePath("out/" + queue) : QString();
}

QString TPrivateCups::ErrorLog() const
{
    // Without a folder the file name is empty, the open fails and the result is an empty string.
    // Of a long log the last 4000 bytes are returned.
    QFile f(FDir ? FDir->filePath("log/error_log") : QString());
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(4000)) : QString();
}

// Returns true once a connection to the socket has succeeded, so lpadmin may follow at once. After
// a failure the folder stays until the object goes, which keeps the logs readable. Call it once
// per object: another call would replace the folder a running scheduler works in.
bool TPrivateCups::Start(QString& error)
{
    const QString cupsd = FindTool("cupsd");
    if (cupsd.isEmpty()) {
        error = "cupsd is not installed (Debian package cups)";
        return false;
    }
    // A short path: a local socket's name must fit in 108 bytes.
    FDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/cups-XXXXXX");
    if (!FDir->isValid()) {
        error = FDir->errorString();
        return false;
    }
    QDir root(FDir->path());
    // These must exist before the scheduler starts: QProcess opens log/stdout itself, and the
    // configuration names the others.
    for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log", "bin", "bin/backend", "out"})
        if (!root.mkpath(sub)) {
            error = QString("cannot make %1").arg(sub);
            return false;
        }
    // The machine's filters and helpers, our own backends.
    for (const char* sub : {"filter", "cgi-bin", "daemon", "driver", "monitor", "notifier"})
        QFile::link(QString("/usr/lib/cups/") + sub, root.filePath(QString("bin/") + sub));
    // Backends whose file is private run as the scheduler's own user.
    if (!Write(root.filePath("bin/backend/pdfout"), Backend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        error = "cannot write the backend";
        return false;
    }
    const QString p = root.path();
    // Each %1 becomes the temporary folder. ServerBin points at "bin", where the scheduler finds
    // our backend and, through the links, the machine's filters.
    const QByteArray files = QString("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                                     "StateDir %1/state\nServerBin %1/bin\nErrorLog %1/log/error_log\n"
                                     "AccessLog %1/log/access_log\nPageLog %1/log/page_log\nFileDevice No\n")
                                 .arg(p)
                                 .toLocal8Bit();
    // Listen names just the socket, so no network port is opened. The policy asks for no user or
    // group, which lets lpadmin add queues without a password.
    const QByteArray conf = QString("Listen %1/cups.sock\nLogLevel info\nBrowsing No\nWebInterface No\n"
                                    "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                .arg(p)
                                .toLocal8Bit();
    // Both printer descriptions are laid ready here; AddQueue picks one of them for each queue.
    if (!Write(root.filePath("cups-files.conf"), files) || !Write(root.filePath("cupsd.conf"), conf)
        || !Write(root.filePath("pdfout.ppd"), Ppd) || !Write(root.filePath("pdfout-margins.ppd"), MarginsPpd())) {
        error = "cannot write the configuration";
        return false;
    }
    // What cupsd prints before it has opened its error log, such as a complaint about its
    // configuration, lands in this one file, and the failure branch below reads it back.
    FScheduler.setProcessChannelMode(QProcess::MergedChannels);
    FScheduler.setStandardOutputFile(root.filePath("log/stdout"));
    // The scheduler ends with the test program, even when that one crashes.
    FScheduler.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With -f the scheduler stays our direct child. Otherwise it would fork into the background,
    // QProcess would see it end, and the destructor could not stop it.
    FScheduler.start(cupsd, {"-f", "-c", root.filePath("cupsd.conf"), "-s", root.filePath("cups-files.conf")});
    if (!FScheduler.waitForStarted(10000)) {
        error = "cupsd does not start: " + FScheduler.errorString();
        return false;
    }
    const QString socket = Socket();
    // A scheduler that has ended also ends the wait, so a bad configuration fails at once and not
    // after 20 seconds. The state is therefore checked again below.
    const bool listening = QTest::qWaitFor([&] {
        if (FScheduler.state() == QProcess::NotRunning)
            return true;
        QLocalSocket probe;
        probe.connectToServer(socket);
        return probe.waitForConnected(200);
    }, 20000);
    if (!listening || FScheduler.state() == QProcess::NotRunning) {
        QFile out(root.filePath("log/stdout"));
        out.open(QIODevice::ReadOnly);
        error = "cupsd is not listening: " + QString::fromLocal8Bit(out.readAll()) + ErrorLog();
        return false;
    }
    return true;
}

void TPrivateCups::Use() const
{
    // libcups takes a value that begins with a slash as a local socket. PRINTER and LPDEST would
    // otherwise override the default queue set with lpadmin -d.
    qputenv("CUPS_SERVER", Socket().toLocal8Bit());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
}

bool TPrivateCups::Run(const QString& program, const QStringList& args, QString& error) const
{
    bool ok = false;
    RunTool(program, args, ok, &error);
    return ok;
}

bool TPrivateCups::AddQueue(const QString& name, bool makeDefault, QString& error, bool withMargins)
{
    // The backend copies into this folder without making it, so it must be there before the first
    // job.
    if (!QDir().mkpath(OutputDir(name))) {
        error = "cannot make " + OutputDir(name);
        return false;
    }
    // -E has to follow -p: there it enables the queue and lets it accept jobs, while before -p it
    // would ask for encryption.
    if (!Run("lpadmin", {"-h", Socket(), "-p", name, "-E", "-v", "pdfout:" + OutputDir(name), "-P",
                            FDir->filePath(withMargins ? "pdfout-margins.ppd" : "pdfout.ppd")}, error))
        return false;
    // The default can be set only once the queue exists. If this second call fails, the queue
    // stays.
    return !makeDefault || Run("lpadmin", {"-h", Socket(), "-d", name}, error);
}

// The output folder is left in place, so Finished() still counts the PDFs of a removed queue.
bool TPrivateCups::RemoveQueue(const QString& name, QString& error)
{
    return Run("lpadmin", {"-h", Socket(), "-x", name}, error);
}

QStringList TPrivateCups::Finished() const
{
    return Finished(QString());
}

QStringList TPrivateCups::Finished(const QString& queue) const
{
    // Job numbers count across the scheduler's queues.
    QStringList files;
    const QDir out(OutputDir());
    const QStringList queues = queue.isEmpty() ? out.entryList(QDir::Dirs | QDir::NoDotAndDotDot) : QStringList {queue};
    for (const QString& q : queues) {
        // The backend copies to a .tmp name and renames it at the end, so this pattern does not
        // match a half-written PDF.
        const QDir dir(out.filePath(q));
        for (const QString& name : dir.entryList({"job-*.pdf"}, QDir::Files))
            files << dir.filePath(name);
    }
    auto number = [](const QString& path) {
        const QString name = QFileInfo(path).fileName();
        // Cuts "job-" and ".pdf", four characters each: job-12.pdf has 10, so 2 are taken from
        // position 4, giving 12. Compared as numbers, job 10 comes after job 9; as text it would
        // come before.
        return name.mid(4, name.size() - 8).toInt();
    };
    std::sort(files.begin(), files.end(), [&](const QString& a, const QString& b) { return number(a) < number(b); });
    return files;
}

bool TPrivateCups::WaitForJobs(int count) const
{
    return WaitForJobs(count, QString());
}

bool TPrivateCups::WaitForJobs(int count, const QString& queue) const
{
    // Count is the total since Start, not the number of new jobs: after one finished job, a test
    // waits for 2 to see the next. More than Count also satisfies it.
    return QTest::qWaitFor([&] { return Finished(queue).size() >= count; }, 60000);
}
