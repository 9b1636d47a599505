#pragma once
// The editor's non-blocking progress window: a text, a gauge and a Cancel button that only
// sets a flag the running operation polls.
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
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void btnCancelClick();

    struct TPrivate;
    TPrivate* d;
};
