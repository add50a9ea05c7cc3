/*
 * Reads and writes employee rows and the employee-number counter held in the settings table. Every
 * write runs inside m_db.transaction and pairs the data change with change-log entries built from
 * before and after value maps. insertNumbered re-reads the counter under a row lock, picks the
 * final number, inserts through insertRow, which also advances the counter, and logs. update
 * shares versioned::check and versioned::update with the field write to refuse stale writes.
 */
#include "store/EmployeeStore.h"

#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/Dialect.h"
#include "store/EmployeeColumns.h"
#include "store/RecordConflict.h"
#include "store/Tables.h"

#include <QSqlRecord>

namespace store {

namespace {

// Binds an empty photo as NULL, so that "no photo" reads back the same way
// whether the row was inserted without one or cleared later.
QVariant photoValue(const QByteArray& bytes) {
    return bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes);
}

// The values of a record as the log compares them.
changelog::Values logValues(const EmployeeRecord& record) {
    changelog::Values values;
    // Keys are lower-cased, the same form the code uses to look up values in maps from
    // changelog::readRow; the photo type is added but the bytes are not.
    for (const QString& c : employeeTextColumns())
        values.insert(c.toLower(), record.value(c));
    values.insert(QStringLiteral("employee_phototype"), record.photoType);
    return values;
}

// The photo's bytes are not logged, only that new ones were stored.
changelog::Entry photoEntry(const QString& action, qint64 rowKey, const EmployeeRecord& record) {
    return {action,
            tables::employee().name,
            QString::number(rowKey),
            record.value(QStringLiteral("employee_id")),
            QStringLiteral("employee_photo"),
            {},
            QStringLiteral("（新照片，%1 字节）").arg(record.photo.size()),
            {}};
}

// Computed once, at static initialization, from the settings table's description; it addresses the
// settings row in the locked counter read.
const QString firstSettingsRow = tables::systemSet().firstRow();

} // namespace

std::optional<EmployeeRecord> EmployeeStore::load(const QString& employeeId) const {
    const QStringList columns = employeeTextColumns();
    const Table& employee = tables::employee();
    // ORDER BY the row key with LIMIT 1 picks the earliest row when several share a number. The
    // result columns are the text columns in table order, then photo, photo type, row key and
    // change counter, read back below by position: with 35 text columns, indexes 35 to 38.
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT %1, employee_photo, employee_phototype, %2, %3 "
                                 "FROM employee WHERE employee_id = ? "
                                 "ORDER BY %2 LIMIT 1")
                      .arg(columns.join(QStringLiteral(", ")), employee.key, employee.version),
                  {employeeId});
    if (!nextRow(q))
        return std::nullopt;
    EmployeeRecord r;
    for (int i = 0; i < columns.size(); ++i)
        r.set(columns[i], q.value(i).toString());
    const int more = int(columns.size());
    r.photo = q.value(more).toByteArray();
    r.photoType = q.value(more + 1).toString();
    r.rowKey = q.value(more + 2).toLongLong();
    r.version = q.value(more + 3).toLongLong();
    return r;
}

bool EmployeeStore::exists(const QString& employeeId) const {
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM employee WHERE employee_id = ?"),
                       {employeeId})
               .toInt() > 0;
}

qint64 EmployeeStore::insertRow(const EmployeeRecord& record, bool storePhoto, qint64 lastNumber) {
    const QStringList columns = employeeTextColumns();
    QVariantList values;
    // Values follow the column list exactly, then photo type and photo in the order the INSERT
    // names them; one ? is generated per value, 37 in all.
    for (const QString& c : columns)
        values << record.value(c);
    values << record.photoType << photoValue(storePhoto ? record.photo : QByteArray());
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert =
        QStringLiteral("INSERT INTO employee (%1, employee_phototype, "
                       "employee_photo) VALUES (%2)")
            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    qint64 rowKey = -1;
    m_db.transaction([&] {
        rowKey = m_db.insert(insert, values, tables::employee().key);
        // Runs in the same transaction as the insert, so if setLastNumber throws because no
        // settings row was changed, the new row goes too.
        setLastNumber(lastNumber);
    });
    return rowKey;
}

