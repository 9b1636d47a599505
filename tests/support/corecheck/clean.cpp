/*
 * Includes Qt headers by plain name and by module path above a function answering 1.
 */
#include <QAction>
#include <QImage>
#include <QtGui/QPainter>
int Clean() { return 1; }
