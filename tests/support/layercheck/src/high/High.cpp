/*
 * Computes its value from the low library, so high depends on low.
 */
#include "high/High.h"
#include "low/Low.h"

// Low() returns 1, so this returns 2.
int High() { return Low() + 1; }
