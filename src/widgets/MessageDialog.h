#pragma once
// The suite's own message box: four kinds, a button bit mask, an optional custom button.
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <functional>

enum TMessageKind : int { mkError = 1, mkInformation = 2, mkAttention = 3, mkMessage = 4 };

enum TDialogButton : unsigned { dbYes = 1, dbNo = 2, dbCancel = 4, dbOK = 8, dbCustom = 32 };

enum TDialogResult : int { drNone = -1, drYes = 1, drNo = 2, drCancel = 3, drOK = 4, drCustom = 5 };

class TMessageDialog;

// The program's one message dialog, created at start-up by CreateMessageDialog().
TMessageDialog& MessageDialog();
void CreateMessageDialog();
void DestroyMessageDialog();

// A push button of the message dialog that knows its button index (bit number 0..5).
class TDlgButton : public QPushButton {
    Q_OBJECT
public:
    TDlgButton(int index, const QString& caption, QWidget* parent);
    int Index() const { return FIndex; }

private:
    int FIndex;
};

class TMessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMessageDialog(QWidget* parent = nullptr);
    ~TMessageDialog() override;

    // Shows Text modally with the kind's caption and picture and the buttons of the mask;
    // DefaultButton is a button index 0..5. Returns a TDialogResult (drNone when closed
    // without a button).
    int Execute(const QString& text, int kind, unsigned buttons, int defaultButton);

    // Set just before an Execute that includes dbCustom; cleared when the dialog closes.
    // The action runs while the dialog stays open; it may change Result.
    QString CustomCaption;
    std::function<void(QObject* sender, int& result)> OnCustomClick;

    // The buttons of the running call, in index order (empty between calls).
    QList<TDlgButton*> Buttons() const;

protected:
    void done(int r) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void FormClose();
    bool FormKeyDown(int key);
    void ButtonClick(TDlgButton* button);
    void SetKind(int kind);

    struct TPrivate;
    TPrivate* d;
};
