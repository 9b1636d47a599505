#pragma once
// The second stage's window: what is removed, the albums check box, the gauge, Uninstall and
// Cancel.
#include "uninstaller/UninstallCore.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace Uninstall {

class TForm1 : public QDialog {
    Q_OBJECT
public:
    // KeyName: the product's key name N, the first argument of the second stage; StartedFrom:
    // the folder the first stage ran from, its second argument.
    TForm1(const QString& keyName, const QString& startedFrom, QWidget* parent = nullptr);
    ~TForm1() override;

    const Uninstall::TUninstaller& Uninstaller() const { return *FUninstaller; }
    QCheckBox* AlbumsCheckBox() const { return CheckBox1; }
    QPushButton* StartButton() const { return btnStart; }
    QProgressBar* Gauge() const { return Gauge1; }

    void btnStartClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(const QString& keyName, const QString& startedFrom);
    void DoUninstall();

    std::unique_ptr<Uninstall::TUninstaller> FUninstaller;
    QLabel* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace Uninstall