void EmployeeStore::insertNumberedWithoutLog(const EmployeeRecord& record, bool storePhoto,
                                             qint64 lastNumber) {
    // Skips the counter re-read, the duplicate-number check and logging; the caller's number and
    // lastNumber are stored as given.
    insertRow(record, storePhoto, lastNumber);
}

EmployeeStore::Inserted EmployeeStore::insertNumbered(const EmployeeRecord& record, bool storePhoto,
                                                      qint64 lastNumber) {
    const QString idColumn = QStringLiteral("employee_id");
    Inserted result;
    m_db.transaction([&] {
        EmployeeRecord stored = record;
        qint64 last = lastNumber;
        // The settings row is locked until the transaction ends: another clerk's
        // insert reads the counter after this one has advanced it.
        QSqlQuery q =
            m_db.exec(QStringLiteral("SELECT Employee_number, EndEmployee_id FROM systemSet %1")
                          .arg(QStringLiteral("WHERE %1 = %2")
                                   .arg(tables::systemSet().key, firstSettingsRow)) +
                      dialect::forUpdate(m_db.engine()));
        // When the settings row is missing or either field is NULL, the record keeps its proposed
        // number unchanged.
        if (nextRow(q) && !q.value(0).isNull() && !q.value(1).isNull()) {
            const qint64 counter = q.value(1).toLongLong();
            // Example: the clerk was offered 41, but another insert has since moved the counter to
            // 41. last becomes 42 and, with a width of 5, the number is stored as 00042.
            if (counter >= lastNumber) {
                // Someone stored an employee since the number was proposed.
                last = counter + 1;
                stored.set(idColumn, QString::number(last).rightJustified(q.value(0).toInt(),
                                                                          QLatin1Char('0')));
            }
        }
        result.number = stored.value(idColumn);
        // A taken number ends the transaction early with stored false and nothing inserted or
        // logged.
        if (exists(result.number))
            return;
        const qint64 rowKey = insertRow(stored, storePhoto, last);
        result.stored = true;
        QList<changelog::Entry> entries =
            changelog::diff(tables::employee(), changelog::Added, QString::number(rowKey),
                            result.number, {}, logValues(stored));
        if (storePhoto && !stored.photo.isEmpty())
            entries << photoEntry(changelog::Added, rowKey, stored);
        changelog::append(m_db, entries);
    });
    return result;
}

bool EmployeeStore::update(const EmployeeRecord& record, PhotoWrite photo) {
    const QString number = record.value(QStringLiteral("employee_id"));
    const changelog::Values after = logValues(record);
    const Table& employee = tables::employee();
    // A record read from the table carries its row key, which selects the checked path by key;
    // otherwise the row is found by number and no counter is compared.
    const bool checked = record.rowKey >= 0;
    bool found = false;
    m_db.transaction([&] {
        qint64 rowKey = record.rowKey;
        const changelog::Values before =
            checked ? changelog::readRow(m_db, employee, employee.key, rowKey)
                    : changelog::readRow(m_db, employee, QStringLiteral("employee_id"), number,
                                         &rowKey);
        // In the checked path a missing row is left to versioned::check; in the unchecked path it
        // returns with found false.
        if (checked)
            versioned::check(m_db, employee, before, rowKey, number, record.version);
        else if (before.isEmpty())
            return;
        found = true;
        // Only the columns whose stored value changes are written: every column
        // assigned would rewrite its index entries too, some twenty of them.
        QStringList assignments;
        QVariantList values;
        // mid(1) drops employee_id, the first column, so the number is never rewritten here.
        for (const QString& c : employeeTextColumns().mid(1))
            if (changelog::storesDifferently(before, c, record.value(c))) {
                assignments << c + QStringLiteral(" = ?");
                values << record.value(c);
            }
        if (changelog::storesDifferently(before, QStringLiteral("employee_phototype"),
                                         record.photoType)) {
            assignments << QStringLiteral("employee_phototype = ?");
            values << record.photoType;
        }
        // Keep adds nothing; Clear binds NULL through photoValue; Store binds the bytes, or NULL
        // when the record has none.
        if (photo != PhotoWrite::Keep) {
            assignments << QStringLiteral("employee_photo = ?");
            values << photoValue(photo == PhotoWrite::Store ? record.photo : QByteArray());
        }
        // When nothing changed, no UPDATE runs and the change counter stays as it was, though the
        // log append below still runs.
        if (!assignments.isEmpty())
            versioned::update(m_db, employee, assignments, values, rowKey, number,
                              checked ? record.version : versioned::Unchecked);
        QList<changelog::Entry> entries = changelog::diff(
            tables::employee(), changelog::Changed, QString::number(rowKey), number, before, after);
        // A photo entry is logged on every Store, even when the bytes equal the stored ones, since
        // they are never compared.
        if (photo == PhotoWrite::Store)
            entries << photoEntry(changelog::Changed, rowKey, record);
        changelog::append(m_db, entries);
    });
    return found;
}

