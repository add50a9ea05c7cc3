#pragma once

#include <QList>
#include <QString>
#include <array>

// The export field choice a user keeps in his user row: which of the 35
// employee fields he wants exported.
namespace output {

struct ExportField {
    const char* caption; // UTF-8
    const char* name;    // column of table employee
};

constexpr int ExportFieldCount = 35;

// The 35 fields in their fixed order.
const std::array<ExportField, ExportFieldCount>& exportFields();

// The ticks a flag string stands for: position k is ticked when the k-th
// character of the trimmed string is "1"; missing characters leave it unticked.
QList<bool> ticksFromFlags(const QString& flags);

struct FieldChoiceTexts {
    QString flags;  // one "1" or "0" per field
    QString fields; // names of the ticked fields joined by ","
};
// ticks holds one entry per field.
FieldChoiceTexts textsFromTicks(const QList<bool>& ticks);

} // namespace output
