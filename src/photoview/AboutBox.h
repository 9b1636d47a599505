#pragma once
// "About": the product's name, version and the maker's web site.
#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    // The main window's "About...".
    static void ShowAbout(QWidget* parent);
    // Where the link label leads.
    static QString WebSite();

    QLabel* lblProduct = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblLink = nullptr;
    QPushButton* btnOK = nullptr;
};
