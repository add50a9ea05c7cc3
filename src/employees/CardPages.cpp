/*
 * Keeps the list of employee numbers a card window shows and builds each page's card when it is
 * asked for. takeSnapshot reads the employee_id column of the query's rows in order. writeSnapshot
 * and readSnapshot store that list as a format line, a count line and one number per line, and a
 * file whose count disagrees with its lines is rejected. Pages keeps a reference to the database
 * and loads the record again on each content call, falling back to a card showing only the number.
 */
#include "employees/CardPages.h"

#include "employees/EmployeePhoto.h"
#include "store/Database.h"
#include "store/RecordRowStream.h"
#include "store/Tables.h"

#include <QFile>
#include <QSaveFile>

namespace card {

namespace {
// The first line of a snapshot file must equal this exactly.
const QByteArray kMagic = "QINGHE-CARD-SNAPSHOT 1";
}

Snapshot takeSnapshot(store::Database& db, const store::RecordQuery& query) {
    Snapshot s;
    store::RecordRowStream rows(db, store::tables::employee(), query,
                                {QStringLiteral("employee_id")});
    while (rows.next())
        s.employeeIds.append(rows.text(0));
    return s;
}

void writeSnapshot(const QString& path, const Snapshot& snapshot) {
    QByteArray bytes;
    bytes.reserve(64 + snapshot.count() * 10);
    bytes += kMagic + '\n';
    bytes += "pages=" + QByteArray::number(snapshot.count()) + '\n';
    for (const QString& id : snapshot.employeeIds)
        bytes += id.toUtf8() + '\n';
    QSaveFile file(path);
    // QSaveFile replaces the file only when commit succeeds, so a failed or short write leaves any
    // old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw SnapshotError(file.errorString());
}

Snapshot readSnapshot(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SnapshotError(file.errorString());
    QList<QByteArray> lines = file.readAll().split('\n');
    // A final newline leaves an empty last piece, which is dropped. Example: "M\npages=2\na\nb\n"
    // splits into 5 pieces and keeps 4, and 2 = 4 − 2 passes.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    bool ok = false;
    const int pages =
        lines.size() >= 2 && lines[1].startsWith("pages=") ? lines[1].mid(6).toInt(&ok) : -1;
    if (lines.size() < 2 || lines[0] != kMagic || !ok || pages != lines.size() - 2)
        throw SnapshotError(QStringLiteral("不是职工卡快照文件"));
    Snapshot s;
    s.employeeIds.reserve(pages);
    for (qsizetype i = 2; i < lines.size(); ++i)
        s.employeeIds.append(QString::fromUtf8(lines[i]));
    return s;
}

// Only a reference to the database is kept, so the database must outlive the Pages.
Pages::Pages(store::Database& db, Snapshot snapshot, QString company, QDate made)
    : m_db(db), m_snapshot(std::move(snapshot)), m_company(std::move(company)), m_made(made) {}

QString Pages::employeeId(int page) const {
    // value returns an empty string for page 0 or a page beyond the count.
    return m_snapshot.employeeIds.value(page - 1);
}

Content Pages::content(int page) const {
    const QString id = employeeId(page);
    // The record is loaded on every call, so a redrawn page shows the record as currently stored.
    const std::optional<store::EmployeeRecord> record = store::EmployeeStore(m_db).load(id);
    QImage photo;
    store::EmployeeRecord shown;
    if (record) {
        shown = *record;
        EmployeePhoto::decodeStored(record->photo, record->photoType, &photo);
    } else {
        // For an employee no longer stored, only the number is filled in, so every other cell
        // comes out blank.
        shown.set(QStringLiteral("employee_id"), id);
    }
    return card::content(shown, photo, m_company, m_made);
}

} // namespace card
