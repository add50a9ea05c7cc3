/*
 * Maps the employee fields onto the 35 export slots and converts a stored flag string to ticks and
 * ticks back to flags and field names.
 */
#include "output/FieldChoice.h"

#include "store/EmployeeColumns.h"

namespace output {

const std::array<ExportField, ExportFieldCount>& exportFields() {
    // Built once, on first use; each field's 1-based exportSlot picks its entry.
    static const std::array<ExportField, ExportFieldCount> fields = [] {
        std::array<ExportField, ExportFieldCount> result{};
        for (const store::EmployeeField& f : store::employeeFields())
            result[size_t(f.exportSlot - 1)] = {f.exportTitle, f.exportName};
        return result;
    }();
    return fields;
}

QList<bool> ticksFromFlags(const QString& flags) {
    const QString f = flags.trimmed();
    QList<bool> ticks(ExportFieldCount, false);
    // Example: " 101 " ticks positions 0 and 2 only.
    for (int k = 0; k < ExportFieldCount && k < f.size(); ++k)
        ticks[k] = f[k] == QLatin1Char('1');
    return ticks;
}

FieldChoiceTexts textsFromTicks(const QList<bool>& ticks) {
    FieldChoiceTexts t;
    for (int k = 0; k < ExportFieldCount; ++k) {
        // Example: ticks {true, false, true} give flags beginning "101" and the names of fields 0
        // and 2 joined by a comma.
        const bool on = k < ticks.size() && ticks[k];
        t.flags += on ? QLatin1Char('1') : QLatin1Char('0');
        if (!on)
            continue;
        if (!t.fields.isEmpty())
            t.fields += QLatin1Char(',');
        t.fields += QLatin1String(exportFields()[size_t(k)].name);
    }
    return t;
}

} // namespace output
