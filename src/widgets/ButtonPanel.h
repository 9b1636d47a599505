#pragma once
#include "common/Colors.h"
// The suite's own push buttons: a raised panel that lights up under the mouse and when it is
// the button Enter presses, sinks while pressed, and can refuse clicks without being greyed.
#include <QFrame>
#include <QPixmap>
#include <QPointer>

class QWidget;

// A colour in the suite's 0x00BBGGRR form, as stored in settings and style tables.

class TButtonPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)

public:
    static constexpr unsigned DefaultFocusColor = 0xFFB48A;
    static constexpr unsigned DefaultDefaultColor = 0xFFCDB3;
    static constexpr unsigned DisabledColor = 0xC0C0C0;          // silver
    static constexpr unsigned DisabledHighlightColor = 0x808080; // gray

    explicit TButtonPanel(QWidget* parent = nullptr);
    ~TButtonPanel() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

    // The default button of its form: active while the focus is on a control that is not a
    // button panel.
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    unsigned FocusColor() const { return FFocusColor; }
    void SetFocusColor(unsigned color);
    unsigned DefaultColor() const { return FDefaultColor; }
    void SetDefaultColor(unsigned color);
    bool ClickEnabled() const { return FClickEnabled; }
    void SetClickEnabled(bool value);
    // The button that Enter presses.
    bool Active() const { return FActive; }
    void SetActive(bool value);
    // Shown pressed permanently.
    bool Down() const { return FDown; }
    void SetDown(bool value);

    bool Highlighted() const { return FHighlighted; }
    bool Pressed() const { return FPressed; }
    // The colour the panel shows now (0x00BBGGRR).
    unsigned Color() const { return FColor; }
    bool TabStop() const;

    // Runs OnClick when clicks are enabled.
    void Click();

signals:
    void OnClick(TButtonPanel* sender);
    void OnMouseEnter(TButtonPanel* sender);
    void OnMouseLeave(TButtonPanel* sender);

protected:
    virtual void MouseEnterHighlight();
    virtual void MouseLeaveHighlight();
    void SetHighlighted(bool value);
    void SetPressed(bool value);
    void UpdateColor();
    // The inner area left free by the bevels.
    QRect BevelContentsRect() const;
    // Called when the panel sinks in or comes back up.
    virtual void BevelsChanged() {}

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMetaObject::Connection FFocusConnection;
    void FocusChanged(QWidget* now);
    bool PressByEnter();
    void WatchWindow();

    QString FCaption;
    bool FDefault = false;
    unsigned FFocusColor = DefaultFocusColor;
    unsigned FDefaultColor = DefaultDefaultColor;
    unsigned FCurrentFocusColor = DefaultFocusColor;
    unsigned FCurrentDefaultColor = DefaultDefaultColor;
    unsigned FDisabledColor = DisabledColor;
    unsigned FDisabledHighlightColor = DisabledHighlightColor;
    unsigned FColor = DefaultDefaultColor;
    bool FClickEnabled = true;
    bool FActive = false;
    bool FDown = false;
    bool FHighlighted = false;
    bool FPressed = false;
    bool FNotPainted = true;
    QPointer<QWidget> FWatchedWindow;
};

// The picture of an image button panel; mouse events pass through to the panel, so the bevels
// and the highlight follow the mouse as on a plain button panel.
class TButtonImage : public QWidget {
    Q_OBJECT
public:
    explicit TButtonImage(QWidget* parent);
    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return FPicture; }
    void SetStretch(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap FPicture;
    bool FStretch = false;
};

class TImageButtonPanel : public TButtonPanel {
    Q_OBJECT
public:
    explicit TImageButtonPanel(QWidget* parent = nullptr);

    QPixmap Picture() const;
    void SetPicture(const QPixmap& picture);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void BevelsChanged() override;

private:
    QRect ImageRect() const;
    TButtonImage* Image(); // created on first use
    TButtonImage* FImage = nullptr;
    bool FStretch = false;
};
