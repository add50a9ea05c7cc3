#pragma once

#include "store/RecordListModel.h"

#include <QStringList>
#include <optional>

// The list of the previous-employers window, which can be edited in place. A
// changed cell of a listed record is checked like the window's save (employer
// and department not empty and at most 30 bytes, position at most 30 bytes,
// dates written yyyy-mm-dd) and stored at once; a refused change shows the
// save's message and is not stored. The employee number cannot be changed in
// place: that would hand the record to another employee or to none.
//
// A new row is kept here, not in the table, until the user leaves it: it gets
// the window's employee number, is dropped again when left untouched, and is
// stored when all its checks pass.
class WorkStoyGridModel : public store::RecordListModel {
    Q_OBJECT
public:
    WorkStoyGridModel(store::Database& db, QList<store::Column> shown, QObject* parent = nullptr);

    // The employee number a new row gets.
    void setEmployeeNumber(const QString& number) { m_number = number; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Adds an empty new row after the listed ones (none when there is one) and returns its row.
    int addRow();
    bool hasNewRow() const { return m_new.has_value(); }
    // The row of the new row, or -1.
    int newRow() const;
    // Leaves the new row: drops it when untouched, stores it when its checks pass
    // (the list is then read again). When a check refuses it, shows the message,
    // keeps the row and returns false with the column of the refused cell.
    bool leaveNewRow(int* refusedColumn = nullptr);
    void dropNewRow();

private:
    int baseCount() const { return RecordListModel::rowCount(); }

    QString m_number;
    std::optional<QStringList> m_new; // the new row's texts, by shown column
    bool m_touched = false;
};
