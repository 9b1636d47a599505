#pragma once
// "Tip!": one of forty tips, drawn at random, shown at start-up with the box "Don't show tips
// at startup again".
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

class TShowTipDialog : public QDialog {
    Q_OBJECT
public:
    explicit TShowTipDialog(QWidget* parent = nullptr);

    static constexpr int TipCount = 40;
    // Tip N (1..40) of the table; empty outside it.
    static QString TipText(int n);
    // 1..40, each with equal chance.
    static int RandomTipNumber();

    // Shows one tip drawn at random, modally.
    void ShowRandomTip();
    // The same without waiting: window-modal over its parent (QDialog::open); the answer comes
    // with the finished signal.
    void OpenRandomTip();
    // Puts tip N into the text box (no showing).
    void SetTip(int n);
    int Tip() const { return FTip; }
    // True while "Don't show tips at startup again" is not ticked.
    bool ShowTipsAtStartup() const;

    // The start-up tip of the main window: shown when the settings ask for it ([Startup]
    // ShowTip); the user's answer is written back there and returned.
    static bool ShowAtStartup(QWidget* parent);

    QLabel* lblHeading = nullptr;
    QTextEdit* mmTip = nullptr;
    QPushButton* btnOK = nullptr;
    QCheckBox* cbDontShow = nullptr;

private:
    int FTip = 0;
};
