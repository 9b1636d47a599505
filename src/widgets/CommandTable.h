#pragma once
// A program's commands as one table. Each row is one command: the object name of its action,
// its caption and hint (text ids of the program's string table), its keys, its icon, the rule
// that enables it and its handler. The table makes the actions, finds them by row or name,
// enables them by what the program says its rules mean, and tells which rule a command has,
// so that the rules are written in the table alone.
#include "common/ResourceText.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <span>

namespace Commands {

// One key of a command: a standard key of the desktop (its first binding) or a key combination.
struct TKey {
    constexpr TKey() = default;
    constexpr TKey(QKeySequence::StandardKey standard)
        : Standard(standard)
    {
    }
    constexpr TKey(QKeyCombination combination)
        : Combination(combination)
        , HasCombination(true)
    {
    }
    constexpr TKey(Qt::Key key)
        : Combination(key)
        , HasCombination(true)
    {
    }
    QKeySequence Sequence() const
    {
        if (HasCombination)
            return QKeySequence(Combination);
        return Standard == QKeySequence::UnknownKey ? QKeySequence() : QKeySequence(Standard);
    }

    QKeySequence::StandardKey Standard = QKeySequence::UnknownKey;
    QKeyCombination Combination{};
    bool HasCombination = false;
};

// Up to three keys; the first is the one a menu shows.
using TKeys = std::array<TKey, 3>;

inline QList<QKeySequence> KeySequences(const TKeys& keys)
{
    QList<QKeySequence> sequences;
    for (const TKey& key : keys)
        if (const QKeySequence sequence = key.Sequence(); !sequence.isEmpty())
            sequences << sequence;
    return sequences;
}

// A row. Field: where the owner keeps the action (none: only the table has it). Handler: none
// when the action runs on its own (one another object made, see TCommandTable::Create).
template <class Owner, class Rule>
struct TCommand {
    QAction* Owner::*Field;
    const char* Id;      // the action's object name
    const char* Caption; // text id
    const char* Hint;    // text id; none: the caption serves as tool tip
    TKeys Keys;
    const char* Icon; // an icon name the program resolves
    Rule Enabling;
    void (Owner::*Handler)();
    bool Checkable = false;
};

template <class Owner, class Rule>
class TCommandTable {
public:
    using TRow = TCommand<Owner, Rule>;

    explicit TCommandTable(std::span<const TRow> rows)
        : FRows(rows)
    {
    }

    // Makes every row's action as a child of Owner and keeps it in the row's field. Icon gives
    // a row's icon (a null icon: none). Make, when set, may hand over an action made elsewhere
    // for a row (it keeps its own caption); otherwise a new one is made. Run, when set, runs a
    // handler in place of calling it directly (a program refusing commands at times).
    void Create(Owner* owner, const std::function<QIcon(const TRow&)>& icon,
                const std::function<QAction*(const TRow&)>& make = {},
                std::function<void(const TRow&)> run = {})
    {
        FActions.clear();
        for (const TRow& row : FRows) {
            QAction* action = make ? make(row) : nullptr;
            const QString caption = Res::Text(row.Caption);
            const QString hint = row.Hint ? Res::Text(row.Hint) : QString();
            if (!action) {
                action = new QAction(caption, owner);
                action->setToolTip(!hint.isEmpty() ? hint : QString(caption).remove('&'));
                action->setStatusTip(hint);
            }
            action->setObjectName(QString::fromLatin1(row.Id));
            action->setCheckable(row.Checkable);
            if (const QList<QKeySequence> keys = KeySequences(row.Keys); !keys.isEmpty())
                action->setShortcuts(keys);
            if (icon)
                if (const QIcon shown = icon(row); !shown.isNull())
                    action->setIcon(shown);
            if (row.Field)
                owner->*row.Field = action;
            if (row.Handler)
                QObject::connect(action, &QAction::triggered, owner, [owner, &row, run] {
                    if (run)
                        run(row);
                    else
                        (owner->*row.Handler)();
                });
            FActions << action;
        }
    }

    std::span<const TRow> Rows() const { return FRows; }
    QList<QAction*> Actions() const { return FActions; }
    QAction* Action(const TRow& row) const { return FActions.value(int(&row - FRows.data())); }
    // The command of this object name; null when there is none.
    QAction* Action(const QString& id) const
    {
        const TRow* row = Row(id);
        return row ? Action(*row) : nullptr;
    }
    const TRow* Row(const QString& id) const
    {
        for (const TRow& row : FRows)
            if (id == QLatin1String(row.Id))
                return &row;
        return nullptr;
    }

    // Enables each command whose rule Holds gives an answer for (true or false); a rule it
    // answers nothing for leaves its commands as they are (their enabling lies elsewhere).
    // Allowed may further refuse a row. Only changes are written, so no action signals idly.
    void Update(const std::function<std::optional<bool>(Rule)>& holds,
                const std::function<bool(const TRow&)>& allowed = {}) const
    {
        for (const TRow& row : FRows) {
            const std::optional<bool> on = holds(row.Enabling);
            if (!on)
                continue;
            const bool enabled = *on && (!allowed || allowed(row));
            QAction* action = Action(row);
            if (action && action->isEnabled() != enabled)
                action->setEnabled(enabled);
        }
    }

private:
    std::span<const TRow> FRows;
    QList<QAction*> FActions;
};

} // namespace Commands
