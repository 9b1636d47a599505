#pragma once
// The edit-options strip at the left edge of every photo page: seven buttons, picture above
// caption, for the object commands (delete, talk, stress, think, text, photos, from file).
// Each button emits its signal; bound to the main window's actions it also triggers the
// action and follows its enabled state.
#include <QWidget>

#include <array>

class QAction;
class QScrollArea;
class QToolButton;

class TFEditOptionsDialog : public QWidget {
    Q_OBJECT
public:
    explicit TFEditOptionsDialog(QWidget* parent = nullptr);

    enum TButton { ebDelete = 0, ebTalk, ebStress, ebThink, ebText, ebPhotos, ebFromFile, ebCount };
    QToolButton* Button(int which) const { return FButtons.at(which); }
    // The button triggers Action, is enabled as it is, and the picture button takes its
    // caption ("From file...").
    void BindAction(int which, QAction* action);

    static constexpr int StripWidth = 64;

signals:
    void DeleteClicked();
    void TalkClicked();
    void StressClicked();
    void ThinkClicked();
    void TextClicked();
    void PhotosClicked();
    void FromFileClicked();

private:
    QScrollArea* FScroll = nullptr;
    std::array<QToolButton*, ebCount> FButtons{};
};
