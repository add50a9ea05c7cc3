/*
 * Pads counter digits with zeros: after 41 at width 4 the proposal is "0042", while after 9999 at
 * width 4 the width is too short.
 */
#include "employees/EmployeeNumber.h"

QString FormatEmployeeNumber(qint64 value, int width) {
    const QString digits = QString::number(value);
    return digits.size() >= width ? digits : digits.rightJustified(width, QLatin1Char('0'));
}

NumberProposal proposeNextNumber(qint64 last, int width) {
    const qint64 next = last + 1;
    if (width < QString::number(next).size())
        return {QString(), true};
    return {FormatEmployeeNumber(next, width), false};
}
