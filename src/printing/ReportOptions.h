#pragma once
// The contact-sheet options dialog: page orientation, photos per page, scaling, names and
// frames, and the printer they go to. OK stores the six values in the settings file.
#include "printing/ContactSheet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TReportOptions : public QDialog {
    Q_OBJECT
public:
    // Printer: the printer "Select" sets up (the program's current printer when none).
    explicit TReportOptions(QWidget* parent = nullptr, QPrinter* printer = nullptr);

    // Shows the dialog modally. OK stores the values ([printer] of the settings file) and
    // answers true; Cancel or Escape store nothing and answer false.
    bool Execute();

    TSheetOptions Options() const;
    void SetOptions(const TSheetOptions& options);
    int OrientationCode() const;
    void SetOrientationCode(int code);
    int ImagesPerPage() const;
    // A count the list does not offer selects one photo per page.
    void SetImagesPerPage(int count);
    bool Stretch() const;
    void SetStretch(bool on);
    bool Scale() const;
    void SetScale(bool on);
    bool DrawImageName() const;
    void SetDrawImageName(bool on);
    bool DrawFrame() const;
    void SetDrawFrame(bool on);

private:
    void FormCreate();
    void cbFullPageClick();
    void btnSelectClick();
    void btnOKClick();

    QPrinter* FPrinter;
    QTabWidget* pcOptions;
    QRadioButton* rbPortrait;
    QRadioButton* rbLandscape;
    QRadioButton* rbBestFit;
    QComboBox* cbImagesPerPage;
    QCheckBox* cbScale;
    QCheckBox* cbFullPage;
    QCheckBox* cbPrintFilename;
    QCheckBox* cbPrintFrame;
    QLineEdit* edtPrinter;
    QPushButton* btnSelect;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
};
