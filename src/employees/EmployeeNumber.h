#pragma once

#include <QString>

// Employee numbers: the digits of a counter, left-padded with "0" to the width
// set in the settings row.

// The digits of value with as many "0" in front as width exceeds their count;
// a number that fills or exceeds the width is neither padded nor cut.
QString FormatEmployeeNumber(qint64 value, int width);

struct NumberProposal {
    QString number; // empty when the width is too short
    bool widthTooShort = false;
};

// The number after last, formatted to width.
NumberProposal proposeNextNumber(qint64 last, int width);
