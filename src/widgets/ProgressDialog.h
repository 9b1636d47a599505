#pragma once
// The editor's non-blocking progress window: a text, a gauge and a Cancel button that only
// sets a flag the running operation polls. It stays on top of the other windows except while a
// modal window opened after it is up (a question the operation or the user's input asks): that
// window must be seen above it, so the progress window gives up its stay-on-top state until the
// last such window has gone.
#include <QDialog>
#include <QString>

class TProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit TProgressDialog(QWidget* parent = nullptr);
    ~TProgressDialog() override;

    void SetMax(int value);
    void SetText(const QString& text);
    void Start();  // gauge to 0, shown without blocking
    void Step();   // one step on; lets the event loop run every second step
    void ShowCancel(bool visible);
    bool Cancelled() const;
    void SetCancelled(bool value);

    int Position() const;
    int Max() const;
    QString Text() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void btnCancelClick();
    void SetStaysOnTop(bool on);
    void UpdateStacking();

    struct TPrivate;
    TPrivate* d;
};
