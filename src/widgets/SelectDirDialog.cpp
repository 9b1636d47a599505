/*
 * Builds a modal folder chooser whose combo box, folder tree and file list follow one another.
 * Picking a drive or opening at a start folder goes through SetFolder, which selects the drive,
 * rebuilds the tree if its root changed and walks down to the folder. The tree's current item then
 * sets FFolder, and FillFiles lists that folder. Tree levels are read from disk only when they are
 * needed. The filling code shares FFilling to silence signals raised by its own changes.
 */
#include "widgets/SelectDirDialog.h"

#include "common/ResourceText.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStorageInfo>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int PathRole = Qt::UserRole;
// Set once an item's subfolders have been read, so that an empty folder is not read again each
// time it is opened.
constexpr int FilledRole = Qt::UserRole + 1;

// Kernel and container file systems that hold no user files.
bool IsPseudoVolume(const QStorageInfo& volume)
{
    static const QList<QByteArray> pseudoTypes{
        "proc",    "sysfs",  "devtmpfs", "devpts",     "tmpfs",     "cgroup",  "cgroup2", "securityfs",
        "pstore",  "debugfs", "tracefs", "configfs",   "fusectl",   "mqueue",  "hugetlbfs", "binfmt_misc",
        "autofs",  "bpf",    "nsfs",     "ramfs",      "squashfs",  "efivarfs", "rpc_pipefs", "nfsd",
        "fuse.gvfsd-fuse", "fuse.portal"};
    const QString root = volume.rootPath();
    // Tested before the type, so the root stays on offer even when it is itself a squashfs or
    // tmpfs.
    if (root == "/")
        return false;
    if (pseudoTypes.contains(volume.fileSystemType()))
        return true;
    // The added slash limits the match to whole path parts: /dev/shm is dropped, /developer is
    // not.
    for (const char* system : {"/proc", "/sys", "/dev", "/snap", "/var/lib/docker"})
        if (root == system || root.startsWith(QString(system) + '/'))
            return true;
    if (root.startsWith("/run/") && !root.startsWith("/run/media/"))
        return true;
    return !QFileInfo(root).isDir(); // single files bound into containers
}

QString CleanFolder(const QString& folder)
{
    // IsInside compares plain text, so relative parts and a trailing slash must go first:
    // /home/ann/../bob/ becomes /home/bob. Symbolic links are not resolved.
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    return path.isEmpty() ? QString("/") : path;
}

bool IsInside(const QString& folder, const QString& root)
{
    // The slash keeps /home/anna out of /home/ann. The root needs its own test, since appending a
    // slash to it would give // and match nothing.
    return root == "/" || folder == root || folder.startsWith(root + '/');
}

QString DriveLabel(const QString& root)
{
    if (root == QDir::homePath())
        return QDir::homePath();
    const QStorageInfo volume(root);
    const QString name = volume.displayName();
    return name.isEmpty() || name == root ? root : QString("%1  (%2)").arg(root, name);
}

} // namespace

