/*
 * Plans an import of employees from a sheet without writing anything. matchColumns maps each title
 * to an employee field, and mappedValues turns a row into trimmed, date-normalised texts keyed by
 * column. planImport then decides for each data row whether it is new, an update, skipped or
 * refused, which departments must be created, and which employee numbers to hand out. The plan is
 * judged against stored numbers, departments and the numbering counter read once at its start. The
 * remaining functions give the texts for an unusable sheet, the field captions and each row's
 * status.
 */
#include "importing/ImportPlan.h"

#include "employees/EmployeeFormBoxes.h"
#include "employees/EmployeeNumber.h"
#include "employees/EmployeeValidation.h"
#include "store/DeptStore.h"
#include "store/EmployeeBatch.h"
#include "store/EmployeeColumns.h"
#include "store/EmployeeStore.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace importing {

namespace {

const QString kIdColumn = QStringLiteral("employee_id");
const QString kFirstDept = QStringLiteral("employee_firstdept");
const QString kSecondDept = QStringLiteral("employee_seconddept");
// The entry form's second-level box shows this for "no second-level department".
const QString kNoDept = QStringLiteral("无");

// Normalises a title for matching: trims, removes any trailing full-width or ASCII colons, trims
// again and lowercases. For example, "工号：" and "工号" give the same key, as do "Employee_ID:" and
// "employee_id".
QString key(QString title) {
    title = title.trimmed();
    while (title.endsWith(QChar(0xFF1A)) || title.endsWith(QLatin1Char(':')))
        title.chop(1);
    return title.trimmed().toLower();
}

// Other names offices give these columns.
const QHash<QString, QString>& synonyms() {
    static const QHash<QString, QString> names{
        {QStringLiteral("工号"), QStringLiteral("employee_id")},
        {QStringLiteral("员工编号"), QStringLiteral("employee_id")},
        {QStringLiteral("部门"), QStringLiteral("employee_firstdept")},
        {QStringLiteral("身份证"), QStringLiteral("employee_idcard")},
        {QStringLiteral("身份证号码"), QStringLiteral("employee_idcard")},
        {QStringLiteral("学历"), QStringLiteral("employee_educate")},
        {QStringLiteral("手机号"), QStringLiteral("employee_moblie")},
        {QStringLiteral("邮箱"), QStringLiteral("employee_email")},
        {QStringLiteral("婚姻"), QStringLiteral("employee_marriage")},
        {QStringLiteral("备注"), QStringLiteral("employee_memo")},
    };
    return names;
}

// Linear search of the employee fields by column name; returns -1 when absent.
int fieldIndex(const QString& column) {
    const QList<store::EmployeeField>& fields = store::employeeFields();
    for (int i = 0; i < fields.size(); ++i)
        if (column == QLatin1String(fields[i].column))
            return i;
    return -1;
}

// index must be a valid field index; callers pass only mapped fields, which are at least 0.
bool isDateField(int index) {
    return store::employeeFields().at(index).date;
}

// The column names of the employee fields, as QStrings made once.
const QStringList& columnNames() {
    // mappedValues indexes this by field number, so it relies on having the same order and count
    // as employeeFields.
    static const QStringList names = store::employeeTextColumns();
    return names;
}

// The entry form's boxes its checks read, in the order of EmployeeEntryTexts.
const char* const kCheckedBoxes[] = {"Edit2",
                                     "CEmployee_FirstDept",
                                     "Edit3",
                                     "CEmployee_educate",
                                     "CEmployee_polity",
                                     "CEmployee_banktype",
                                     "CEmployee_bargain",
                                     "CEmployee_duty",
                                     "CEmployee_post",
                                     "CEmployee_type",
                                     "Edit4",
                                     "Edit5",
                                     "Edit6",
                                     "Edit7",
                                     "Edit8",
                                     "Edit13",
                                     "Edit14"};

// The entry form's checked texts of a record, box by box.
EmployeeEntryTexts entryTexts(const QHash<QString, QString>& values) {
    // The column behind each box the checks read, in the order of EmployeeEntryTexts.
    static const QStringList columns = [] {
        // Built once, each box name is turned into its column by columnOfFormBox.
        QStringList list;
        for (const char* box : kCheckedBoxes)
            list << columnOfFormBox(box);
        return list;
    }();
    // A column with no value gives an empty string, so a field the file does not supply is checked
    // as empty.
    const auto v = [&](int i) { return values.value(columns[i]); };
    return EmployeeEntryTexts{v(0), v(1),  v(2),  v(3),  v(4),  v(5),  v(6),  v(7), v(8),
                              v(9), v(10), v(11), v(12), v(13), v(14), v(15), v(16)};
}

// The columns the entry form's checks read.
const QSet<QString>& checkedColumns() {
    // The same columns entryTexts reads, as a set. planImport uses it to tell whether the file
    // maps every checked field, and which stored values to fill in for an update.
    static const QSet<QString> columns = [] {
        QSet<QString> set;
        for (const char* box : kCheckedBoxes)
            set.insert(columnOfFormBox(box));
        return set;
    }();
    return columns;
}

// The departments as the entry form's pickers offer them.
class Departments {
public:
    // Reads all departments once. Those with upId 0 are first-level. A second-level one is kept as
    // a (parent name, own name) pair only when its parent is first-level, so deeper or orphaned
    // entries are ignored. Pairs hold names rather than ids because the sheet carries names.
    explicit Departments(store::Database& db) {
        const auto all = store::DeptStore(db).all();
        QHash<int, QString> firstNames;
        for (const store::Dept& d : all)
            if (d.upId == 0) {
                m_first.insert(d.name);
                firstNames.insert(d.id, d.name);
            }
        for (const store::Dept& d : all)
            if (d.upId != 0 && firstNames.contains(d.upId))
                m_second.insert({firstNames.value(d.upId), d.name});
    }
    bool hasFirst(const QString& first) const { return m_first.contains(first); }
    bool hasSecond(const QString& first, const QString& second) const {
        return m_second.contains({first, second});
    }
    // Adding lets later rows of the same plan find a department that an earlier row queued, so
    // each one is queued for creation only once.
    void addFirst(const QString& first) { m_first.insert(first); }
    void addSecond(const QString& first, const QString& second) {
        m_second.insert({first, second});
    }

private:
    QSet<QString> m_first;
    QSet<std::pair<QString, QString>> m_second;
};

} // namespace

