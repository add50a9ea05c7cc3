#include "store/Renumbering.h"

#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/Dialect.h"
#include "store/Tables.h"

namespace store {

namespace {

// Runs work; a database failure becomes a RenumberError of the given step.
template <typename Work> auto inStep(RenumberStep step, const QString& table, Work work) {
    try {
        return work();
    } catch (const RenumberError&) {
        throw;
    } catch (const DbError& e) {
        throw RenumberError(step, table, e.text());
    }
}

// Thrown inside the transaction when progress asks to stop: it rolls everything back.
struct Stopped {};

int digitCount(qint64 value) {
    return int(QString::number(value).size());
}

} // namespace

RenumberResult renumberEmployees(Database& db, const std::function<bool(int, int)>& progress) {
    const QList<const Table*> records = tables::employeeRecordTables();
    const QString employeeKey = tables::employee().key;
    const Engine engine = db.engine();
    const QString map = dialect::temporaryTable(engine, QStringLiteral("renumber_map"));
    const int total = 4 + int(records.size());
    int done = 0;
    auto report = [&] {
        if (progress && !progress(done, total))
            throw Stopped{};
    };
    auto step = [&] {
        ++done;
        report();
    };

    RenumberResult result;
    try {
        report();
        // A failure of the transaction itself (begin, commit) counts as one of the employees.
        inStep(RenumberStep::Employees, {}, [&] {
            db.transaction([&] {
                const int width = inStep(RenumberStep::Settings, {}, [&] {
                    const QVariant w =
                        db.scalar(QStringLiteral("SELECT Employee_number FROM systemSet "
                                                 "ORDER BY %1 LIMIT 1")
                                      .arg(tables::systemSet().key));
                    if (!w.isValid())
                        throw DbError(QStringLiteral("系统设置表中没有记录"));
                    return w.toInt();
                });
                result.employees = inStep(RenumberStep::Employees, {}, [&] {
                    return db.scalar(QStringLiteral("SELECT count(*) FROM employee")).toLongLong();
                });
                // Checked before anything is written: no employee may end up with a number
                // that does not fit, nor two with the same one.
                if (result.employees > 0 && digitCount(result.employees) > width) {
                    result.outcome = RenumberResult::Outcome::WidthTooSmall;
                    return;
                }

                inStep(RenumberStep::Map, {},
                       [&] { db.exec(QStringLiteral("DELETE FROM NewOldSerialNumber")); });
                step();

                // The map holds the employees whose number changes, by their row.
                inStep(RenumberStep::Employees, {}, [&] {
                    db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + map);
                    db.exec(QStringLiteral(
                        "CREATE TEMP TABLE renumber_map (emp_row INTEGER PRIMARY KEY, "
                        "old_id TEXT NOT NULL UNIQUE, new_id TEXT NOT NULL)"));
                    db.exec(QStringLiteral("INSERT INTO %1 (emp_row, old_id, new_id) "
                                           "SELECT emp_row, old_id, new_id FROM (SELECT %2 AS "
                                           "emp_row, employee_id AS old_id, %3 AS new_id FROM "
                                           "employee) AS numbered WHERE old_id <> new_id")
                                .arg(map, employeeKey,
                                     dialect::zeroPadded(
                                         engine, QStringLiteral("row_number() OVER (ORDER BY %1)")
                                                     .arg(employeeKey))),
                            {width});
                    result.changed =
                        db.scalar(QStringLiteral("SELECT count(*) FROM ") + map).toInt();
                    if (result.changed == 0)
                        return;
                    // The employee number is unique at every row, not only at the end of the
                    // statement: park the changing numbers on values no number takes first, so
                    // that two employees can swap.
                    db.exec(QStringLiteral("UPDATE employee SET employee_id = %3 || %1 "
                                           "WHERE %1 IN (SELECT emp_row FROM %2)")
                                .arg(employeeKey, map, dialect::controlCharacterOne(engine)));
                    // The counter moves on: a form opened under the old number is refused.
                    db.exec(QStringLiteral("UPDATE employee SET employee_id = m.new_id, "
                                           "%3 = %3 + 1 "
                                           "FROM %2 AS m WHERE m.emp_row = employee.%1")
                                .arg(employeeKey, map, tables::employee().version));
                });
                step();
                if (result.changed == 0) {
                    inStep(RenumberStep::Employees, {},
                           [&] { db.exec(QStringLiteral("DROP TABLE ") + map); });
                    result.outcome = RenumberResult::Outcome::Unchanged;
                    return;
                }

                // Each record is matched against the numbers as they were before the run, so
                // none is moved twice.
                for (const Table* t : records) {
                    inStep(RenumberStep::Records, t->name, [&] {
                        db.exec(QStringLiteral("UPDATE %1 SET %2 = m.new_id FROM %3 AS m "
                                               "WHERE %1.%2 = m.old_id")
                                    .arg(t->name, t->employeeColumn, map));
                    });
                    step();
                }

                inStep(RenumberStep::Map, {}, [&] {
                    db.exec(QStringLiteral(
                                "INSERT INTO NewOldSerialNumber (NewEmployeeID, OldEmployeeID) "
                                "SELECT new_id, old_id FROM ") +
                            map + QStringLiteral(" ORDER BY emp_row"));
                });
                step();
                inStep(RenumberStep::Counter, {}, [&] {
                    db.exec(QStringLiteral("UPDATE systemSet SET EndEmployee_id = ? WHERE %1 = %2")
                                .arg(tables::systemSet().key, tables::systemSet().firstRow()),
                            {result.employees});
                    db.exec(QStringLiteral("DROP TABLE ") + map);
                    // One summary row; the numbers themselves are in NewOldSerialNumber.
                    changelog::appendSummary(
                        db, changelog::Renumbered, tables::employee().name,
                        QStringLiteral("重新编号：%1 位职工中 %2 位的编号改变，"
                                       "新旧编号对照见 NewOldSerialNumber")
                            .arg(result.employees)
                            .arg(result.changed));
                });
                step();
                result.outcome = RenumberResult::Outcome::Renumbered;
            });
        });
    } catch (const Stopped&) {
        return RenumberResult{RenumberResult::Outcome::Stopped, 0, result.employees};
    }
    return result;
}

} // namespace store