TFSelectDirDialog::TFSelectDirDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("FSelectDirDialog");
    setFixedSize(430, 409);

    lbSelectDir = new QLabel(this);
    lbSelectDir->setObjectName("lbSelectDir");
    lbSelectDir->setAlignment(Qt::AlignCenter);
    lbSelectDir->setWordWrap(true);
    lbSelectDir->setTextFormat(Qt::PlainText);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName("DriveComboBox1");

    // Created without a parent, like the file list; the splitter takes ownership when they are
    // added to it.
    DirectoryListBox1 = new QTreeWidget;
    DirectoryListBox1->setObjectName("DirectoryListBox1");
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setColumnCount(1);
    DirectoryListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    DirectoryListBox1->setUniformRowHeights(true);

    FileListBox1 = new QListWidget;
    FileListBox1->setObjectName("FileListBox1");
    FileListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->addWidget(DirectoryListBox1);
    Splitter1->addWidget(FileListBox1);
    Splitter1->setChildrenCollapsible(false);
    // The two sizes fill the 410 pixels that the 10-pixel margins leave of the fixed width of 430;
    // the splitter scales them to fit its handle.
    Splitter1->setSizes({220, 190});

    btnOK = new QPushButton(this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName("btnCancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(lbSelectDir);
    layout->addWidget(DriveComboBox1);
    layout->addWidget(Splitter1, 1);
    layout->addLayout(buttons);

    // The activated signal comes only from the user's choice, so setCurrentIndex in SelectDriveOf
    // does not lead back into SetFolder.
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) { DriveComboBox1Change(index); });
    connect(DirectoryListBox1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { FillChildren(item); });
    connect(DirectoryListBox1, &QTreeWidget::currentItemChanged, this, [this]() { DirectoryListBox1Change(); });
    connect(FileListBox1, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
        // Reaching a file with the keyboard counts as clicking it.
        if (current && !FFilling)
            FileListBox1Click();
    });
    // Clicking the item that is already current raises no currentItemChanged, so the click is
    // handled as well.
    connect(FileListBox1, &QListWidget::itemClicked, this, [this]() { FileListBox1Click(); });
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this, [this]() { btnOKClick(); });
    connect(FileListBox1, &QListWidget::itemActivated, this, [this]() { btnOKClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this]() { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void TFSelectDirDialog::FormCreate()
{
    setWindowTitle(Res::Text("Directory"));
    SetPrompt(Res::Text("SelectDirectoryPrompt"));
    btnOK->setText(Res::Text("OK"));
    btnCancel->setText(Res::Text("Cancel"));
    // SetFolder takes the tree's root from the combo box, so the drives have to be there first.
    FillDrives();
    if (!SetFolder(QDir::currentPath()))
        SetFolder(QDir::homePath());
    ShowFiles(true);
}

QStringList TFSelectDirDialog::DriveRoots()
{
    QStringList roots{QDir::homePath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || IsPseudoVolume(volume))
            continue;
        if (!roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    }
    // Puts the root right behind home when the volume list did not supply it, so SelectDriveOf
    // finds a match for any absolute path.
    if (!roots.contains("/"))
        roots.insert(1, "/");
    return roots;
}

void TFSelectDirDialog::FillDrives()
{
    DriveComboBox1->clear();
    for (const QString& root : DriveRoots())
        DriveComboBox1->addItem(DriveLabel(root), root);
}

void TFSelectDirDialog::SelectDriveOf(const QString& folder)
{
    // The drive is the volume holding the folder: the longest root that contains it; the home
    // entry stands for everything inside home.
    int best = -1;
    int bestLength = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        // With the roots /home/ann, / and /home, the folder /home/ann/pics matches at lengths 9, 1
        // and 5, so home is selected.
        if (IsInside(folder, root) && root.size() > bestLength) {
            best = i;
            bestLength = int(root.size());
        }
    }
    if (best >= 0)
        DriveComboBox1->setCurrentIndex(best);
}

void TFSelectDirDialog::DriveComboBox1Change(int index)
{
    const QString root = DriveComboBox1->itemData(index).toString();
    if (!SetFolder(root))
        SelectDriveOf(FFolder); // an unreadable drive leaves everything where it was
}

void TFSelectDirDialog::SetPrompt(const QString& text) { lbSelectDir->setText(Res::Display(text)); }

void TFSelectDirDialog::SetMask(const QString& mask)
{
    FMask = mask;
    FillFiles();
}

void TFSelectDirDialog::ShowFiles(bool visible)
{
    FFilesShown = visible;
    FileListBox1->setVisible(visible);
    // With files shown, one has to be picked before OK works; without them the tree's folder is
    // answer enough.
    btnOK->setEnabled(!visible);
}

QString TFSelectDirDialog::ItemPath(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, PathRole).toString() : QString();
}

