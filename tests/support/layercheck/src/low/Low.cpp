#include "low/Low.h"
// An arrow pointing up, a widget header in a window-free library, a folder that is no library:
#include "high/High.h"
#include <QWidget>
#  include "tool/Tool.h"
#include <sys/stat.h>

int Low() { return 1; }
