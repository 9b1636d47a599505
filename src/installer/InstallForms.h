#pragma once
// The installer's windows: the background, the directory page, the product page, the progress
// window and the end page.
#include "installer/InstallScript.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

// The state of one run of the installer.
struct TInstallerState {
    Install::TInstallation Installation;
    bool ShowStartButton = true;
};

class TFStartProgramDialog : public QDialog {
    Q_OBJECT
public:
    TFStartProgramDialog(TInstallerState& state, QWidget* parent = nullptr);
    QPushButton* StartButton() const { return btnStart; }
    void btnStartClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TInstallerState& FState;
    QPushButton* btnStart;
    QPushButton* btnClose;
};

class TFInstallProgress : public QDialog {
    Q_OBJECT
public:
    TFInstallProgress(TInstallerState& state, QWidget* parent = nullptr);
    // Shows the window, installs, closes; answers whether the installation succeeded.
    bool Execute(bool installPlayer);
    QString FileLabelText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RunInstall();

    TInstallerState& FState;
    QLabel* lbInstalling;
    QLabel* lbFile;
    QProgressBar* Gauge;
    bool FInstallPlayer = true;
    bool FResult = false;
    bool FRunning = false;
};

class TFProductInfo : public QDialog {
    Q_OBJECT
public:
    TFProductInfo(TInstallerState& state, QWidget* parent = nullptr);
    QCheckBox* PlayerCheckBox() const { return cbInstallPlayer; }
    void btnInstallClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TInstallerState& FState;
    QLineEdit* edtDir;
    QTextEdit* mmInfo;
    QCheckBox* cbInstallPlayer;
    QPushButton* btnInstall;
    QPushButton* btnBack;
};

class TFInstalDir : public QDialog {
    Q_OBJECT
public:
    TFInstalDir(TInstallerState& state, QWidget* parent = nullptr);
    QLineEdit* DirEdit() const { return edtDir; }
    void btnBrowseClick();
    void btnNextClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TInstallerState& FState;
    QLineEdit* edtDir;
    QPushButton* btnBrowse;
    QPushButton* btnNext;
    QPushButton* btnCancel;
};

// The directory page, the product page, the progress window and the end page in turn: "Next"
// goes on to the product page, "<< Back" there back to the directory page, "Install" runs the
// progress window, after which the end page follows, or, when the installation failed, the
// product page again. Ends when the end page closes or the installation is cancelled.
void RunInstallerPages(TInstallerState& state, QWidget* parent);

class TFMain_Inst : public QWidget {
    Q_OBJECT
public:
    explicit TFMain_Inst(TInstallerState& state, QWidget* parent = nullptr);
    // The background's colour in the row K rows above the bottom of a screen Height rows high.
    static QColor RowColor(int k, int height);
    QLabel* LogoPanel() const { return pnLogo; }
    // The steps after the first showing (logo, the installed question, the directory page);
    // the window closes when they end. WaitMs: the pause before the question.
    void FirstActivation(int waitMs = 1000);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlacePicture();

    TInstallerState& FState;
    QImage FPicture;
    QLabel* imgPicture;
    QLabel* pnLogo;
    bool FActivated = false;
};
