#pragma once
// The contact-sheet preview: the pages one at a time as the paper will show them, with
// navigation, printing of the current page or of all pages, saving a page as a photo, saving
// all pages as a PDF and a way back to the options. Everything but printing works without a
// printer.
#include "printing/ContactSheet.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QPushButton;
class TImageButtonPanel;
class TImagePrinter;
class TPageImage;

// What the save-photo dialog is asked for when a page is saved.
struct TSavePageRequest {
    QString Extension;  // ".jpg", that of the file the page is written to
    QString AlbumPath;  // the current album of the settings file, as stored (no default)
    QString Prompt;
};
// The save-photo dialog (the editor's): the full path chosen, or empty when cancelled.
using TSavePageDialog = std::function<QString(QWidget* parent, const TSavePageRequest& request)>;

class TReport : public QDialog {
    Q_OBJECT
public:
    // Printer: where the pages print (the program's current printer when none).
    explicit TReport(QWidget* parent = nullptr, QPrinter* printer = nullptr);
    ~TReport() override;

    TSheetOptions Options;       // taken by OpenPreview
    TSavePageDialog SavePageDialog; // "Save" is disabled without one

    // A new set of pages for List from the options, page 1 shown; when the window is not yet
    // visible it is shown modally and the pages are freed when it closes.
    void OpenPreview(const QString& listText);

    TImagePrinter* ImagePrinter() const { return FImagePrinter.get(); }
    int CurrentPage() const;
    QString PageLabel() const;
    // The bitmap of the page shown, or null.
    QImage ShownPage() const;

    // The buttons' actions (also what a click does).
    void GoFirst();
    void GoPrior();
    void GoNext();
    void GoLast();
    void btnPrintPageClick();
    void BtnPrintClick();
    void BtnSaveClick();
    // "Save as PDF...": every page into a PDF named in the standard file dialog.
    void BtnSavePdfClick();
    void btnOptionsClick();
    bool CanGoBack() const;
    bool CanGoForward() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void ShowPage();
    void UpdatePageInfo(int page);
    void ScaleReportImage();
    void PlaceNavigation();
    void GoToPage(int page);
    void ShowError(const QString& text);
    // The PDF's name from the standard file dialog (".pdf" added when missing); empty when
    // cancelled.
    QString AskPdfFileName();
    // Runs a print job of the current printer object; its failure is shown.
    void Print(void (TImagePrinter::*job)());

    QPrinter& FPrinter;
    std::unique_ptr<TImagePrinter> FImagePrinter;
    QPushButton* btnOptions;
    QPushButton* BtnPrint;
    QPushButton* btnPrintPage;
    QPushButton* BtnSave;
    QPushButton* BtnSavePdf;
    QPushButton* btnClose;
    QPushButton* btnHelp;
    QWidget* Panel2;
    QWidget* pnReport;
    TPageImage* imReport = nullptr;
    QLabel* lbPageCount;
    QWidget* pnNavigation;
    TImageButtonPanel* BtnFirst;
    TImageButtonPanel* btnPrior;
    TImageButtonPanel* BtnNext;
    TImageButtonPanel* BtnLast;
};
