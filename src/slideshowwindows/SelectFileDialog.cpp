/*
 * Lets the user pick one slideshow file from a folder, or delete some, in a modal dialog of fixed
 * size. Execute turns the public settings into captions, fills the list and runs the dialog; the
 * chosen name is read afterwards through FileName. The click handlers take the choice from
 * SelectedName, which depends on FHasNames to tell real names from the line shown for an empty
 * folder. OK and Delete are enabled only while it gives a name.
 */
#include "slideshowwindows/SelectFileDialog.h"

#include "widgets/MessageDialog.h"
#include "common/ResourceText.h"
#include "common/Paths.h"
#include "widgets/HouseStyle.h"
#include "widgets/HelpWindow.h"
#include "slideshowwindows/SlideshowFiles.h"
#include "slideshowwindows/SlideshowTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

using SlideshowTexts::EditorFormat;
using SlideshowTexts::EditorText;

// Q_INIT_RESOURCE must be expanded outside any namespace, hence this small function. It runs
// before the first ":/dialogs/" picture is loaded.
static void InitSelectFileResources()
{
    Q_INIT_RESOURCE(dialogs);
}

TFSelectFileDialog::TFSelectFileDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    InitSelectFileResources();
    setObjectName("FSelectFileDialog");
    setFixedSize(338, 325);

    pnTop = new QFrame(this);
    pnTop->setObjectName("pnTop");
    pnTop->setGeometry(0, 0, 338, 64);
    pnTop->setAutoFillBackground(true);
    QPalette top = pnTop->palette();
    top.setColor(QPalette::Window, Qt::white);
    pnTop->setPalette(top);

    imPicture = new QLabel(pnTop);
    imPicture->setObjectName("imPicture");
    imPicture->setGeometry(10, 8, 48, 48);
    imPicture->setPixmap(
        QPixmap(":/dialogs/information.svg").scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    lbPrompt = new QLabel(pnTop);
    lbPrompt->setObjectName("lbPrompt");
    lbPrompt->setGeometry(68, 8, 262, 48);
    lbPrompt->setWordWrap(true);
    // Plain text keeps Qt from reading a prompt with angle brackets as markup.
    lbPrompt->setTextFormat(Qt::PlainText);
    lbPrompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    lbFiles = new QListWidget(this);
    lbFiles->setObjectName("lbFiles");
    lbFiles->setGeometry(8, 72, 322, 206);
    lbFiles->setSelectionMode(QAbstractItemView::SingleSelection);

    btnHelp = new QPushButton(this);
    btnHelp->setObjectName("btnHelp");
    btnHelp->setGeometry(8, 290, 75, 25);
    btnDelete = new QPushButton(this);
    btnDelete->setObjectName("btnDelete");
    btnDelete->setGeometry(88, 290, 75, 25);
    btnOK = new QPushButton(this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(170, 290, 78, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(255, 290, 75, 25);

    // Both signals lead to the same handler, which only recomputes the buttons, so running it
    // twice for one click does no harm.
    connect(lbFiles, &QListWidget::itemClicked, this, [this] { lbFilesClick(); });
    // Reaching a name with the keyboard counts as clicking it.
    connect(lbFiles, &QListWidget::itemSelectionChanged, this, [this] { lbFilesClick(); });
    connect(lbFiles, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (!item || !FHasNames)
            return;
        // btnOKClick reads the choice from the list, so the double-clicked line has to be current
        // and selected first.
        lbFiles->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
        btnOKClick();
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    btnHelp->setText(Res::Text("Help"));
    btnDelete->setText(EditorText("Delete"));
    btnCancel->setText(Res::Text("Cancel"));
    ApplyFormStyle(this);
}

TFSelectFileDialog::~TFSelectFileDialog() = default;

QStringList TFSelectFileDialog::ListSlideshows(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters({ QStringLiteral("*.SHW") });
    // Hidden adds names that begin with a dot. System adds links whose target is gone, so these
    // can be seen and deleted too.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    // QDir compares name filters without letter case unless told otherwise.
    return dir.entryList();
}

bool TFSelectFileDialog::Execute()
{
    setWindowTitle(Caption.isEmpty() ? EditorText("SelectSlideshow") : Caption);
    lbPrompt->setText(Res::Display(Prompt));
    btnOK->setText(OKCaption.isEmpty() ? Res::Text("OK") : OKCaption);
    btnDelete->setVisible(DeleteVisible);
    // A name from an earlier run must not survive, or FileName would still give it after a Cancel.
    FFileName.clear();
    FillList();
    return exec() == QDialog::Accepted && !FFileName.isEmpty();
}

void TFSelectFileDialog::FillList()
{
    lbFiles->clear();
    const QStringList names = ListSlideshows(Folder.isEmpty() ? Slideshows::SlideshowFolder() : Folder);
    // Set before the lines are added, so that a selection signal during filling already finds the
    // right answer in SelectedName.
    FHasNames = !names.isEmpty();
    lbFiles->addItems(FHasNames ? names : QStringList { EditorText("NoSlideshows") });
    lbFiles->setCurrentItem(nullptr);
    lbFiles->clearSelection();
    // Set directly, since clearing a list without a selection sends no signal that would reach
    // lbFilesClick.
    btnOK->setEnabled(false);
    btnDelete->setEnabled(false);
}

// Empty stands for "nothing usable chosen": no slideshows at all, no current line, or a current
// line that is not selected. The handlers need no other test.
QString TFSelectFileDialog::SelectedName() const
{
    if (!FHasNames)
        return {};
    // The current line counts only when selected: the list makes its first line current when it
    // merely gets the keyboard focus.
    const QListWidgetItem* item = lbFiles->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TFSelectFileDialog::lbFilesClick()
{
    const bool named = !SelectedName().isEmpty();
    btnOK->setEnabled(named);
    btnDelete->setEnabled(named);
}

void TFSelectFileDialog::btnOKClick()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    // Stored before accept, because Execute tests it as soon as the modal loop has ended.
    FFileName = name;
    accept();
}

// Removes the file first and its line second. A file that has already vanished counts as deleted,
// so only its line goes.
void TFSelectFileDialog::btnDeleteClick()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    const QString folder = Folder.isEmpty() ? Slideshows::SlideshowFolder() : Folder;
    const QString file = JoinPath(folder, name);
    // A slideshow that stays on disk stays in the list: the user is told instead.
    if (QFileInfo(file).isSymLink() || QFileInfo::exists(file)) {
        if (!QFile::remove(file)) {
            MessageDialog().Execute(EditorFormat("CannotBeProcessed", name), mkError, dbOK, 3);
            return;
        }
    }
    // takeItem hands the item over to the caller, who must delete it. The list may then make a
    // neighbour current; clearing that makes the user choose again before another Delete.
    delete lbFiles->takeItem(lbFiles->currentRow());
    lbFiles->setCurrentItem(nullptr);
    lbFiles->clearSelection();
    btnOK->setEnabled(false);
    btnDelete->setEnabled(false);
}

void TFSelectFileDialog::btnHelpClick()
{
    ShowHelp(HelpTopic);
}
