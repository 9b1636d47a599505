/*
 * Declares one function without parameters, after two Qt includes.
 */
#pragma once
#include <QImage>
#include <QtCore/QString>
int Low();
