#pragma once

#include "output/ExportGrid.h"
#include "store/RecordListModel.h"

#include <QString>
#include <optional>

namespace queries {

// The seniority list: the computed 工龄 text first, then employee number, name,
// the two departments and the start-work date. The text is computed for the
// rows that are read (shown or exported), never for the whole list up front.
//
// The name, departments and start-work date can be edited in place; an edit is
// checked by the entry form's rule for that field (name length, departments
// from the department lists, a real date), refused with that rule's message, or
// written to the employee's row at once. The employee number stays as it is:
// his history records refer to it.
// An export streams the rows from the database and computes the text as it
// writes them.
class WorkAgeList : public store::RecordListModel, public output::StreamedGrid {
    Q_OBJECT
public:
    explicit WorkAgeList(store::Database& db, QObject* parent = nullptr);

    // Every employee, in table order.
    static store::RecordQuery allEmployees();
    // Those whose start-work date text is before cutoff (yyyy-mm-dd).
    static store::RecordQuery startedBefore(const QString& cutoff);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    output::Grid streamedGrid(const QList<int>& columns, const QString& name) const override;

    // The message for a start-work date that is not a date, shown once after
    // each opening of the list that meets one.
    static QString badDateMessage();

private:
    // Nothing when the edited text may be stored; otherwise the message.
    std::optional<QString> refusal(int row, const QString& column, const QString& text) const;
    void showLater(const QString& message, bool beep) const;
    // The seniority text of a start-work date; a date that is no date reports
    // once per opening and gives an empty text.
    QString seniority(const QString& startWorkDate) const;

    mutable bool m_dateReported = false;
};

} // namespace queries
