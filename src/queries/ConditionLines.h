#pragma once

#include "store/RecordQuery.h"

#include <QString>
#include <QStringList>
#include <optional>

// The lines and clauses of the combination query, without widgets. A condition
// is kept as a value (field, operator, value) for the store; its clause text is
// only shown.
namespace queries {

// Text cut so that its GBK form holds at most bytes bytes, never inside a
// character.
QString cutToBytes(const QString& text, int bytes);
// Text cut after its bytes-th GBK byte and filled with blanks to exactly bytes
// bytes (a character that would straddle the cut gives way to a blank).
QString fitToBytes(const QString& text, int bytes);

enum class ConditionOperator { Equals, Contains };

// "等于" and "包含"; any other word is no operator.
std::optional<ConditionOperator> operatorOf(const QString& word);

// A value is accepted when, trimmed, it is not empty and at most 24 GBK bytes.
bool acceptableValue(const QString& value);

struct ConditionEntry {
    QString caption; // as shown in the field box
    QString field;   // employee column
    QString operatorWord;
    ConditionOperator op = ConditionOperator::Equals;
    QString value; // as entered; the condition uses it trimmed

    // The line of the list: caption and operator each fitted to 20 bytes, then
    // the value as entered.
    QString line() const;
    // The clause as text: employee_sex = '女', employee_name like'%王%'.
    QString clause() const;
    // The same test as a value the store binds. "等于" compares exactly; "包含"
    // follows the engine's LIKE rules with the value taken literally.
    store::Condition condition() const;
};

// " WHERE " and the clauses joined by " AND "; empty for none.
QString whereText(const QStringList& clauses);

} // namespace queries