// Builds the name table first: for each field its grid title (if any), export title, detail label,
// column and export name, then the synonyms. The first field to claim a key keeps it. Each sheet
// title then maps to that field, or to -1 when the title is unknown or an earlier title already
// took the field. For example, "工号" followed by "员工编号", which name the same field, give that field
// and -1.
ColumnMapping matchColumns(const QStringList& titles) {
    const QList<store::EmployeeField>& fields = store::employeeFields();
    QHash<QString, int> names;
    const auto add = [&](const QString& name, int field) {
        // Empty names, such as a missing detail label, are skipped.
        if (!name.isEmpty() && !names.contains(key(name)))
            names.insert(key(name), field);
    };
    for (int i = 0; i < fields.size(); ++i) {
        const store::EmployeeField& f = fields[i];
        if (f.gridTitle)
            add(QString::fromUtf8(f.gridTitle), i);
        add(QString::fromUtf8(f.exportTitle), i);
        add(QString::fromUtf8(f.detailLabel), i);
        add(QString::fromLatin1(f.column), i);
        add(QString::fromLatin1(f.exportName), i);
    }
    for (auto it = synonyms().cbegin(); it != synonyms().cend(); ++it)
        add(it.key(), fieldIndex(it.value()));
    ColumnMapping mapping;
    QSet<int> used;
    for (const QString& title : titles) {
        const int field = names.value(key(title), -1);
        if (field >= 0 && !used.contains(field)) {
            used.insert(field);
            mapping << field;
        } else {
            mapping << -1;
        }
    }
    return mapping;
}

// Row 0 holds the titles, so fewer than two rows leaves nothing to import. An empty result means
// the sheet is usable.
QString sheetProblem(const Sheet& sheet) {
    if (sheet.rows.isEmpty())
        return QStringLiteral("工作表“%1”是空的，没有可导入的职工。").arg(sheet.name);
    if (sheet.rows.size() == 1)
        return QStringLiteral("工作表“%1”只有标题行，没有可导入的职工。").arg(sheet.name);
    return {};
}

// One caption per field, in field order: the grid title, else the export title.
QStringList fieldCaptions() {
    QStringList captions;
    for (const store::EmployeeField& f : store::employeeFields())
        captions << QString::fromUtf8(f.gridTitle ? f.gridTitle : f.exportTitle);
    return captions;
}

QString statusText(const RowPlan& row) {
    switch (row.status) {
    case RowStatus::New:
        return QStringLiteral("新增");
    case RowStatus::Update:
        return QStringLiteral("更新");
    case RowStatus::Skip:
        // A skip with a reason shows the reason in parentheses after the word.
        return row.message.isEmpty() ? QStringLiteral("跳过")
                                     : QStringLiteral("跳过（%1）").arg(row.message);
    case RowStatus::Refused:
        // A refused row shows its message alone.
        return row.message;
    }
    return {};
}

