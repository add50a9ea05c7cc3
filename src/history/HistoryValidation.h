#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The checks the history windows run before saving, as tables: each kind's
// checks in the order they run, the first failing one naming its box and its
// message. Text is trimmed of characters with codes 32 or less, and lengths are
// GBK bytes of the trimmed text.
namespace history {

struct Check {
    enum Rule {
        Filled, // trimmed text not empty and at most maxBytes
        AtMost, // trimmed text at most maxBytes (may be empty)
        Hour,   // a whole number from 0 to 24
        OneOf,  // exactly one of allowed, untrimmed
        Date,   // a date written yyyy-mm-dd
    };
    QString box;    // objectName of the input checked
    QString column; // the column the input is written to
    Rule rule = Filled;
    int maxBytes = 0;
    QString message;
    bool focus = true; // a refusal puts the focus in the box
    QStringList allowed;
};

struct Problem {
    QString box;
    QString message;
    bool focus = true;
};

// GBK bytes of text trimmed of characters with codes 32 or less.
int byteLength(const QString& text);
bool passes(const Check& check, const QString& text);
// The first check failing on the texts of the boxes (textOf gives a box's text, untrimmed).
std::optional<Problem> firstProblem(const QList<Check>& checks,
                                    const std::function<QString(const QString& box)>& textOf);

// Whether a value that is written only when acceptable gets written: its trimmed
// text not empty and at most maxBytes.
bool storable(const QString& text, int maxBytes);

// The save checks of each kind.
QList<Check> familyChecks();
QList<Check> leaveChecks();
QList<Check> awardChecks();
QList<Check> cultivateChecks();
QList<Check> workStoyChecks();
// The checks of a cell of the previous-employers grid: the save's checks and
// both dates written yyyy-mm-dd, by column.
QList<Check> workStoyCellChecks();

} // namespace history
