#include "employees/EmployeeDetail.h"

#include "common/TextRules.h"
#include "store/EmployeeColumns.h"

#include <algorithm>

QString detailDateText(const QString& stored) {
    const QDate date = TextRules::parseDateText(stored);
    return date.isValid() ? date.toString(QStringLiteral("yyyy年MM月dd日")) : stored;
}

QVector<DetailLine> detailLines(const store::EmployeeRecord& r) {
    // The lines in their order on the view: Edit1 … Edit32, then the memo.
    QList<const store::EmployeeField*> lines;
    for (const store::EmployeeField& f : store::employeeFields())
        if (f.detailSlot > 0)
            lines << &f;
    std::sort(lines.begin(), lines.end(),
              [](auto* a, auto* b) { return a->detailSlot < b->detailSlot; });
    QVector<DetailLine> result;
    for (const store::EmployeeField* l : lines) {
        const QString value = r.value(QString::fromLatin1(l->column));
        QString text;
        // Number and name show nothing at all when absent; the others keep their label.
        if (!value.isEmpty() || result.size() >= 2)
            text = QString::fromUtf8(l->detailLabel) + (l->date ? detailDateText(value) : value);
        const QString box = l == lines.last() ? QStringLiteral("Memo1")
                                              : QStringLiteral("Edit%1").arg(l->detailSlot);
        result << DetailLine{box, text};
    }
    return result;
}