void TFSelectDirDialog::FillChildren(QTreeWidgetItem* item)
{
    if (item->data(0, FilledRole).toBool())
        return;
    item->setData(0, FilledRole, true);
    qDeleteAll(item->takeChildren());
    const QDir dir(ItemPath(item));
    const QFileInfoList subs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : subs) {
        auto* child = new QTreeWidgetItem(item, QStringList{sub.fileName()});
        child->setData(0, PathRole, sub.absoluteFilePath());
        child->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        // Shows the arrow without looking inside the subfolder; if opening it finds nothing, the
        // policy set below takes the arrow away.
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (subs.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TFSelectDirDialog::FillTree(const QString& root)
{
    // Remembered so that SetFolder can keep the tree, with its opened branches, while the root
    // stays the same.
    FTreeRoot = root;
    DirectoryListBox1->clear();
    auto* top = new QTreeWidgetItem(DirectoryListBox1, QStringList{root == QDir::homePath() ? QDir(root).dirName() : root});
    top->setData(0, PathRole, root);
    top->setIcon(0, style()->standardIcon(root == "/" ? QStyle::SP_DriveHDIcon : QStyle::SP_DirHomeIcon));
    top->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

bool TFSelectDirDialog::SetFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString path = CleanFolder(folder);
    const QFileInfo info(path);
    // A folder needs execute permission to be entered and read permission to be listed. Nothing
    // has been changed yet, so a refusal leaves the dialog as it was.
    if (!info.isDir() || !info.isExecutable() || !QDir(path).isReadable())
        return false;

    // Rebuilding the tree can move its current item; DirectoryListBox1Change ignores that until
    // the walk below has reached the final folder.
    FFilling = true;
    SelectDriveOf(path);
    const QString root = DriveComboBox1->currentData().toString();
    if (root != FTreeRoot || !DirectoryListBox1->topLevelItem(0))
        FillTree(root.isEmpty() ? QString("/") : root);

    // Walk down from the root, adding a folder the listing hides (a hidden start folder).
    QTreeWidgetItem* item = DirectoryListBox1->topLevelItem(0);
    const QString rootPath = ItemPath(item);
    // Skips the root and the slash after it: /home/ann/pics under /home/ann is cut at 10 and
    // leaves pics, while /etc/ssh under / is cut at 1 and leaves etc/ssh.
    const QString rest = path == rootPath ? QString() : path.mid(rootPath == "/" ? 1 : rootPath.size() + 1);
    for (const QString& part : rest.split('/', Qt::SkipEmptyParts)) {
        // The level must be read before a missing part is added to it, since a first FillChildren
        // deletes the children it finds.
        FillChildren(item);
        item->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (item->child(i)->text(0) == part)
                next = item->child(i);
        if (!next) {
            next = new QTreeWidgetItem(item, QStringList{part});
            next->setData(0, PathRole, QDir(ItemPath(item)).filePath(part));
            next->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        }
        item = next;
    }
    FillChildren(item);
    item->setExpanded(true);
    // Released before the item is made current, so that the resulting signal can update FFolder
    // and the file list.
    FFilling = false;
    DirectoryListBox1->setCurrentItem(item);
    DirectoryListBox1->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    // Called directly too, because setCurrentItem raises no signal when the item was already
    // current.
    DirectoryListBox1Change();
    return true;
}

void TFSelectDirDialog::DirectoryListBox1Change()
{
    if (FFilling)
        return;
    const QString path = ItemPath(DirectoryListBox1->currentItem());
    if (path.isEmpty())
        return;
    FFolder = path;
    FillFiles();
    // A file of the new folder must be chosen again.
    if (FFilesShown)
        btnOK->setEnabled(false);
}

void TFSelectDirDialog::FillFiles()
{
    // Keeps the list's own changes from counting as the user's choice. The flag is simply cleared
    // at the end, so do not call this inside another stretch that still needs it set.
    FFilling = true;
    FileListBox1->clear();
    if (!FFolder.isEmpty()) {
        const QDir dir(FFolder);
        // The mask is passed as one pattern; a list of several masks in one string is not split.
        const QStringList names =
            dir.entryList(QStringList{FMask}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names)
            FileListBox1->addItem(name);
    }
    FFilling = false;
}

void TFSelectDirDialog::FileListBox1Click()
{
    if (FileListBox1->currentItem())
        btnOK->setEnabled(true);
}

void TFSelectDirDialog::btnOKClick()
{
    // A double-click or Enter in the file list comes here without passing the button, so the
    // button's state is checked.
    if (!btnOK->isEnabled())
        return;
    FResult = true;
    accept();
}

bool TFSelectDirDialog::Execute(const QString& startFolder)
{
    SetFolder(startFolder);
    // Cleared for each run, since the same dialog can be opened again. Only btnOKClick sets it, so
    // Cancel, Escape and the close button all answer false.
    FResult = false;
    exec();
    return FResult;
}

QString TFSelectDirDialog::SelectedFolder() const { return FFolder; }

QString TFSelectDirDialog::SelectedFile() const
{
    // The list lets several files be marked, but only the current one is answered.
    const QListWidgetItem* item = FileListBox1->currentItem();
    return item ? QDir(FFolder).filePath(item->text()) : QString();
}

void TFSelectDirDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The folder may have changed while the dialog was hidden.
    const QString current = SelectedFile();
    // Refilling loses the current item, which is why its path was taken just before.
    FillFiles();
    if (!current.isEmpty()) {
        const QList<QListWidgetItem*> again = FileListBox1->findItems(QFileInfo(current).fileName(), Qt::MatchExactly);
        // Raises currentItemChanged outside the filling stretch, so FileListBox1Click runs and OK
        // is enabled for the restored file.
        if (!again.isEmpty())
            FileListBox1->setCurrentItem(again.first());
    }
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        // Centres the whole frame, title bar included, on the parent's window, or on the primary
        // screen when there is no parent.
        frame.moveCenter(owner ? owner->frameGeometry().center() : screen->availableGeometry().center());
        move(frame.topLeft());
    }
    DirectoryListBox1->setFocus(Qt::OtherFocusReason);
}
