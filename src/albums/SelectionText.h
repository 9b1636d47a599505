#pragma once
// The selection text, which passes chosen photo files between windows: each full path in
// double quotes (a quote inside doubled), the items joined by commas, in selection order.
// One writer and one parser for the whole suite.
#include <QString>
#include <QStringList>

QString JoinSelectionText(const QStringList& paths);
// Reads what JoinSelectionText writes, and hand-made texts by the same rules: only a comma
// outside quotes ends an item; inside quotes every character counts (blanks, commas, a
// doubled quote for one quote); outside quotes blanks around an item are dropped; text after a
// closing quote up to the comma belongs to the item; empty items are skipped.
QStringList SplitSelectionText(const QString& text);
