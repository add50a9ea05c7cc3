#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace store {

class Database;

// One row of table employee: every text column by its lower-case name, the
// photo bytes and the photo type ("NULL", "jpg", "bmp", …).
struct EmployeeRecord {
    QMap<QString, QString> fields;
    QByteArray photo;
    QString photoType = QStringLiteral("NULL");
    // Where the record was read from: its row key and the change counter it had
    // then (-1 for a record not read from the table). update() stores it only when
    // the row still carries that counter.
    qint64 rowKey = -1;
    qint64 version = -1;

    QString value(const QString& column) const { return fields.value(column.toLower()); }
    void set(const QString& column, const QString& text) { fields.insert(column.toLower(), text); }
};

// What a rewrite does with the stored photo.
enum class PhotoWrite {
    Keep,  // leave employee_photo as it is
    Clear, // empty it
    Store, // write the record's photo bytes
};

// The two numbering fields of the settings row.
struct Numbering {
    int width = 0;   // Employee_number
    qint64 last = 0; // EndEmployee_id
};

// Reading and writing employee rows, and the last-number counter in systemSet.
class EmployeeStore {
public:
    explicit EmployeeStore(Database& db) : m_db(db) {}

    // The first row holding this number, or nothing.
    std::optional<EmployeeRecord> load(const QString& employeeId) const;
    bool exists(const QString& employeeId) const;

    // What insertNumbered() did.
    struct Inserted {
        QString number;      // the number the employee got (or would have got)
        bool stored = false; // false: another employee holds that number, nothing stored
    };
    // Inserts the row (the photo only when storePhoto) and records lastNumber as
    // the last number given out, both in one transaction: a failure leaves
    // neither the row nor the advanced counter. The counter is read again inside
    // the transaction (other writers wait meanwhile): when another user stored an
    // employee since lastNumber was proposed, the record takes the next number
    // instead, so that two clerks adding at once get different numbers. Throws DbError.
    Inserted insertNumbered(const EmployeeRecord& record, bool storePhoto, qint64 lastNumber);
    // The same without log rows, for bulk work that writes one summary row of its own
    // (store::changelog::appendSummary) in its transaction: an import, the generator.
    void insertNumberedWithoutLog(const EmployeeRecord& record, bool storePhoto, qint64 lastNumber);

    // Rewrites every field but employee_id of the row the record was read from
    // (for a record not read from the table, the row holding its number). A record
    // read from the table is stored only when the row still carries the change
    // counter it was read with: otherwise RecordConflict (changed or deleted by
    // another user) and nothing is stored. False when a record not read from the
    // table finds no row. Throws DbError.
    bool update(const EmployeeRecord& record, PhotoWrite photo);

    // Sets the two department names of the employee with this number. Returns the
    // number of employees moved (0 when the number matches nobody).
    int setDepartments(const QString& employeeId, const QString& firstDept,
                       const QString& secondDept);

    // Throws DbError when the settings row is missing or either field is empty.
    Numbering numbering() const;
    void setLastNumber(qint64 last);

private:
    // Inserts the row and advances the counter; returns the new row's key.
    qint64 insertRow(const EmployeeRecord& record, bool storePhoto, qint64 lastNumber);
    Database& m_db;
};

} // namespace store