// Updates by number, so every row holding it moves and is counted. It bumps employee_version
// itself instead of going through versioned::update, with no counter check. The log row refers to
// the row key that readRow found.
int EmployeeStore::setDepartments(const QString& employeeId, const QString& firstDept,
                                  const QString& secondDept) {
    int moved = 0;
    m_db.transaction([&] {
        qint64 rowKey = -1;
        const changelog::Values before = changelog::readRow(
            m_db, tables::employee(), QStringLiteral("employee_id"), employeeId, &rowKey);
        QSqlQuery q = m_db.exec(QStringLiteral("UPDATE employee SET employee_firstdept = ?, "
                                               "employee_seconddept = ?, employee_version = "
                                               "employee_version + 1 WHERE employee_id = ?"),
                                {firstDept, secondDept, employeeId});
        moved = q.numRowsAffected();
        if (moved == 0)
            return;
        changelog::Values after = before;
        after.insert(QStringLiteral("employee_firstdept"), firstDept);
        after.insert(QStringLiteral("employee_seconddept"), secondDept);
        changelog::append(m_db,
                          changelog::diff(tables::employee(), changelog::Moved,
                                          QString::number(rowKey), employeeId, before, after));
    });
    return moved;
}

Numbering EmployeeStore::numbering() const {
    // Takes the first row by key, while setLastNumber and insertNumbered address the row that
    // firstRow() names.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT Employee_number, EndEmployee_id FROM systemSet "
                                           "ORDER BY %1 LIMIT 1")
                                .arg(tables::systemSet().key));
    if (!nextRow(q))
        throw DbError(QStringLiteral("系统设置表中没有记录"));
    if (q.value(0).isNull() || q.value(1).isNull())
        throw DbError(QStringLiteral("系统设置表中没有员工编号位数或最后员工编号"));
    bool widthOk = false;
    bool lastOk = false;
    // toInt and toLongLong report through the flags whether the stored values are numbers, so
    // non-numeric text is refused rather than read as 0.
    Numbering n{q.value(0).toInt(&widthOk), q.value(1).toLongLong(&lastOk)};
    if (!widthOk || !lastOk)
        throw DbError(QStringLiteral("系统设置表中的员工编号位数或最后员工编号不是数字"));
    return n;
}

void EmployeeStore::setLastNumber(qint64 last) {
    const Table& settings = tables::systemSet();
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE systemSet SET EndEmployee_id = ? WHERE %1 = %2")
                                .arg(settings.key, settings.firstRow()),
                            {last});
    if (q.numRowsAffected() != 1)
        throw DbError(QStringLiteral("系统设置表中没有记录"));
}

} // namespace store
