#pragma once
// "Object properties": the one tool window of the main window (above it, below the editor's
// dialogs, never above other programs) that shows and edits the selected object of the active
// photo: its text and font, the direction of its pointer and its corner
// rounding, fill and line colours, border, transparency, rotation and the size of a picture.
// It edits the document, never a control: every change is an operation of the document and
// one undo step; typing in the text field and moving the corner slider are one step until
// the field is left or another property is changed.
//
// The editor tells it what is selected (SelectionChanged) and when it must stay hidden
// (SetPrinting, SetPhotoPageActive, DocumentClosed); the object pop-up menus open its pages
// and buttons through the entry points. When a new text object appears it takes the keyboard
// with its text field, so the user types the text at once.
#include "objects/Turn.h"
#include "document/PhotoDocument.h"
#include "document/PropertyEdit.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <array>
#include <functional>

class QCheckBox;
class QColor;
class QFont;
class QFontComboBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

class TOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsDialog(QWidget* parent = nullptr);
    ~TOptionsDialog() override;

    enum TPage { pgText = 0, pgShape = 1, pgOptions = 2 };

    // --- what it edits ---
    // Fills and enables the controls for object ObjectId of Document (0 or no document: none,
    // every control disabled). Does not show or hide the window.
    void SetTarget(TPhotoDocument* document, int objectId);
    TPhotoDocument* Document() const { return FDocument; }
    int ObjectId() const { return FObjectId; }

    // --- when it shows ---
    // The photo window's selection: SetTarget, then shown for an object, hidden for none. A
    // text object the document has just added (its LastAddedObject, not yet seen here) makes
    // the window active with the text field focused.
    void SelectionChanged(TPhotoDocument* document, int objectId);
    // Hidden while printing; shown again afterwards when it was showing an object.
    void SetPrinting(bool on);
    // Hidden while the active page is not a photo page.
    void SetPhotoPageActive(bool on);
    // The document's window closes: the dialog lets go of it and hides.
    void DocumentClosed(TPhotoDocument* document);
    // Whether the rules above let it show now.
    bool ShouldShow() const;

    // The photo window's delete command, run by Delete in an empty text field. Without one
    // the dialog asks the delete question itself and deletes the object from the document.
    void SetDeleteCommand(std::function<void()> command) { FDeleteCommand = std::move(command); }

    // --- entry points of the object menus ---
    void ShowPage(int page);
    void OpenFont();
    void OpenColor();
    void OpenLineColor();
    void EditText();
    void OpenRotate();
    void OpenScale();
    void OpenTransparency();
    void SetTransparentBox(bool on);

    // The window's place: at the right edge of the screen, 50 pixels above its bottom.
    void PlaceAtScreenEdge();

    // The controls (named as the form's design names them).
    QTabWidget* pcOptions = nullptr;
    QPlainTextEdit* mmBaloonText = nullptr;
    QPushButton* sbFont = nullptr;
    // By tag: 0 none, 1 top-left, 2 top, 3 top-right, 4 right, 5 bottom-right, 6 bottom,
    // 7 bottom-left, 8 left.
    std::array<QToolButton*, 9> DirectionButtons{}; // by the pointer's direction (TBalloonFocus)
    QSlider* tbBaloonCorner = nullptr;
    QPushButton* sbColor = nullptr;
    QPushButton* sbLineColor = nullptr;
    // The outline's width of a balloon or text field in shown pixels (1 to 12).
    QSpinBox* seLineWidth = nullptr;
    QCheckBox* cbBorder = nullptr;
    QPushButton* sbScalePicture = nullptr;
    QPushButton* sbRotate = nullptr;
    QPushButton* sbAdvanced = nullptr;
    QCheckBox* cbTransparent = nullptr;

    // The direction a button tag stands for.
    // A text field's turn after a turn of the given choice of the rotate dialog (3: 90,
    // 4: 180, 5: 270 degrees clockwise).
    static TRotateType TurnedText(TRotateType type, TTurn turn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const TPhotoObject* Target() const;
    void Refresh();
    void FillControls(const TPhotoObject& o);
    void DisableAll();
    void UpdateVisibility();
    // One step for a discrete change (ends a running text or slider edit first).
    bool Edit(const std::function<void(TPhotoObject&)>& edit);
    // A continuous change of Property, merged with the previous one of the same run.
    bool EditContinuing(const QString& property, const std::function<void(TPhotoObject&)>& edit);
    // The colour dialog on one colour of the object's look; a chosen colour is applied as one step.
    void EditColor(QColor TBalloonLook::*which, const std::function<void(TPhotoObject&, QColor)>& apply);
    void DeleteSelected();
    void RememberStyle();
    void TakeKeyboard();

    void mmBaloonTextChange();
    void sbFontClick();
    void DirectionClick(TBalloonFocus focus);
    void tbBaloonCornerChange(int position);
    void sbColorClick();
    void sbLineColorClick();
    void seLineWidthChange(int width);
    void cbBorderClick(bool on);
    void cbTransparentClick(bool on);
    void sbRotateClick();
    void sbScalePictureClick();
    void sbAdvancedClick();

    QPointer<TPhotoDocument> FDocument;
    int FObjectId = 0;
    TPropertyEdit FEdit;
    bool FFilling = false;  // the controls are being set from the object
    bool FApplying = false; // a change of this dialog is being made
    bool FPrinting = false;
    bool FPhotoPageActive = true;
    bool FWasShownBeforePrinting = false;
    bool FPlaced = false;
    QMetaObject::Connection FChangedConnection;
    QHash<const QObject*, int> FNewObjectSeen; // per document: the last added object already given the keyboard
    std::function<void()> FDeleteCommand;
};

// The font chooser of text objects: name, style, effects and colour (no size: the text's
// size follows the object).
class TFontChooser : public QDialog {
    Q_OBJECT
public:
    explicit TFontChooser(QWidget* parent = nullptr);
    void SetFont(const QFont& font, const QColor& color);
    QFont ChosenFont() const;
    QColor ChosenColor() const { return FColor; }

    QFontComboBox* cbName = nullptr;
    QComboBox* cbStyle = nullptr;
    QCheckBox* cbStrikeout = nullptr;
    QCheckBox* cbUnderline = nullptr;
    QPushButton* btnColor = nullptr;
    QLabel* lblSample = nullptr;

private:
    void UpdateSample();
    QFont FBase;
    QColor FColor;
};

// The colour chooser of the suite (Qt's own dialog, so it looks and works the same on every
// desktop). True with Color set when the user confirmed.
bool ChooseColor(QWidget* parent, QColor& color);
