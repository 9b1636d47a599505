#pragma once
// The screensaver's configuration window: its picture and an OK button on black. OK or any
// key closes it.
#include <QStringList>
#include <QWidget>

class QLabel;
class TButtonPanel;

class TCfgFrm : public QWidget {
    Q_OBJECT
public:
    explicit TCfgFrm(QWidget* parent = nullptr);
    QLabel* imgProgram = nullptr;
    TButtonPanel* btnOK = nullptr;
    QStringList Photos() const { return FPhotos; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList FPhotos;
};

namespace Saver {

// The preview's picture: the logo stretched over a borderless form.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Saver
