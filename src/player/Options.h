#pragma once
// The player's options: the display time and the background colour of the picture area.
#include <QDialog>

class QListWidget;
class QSpinBox;
class TButtonPanel;

namespace Player {

class TOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsDialog(QWidget* parent = nullptr);
    ~TOptionsDialog() override;
    int Time() const;
    void SetTime(int seconds);
    int BackgroundIndex() const;
    void SetBackgroundIndex(int index);

    QSpinBox* seTime = nullptr;
    QListWidget* lbBackground = nullptr;
    TButtonPanel* btnOK = nullptr;
    TButtonPanel* btnCancel = nullptr;
};

} // namespace Player
