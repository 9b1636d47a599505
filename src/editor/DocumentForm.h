#pragma once
// A document shown in a page of the main window: a photo editor window, a new-photo window or
// the album management page.
#include <QString>
#include <QWidget>

class TDocumentForm : public QWidget {
    Q_OBJECT
public:
    explicit TDocumentForm(QWidget* parent = nullptr);

    // Asks the window's own questions (such as saving changes) and records in Closed whether
    // it agreed to close.
    virtual void FormClose();
    bool Closed() const { return FClosed; }
    QString Caption() const { return FCaption; }

signals:
    // OnCaptionChange: the caption changed.
    void CaptionChanged(TDocumentForm* form);

protected:
    void SetCaption(const QString& caption);
    bool FClosed = false;

private:
    QString FCaption;
};