// Returns an empty string for blank input, the yyyy-mm-dd text for a real date, and nullopt for
// anything else. Accepted forms are yyyy-mm-dd; year, month and day separated by -, /, . or 年 and
// 月 with an optional 日, followed by an optional time after a space or T; and eight digits
// yyyymmdd. A month 13, or day 30 in month 2, gives nullopt.
std::optional<QString> normaliseDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    // Already yyyy-mm-dd (as every date the workbook reader turns into text is).
    if (t.size() == 10 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-')) {
        bool digits = true;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
            digits = digits && t[i].unicode() >= '0' && t[i].unicode() <= '9';
        if (digits) {
            const auto number = [&](int from, int n) {
                int v = 0;
                for (int i = from; i < from + n; ++i)
                    v = v * 10 + (t[i].unicode() - '0');
                return v;
            };
            if (!QDate(number(0, 4), number(5, 2), number(8, 2)).isValid())
                return std::nullopt;
            return t;
        }
    }
    // Static, so each pattern is compiled once and shared by every call.
    static const QRegularExpression separated(QStringLiteral(
        "^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?(?:[ T].*)?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    // The compact form is tried only when the separated one fails; eight bare digits never match
    // the separated pattern, which needs separators.
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // The captures are digits, so toInt succeeds; a month or day out of range makes the QDate
    // invalid, and single-digit parts come back padded.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QHash<QString, QString> mappedValues(const QStringList& row, const ColumnMapping& mapping) {
    QHash<QString, QString> values;
    values.reserve(mapping.size());
    // Stops at the shorter of the mapping and the row, so the fields of missing trailing cells are
    // absent from the hash rather than empty.
    for (int c = 0; c < mapping.size() && c < row.size(); ++c) {
        const int field = mapping[c];
        if (field < 0)
            continue;
        const QString& cell = row[c];
        // Most cells have no blanks to trim: no copy for them.
        QString value = !cell.isEmpty() && (cell.front().isSpace() || cell.back().isSpace())
                            ? cell.trimmed()
                            : cell;
        // A date that normalises replaces the text. One that does not is kept as written, and
        // planImport refuses the row at its date check.
        if (isDateField(field))
            if (const auto date = normaliseDate(value))
                value = *date;
        // With a mapping from matchColumns each field has one column, so no value is overwritten
        // here.
        values.insert(columnNames()[field], value);
    }
    return values;
}

ImportPlan planImport(store::Database& db, const Sheet& sheet, const ColumnMapping& mapping,
                      const ImportOptions& options) {
    const QList<store::EmployeeField>& fields = store::employeeFields();
    store::EmployeeStore employees(db);
    // Read once. Later rows are judged against this snapshot plus what earlier rows of the plan
    // add.
    const store::Numbering numbering = employees.numbering();
    const QSet<QString> existing = store::employeeNumbers(db);
    Departments depts(db);

    // The fields the file supplies at all. When every column the entry checks read is among them,
    // updates need no stored values.
    QSet<int> mappedFields(mapping.cbegin(), mapping.cend());
    mappedFields.remove(-1);
    bool allChecksMapped = true;
    for (const QString& c : checkedColumns())
        allChecksMapped = allChecksMapped && mappedFields.contains(fieldIndex(c));

    ImportPlan plan;
    plan.lastNumber = numbering.last;
    QHash<QString, int> numbersInFile; // number -> row (1-based, titles are row 1)
    // Rows without a number get theirs once every given number is known.
    QList<qsizetype> needNumbers;

    // Starts at 1 to skip the title row. r + 1 is the row number a user sees, so index 1 is
    // reported as row 2.
    for (qsizetype r = 1; r < sheet.rows.size(); ++r) {
        const QStringList& row = sheet.rows[r];
        RowPlan p;
        // A row whose cells hold only blanks, or that has no cells at all, is skipped as an empty
        // row.
        const bool empty = std::all_of(row.cbegin(), row.cend(), [](const QString& s) {
            return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.isSpace(); });
        });
        if (empty) {
            p.status = RowStatus::Skip;
            p.message = QStringLiteral("空行");
            plan.rows << p;
            continue;
        }
        QHash<QString, QString> values = mappedValues(row, mapping);
        const QString number = values.value(kIdColumn);
        p.number = number;
        bool update = false;
        if (!number.isEmpty()) {
            // The later row gets only the message, naming the earlier row. For example, the same
            // number in rows 2 and 5 marks row 5. The first row keeps the number even if it fails
            // a later check.
            if (numbersInFile.contains(number)) {
                p.message = QStringLiteral("职工编号“%1”与第%2行重复")
                                .arg(number)
                                .arg(numbersInFile.value(number));
                plan.rows << p;
                continue;
            }
            numbersInFile.insert(number, int(r + 1));
            if (existing.contains(number)) {
                // An existing number is either skipped or turns the row into an update; it never
                // gets a new number.
                if (!options.updateExisting) {
                    p.status = RowStatus::Skip;
                    p.message = QStringLiteral("职工编号已存在");
                    plan.rows << p;
                    continue;
                }
                update = true;
                // The fields the file leaves out keep their stored values.
                if (!allChecksMapped)
                    if (const auto stored = employees.load(number))
                        for (const QString& c : checkedColumns())
                            if (!values.contains(c))
                                values.insert(c, stored->value(c));
            }
        }
        // The entry form's checks, in its order and words.
        if (const auto problem = checkEmployeeEntry(entryTexts(values))) {
            p.message = problem->message;
            plan.rows << p;
            continue;
        }
        // Dates must be dates.
        QString dateProblem;
        // Tests the raw cell rather than the normalised value and names the field by its export
        // title. The first bad date in column order wins, and a blank date passes.
        for (int c = 0; c < mapping.size() && dateProblem.isEmpty(); ++c) {
            const int field = mapping[c];
            if (field >= 0 && isDateField(field) && c < row.size() &&
                !normaliseDate(row[c]).has_value())
                dateProblem =
                    QStringLiteral("%1“%2”不是有效的日期")
                        .arg(QString::fromUtf8(fields[field].exportTitle), row[c].trimmed());
        }
        if (!dateProblem.isEmpty()) {
            p.message = dateProblem;
            plan.rows << p;
            continue;
        }
        // The departments must exist (or be created).
        const QString first = values.value(kFirstDept);
        const QString second = values.value(kSecondDept);
        QString deptProblem;
        // With createDepts, a missing first-level name, even an empty one, is queued as a
        // DeptToCreate with an empty second name. Otherwise the row gets the department message.
        if (!depts.hasFirst(first)) {
            if (options.createDepts) {
                depts.addFirst(first);
                plan.newDepts << DeptToCreate{first, {}};
            } else {
                deptProblem = QStringLiteral("一级部门“%1”不存在").arg(first);
            }
        }
        // Tested only once the first level has passed; an empty second-level name or kNoDept means
        // none. A first-level department queued by this plan accepts new second-level names under
        // createDepts.
        if (deptProblem.isEmpty() && !second.isEmpty() && second != kNoDept &&
            !depts.hasSecond(first, second)) {
            if (options.createDepts) {
                depts.addSecond(first, second);
                plan.newDepts << DeptToCreate{first, second};
            } else {
                deptProblem = QStringLiteral("二级部门“%1”不在一级部门“%2”之下").arg(second, first);
            }
        }
        if (!deptProblem.isEmpty()) {
            p.message = deptProblem;
            plan.rows << p;
            continue;
        }
        p.status = update ? RowStatus::Update : RowStatus::New;
        // Records the index in plan.rows that this row is about to take, for the numbering pass
        // after the loop.
        if (!update && number.isEmpty())
            needNumbers << plan.rows.size();
        // A number given in the file moves the counter past it, so that the
        // numbers given out later do not collide with it.
        bool digits = !number.isEmpty() && number.size() <= 18;
        // Only plain ASCII digits, at most 18 of them, count, so toLongLong cannot overflow.
        // "000123" moves a lower counter to 123, while "A12" or full-width digits leave it alone.
        // Updates never move it.
        for (QChar ch : number)
            digits = digits && ch.isDigit() && ch.unicode() < 0x80;
        if (!update && digits && number.toLongLong() > plan.lastNumber) {
            plan.lastNumber = number.toLongLong();
            plan.numberingChanged = true;
        }
        plan.rows << p;
    }

    // New numbers by the numbering rule, past every number in use.
    for (qsizetype i : needNumbers) {
        // Each row without a number gets the first proposal past plan.lastNumber that no stored
        // number or number in the file uses; proposals skipped as taken still advance last.
        RowPlan& p = plan.rows[i];
        QString next;
        qint64 last = plan.lastNumber;
        for (;;) {
            const NumberProposal proposal = proposeNextNumber(last, numbering.width);
            // A proposal too long for the numbering width ends the search; the row is refused and
            // plan.lastNumber stays as it was.
            if (proposal.widthTooShort)
                break;
            ++last;
            if (!existing.contains(proposal.number) && !numbersInFile.contains(proposal.number)) {
                next = proposal.number;
                break;
            }
        }
        if (next.isEmpty()) {
            p.status = RowStatus::Refused;
            p.message = QStringLiteral("您设置的员工编号位数过短，请重新设置！");
            continue;
        }
        p.number = next;
        // Later rows without a number start after the one just handed out, so no two rows get the
        // same number.
        plan.lastNumber = last;
        plan.numberingChanged = true;
    }

    // Counted from the final statuses, after numbering may have turned new rows into refused ones.
    for (const RowPlan& p : plan.rows) {
        switch (p.status) {
        case RowStatus::New:
            ++plan.added;
            break;
        case RowStatus::Update:
            ++plan.updated;
            break;
        case RowStatus::Skip:
            ++plan.skipped;
            break;
        case RowStatus::Refused:
            ++plan.refused;
            break;
        }
    }
    return plan;
}

} // namespace importing
