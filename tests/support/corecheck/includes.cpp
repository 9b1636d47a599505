/*
 * Mixes plain, indented and module-qualified Qt includes above a function answering 1.
 */
#include <QImage>
#include <QAction>
  #  include <QtWidgets/QLabel>
#include <QPushButton>
int Includes() { return 1; }
