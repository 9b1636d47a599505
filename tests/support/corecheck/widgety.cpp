/*
 * Includes a widget header above a function that answers 1.
 */
#include <QWidget>
int Widgety() { return 1; }
