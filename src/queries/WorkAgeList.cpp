/*
 * An employee list model with five stored columns plus a computed length-of-service column at
 * index 0, which shifts every stored column right by one. Reads of column 0 compute the seniority
 * from the start-work text against today. An unreadable date is reported at most once per opening,
 * which m_dateReported tracks and modelReset clears. Edits to the name, the two departments and
 * the start date are checked by refusal, then written with the row's version. After a write the
 * cache is dropped so the row is reread. Messages are posted through a zero-delay timer rather
 * than shown during a paint or an edit. streamedGrid feeds exports by streaming the same query.
 */
#include "queries/WorkAgeList.h"

#include "common/Clock.h"
#include "common/Prompts.h"
#include "common/TextRules.h"
#include "employees/EmployeeValidation.h"
#include "queries/Seniority.h"
#include "store/DbError.h"
#include "store/DeptStore.h"
#include "store/EmployeeFieldWrite.h"
#include "store/RecordConflict.h"
#include "store/RecordRowStream.h"

#include <memory>

#include <QTimer>

namespace queries {

namespace {

// Column names are compared case-insensitively wherever these are matched against a column.
const QString kStartWork = QStringLiteral("employee_startworkdate");
const QString kFirstDept = QStringLiteral("employee_firstdept");
const QString kSecondDept = QStringLiteral("employee_seconddept");
const QString kName = QStringLiteral("employee_name");

QList<store::Column> workAgeColumns() {
    const store::Table& e = store::tables::employee();
    QList<store::Column> columns;
    for (const char* name : {"employee_id", "employee_name", "employee_firstdept",
                             "employee_seconddept", "employee_startworkdate"})
        columns << e.column(QString::fromLatin1(name));
    // Index 4 is employee_startworkdate; only its title is replaced.
    columns[4].title = QStringLiteral("参加工作日期");
    return columns;
}

} // namespace

WorkAgeList::WorkAgeList(store::Database& db, QObject* parent)
    : RecordListModel(db, store::tables::employee(), workAgeColumns(), parent) {
    // Every opening is a refresh: a bad date is reported again after it.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_dateReported = false; });
}

store::RecordQuery WorkAgeList::allEmployees() {
    return store::RecordQuery::all();
}

store::RecordQuery WorkAgeList::startedBefore(const QString& cutoff) {
    // A strict comparison: a start date equal to the cutoff is left out.
    return store::RecordQuery().where(kStartWork, store::Condition::Less, cutoff);
}

QString WorkAgeList::badDateMessage() {
    return QStringLiteral("打开职工表失败，请检查数据库文件是否存在");
}

int WorkAgeList::columnCount(const QModelIndex& parent) const {
    // The extra column is the computed length of service.
    return parent.isValid() ? 0 : RecordListModel::columnCount() + 1;
}

QVariant WorkAgeList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Model column n reads stored column n - 1, e.g. model column 1 is employee_id.
    if (index.column() > 0)
        return text(index.row(), index.column() - 1);
    // Column 0 is recomputed on every read from the stored start-work text.
    return seniority(text(index.row(), kStartWork));
}

QString WorkAgeList::seniority(const QString& startWorkDate) const {
    // nullopt means the date could not be read. The cell is then empty and the message is posted
    // once until the next reset.
    if (const std::optional<QString> text = seniorityOf(startWorkDate, Clock::today()))
        return *text;
    if (!m_dateReported) {
        m_dateReported = true;
        showLater(badDateMessage(), false);
    }
    return QString();
}

QVariant WorkAgeList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return RecordListModel::headerData(section, orientation, role);
    if (section == 0) {
        if (role == Qt::DisplayRole)
            return QStringLiteral("工龄");
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    // Headers of stored columns shift by one, like their data.
    return RecordListModel::headerData(section - 1, orientation, role);
}

Qt::ItemFlags WorkAgeList::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The seniority is computed and the number keys the history records.
    if (index.column() <= 1)
        return base;
    return base | Qt::ItemIsEditable;
}

// Returns the message to show, or nullopt to allow the write. A name must pass checkEmployeeName,
// and a first department must be in the department list. A second department must be "无" or listed
// under the row's stored first department, and a start date must parse. Any other column is
// refused with the number message.
std::optional<QString> WorkAgeList::refusal(int row, const QString& column,
                                            const QString& text) const {
    if (column.compare(kName, Qt::CaseInsensitive) == 0) {
        if (const auto problem = checkEmployeeName(text))
            return problem->message;
        return std::nullopt;
    }
    const store::DeptStore depts(database());
    if (column.compare(kFirstDept, Qt::CaseInsensitive) == 0) {
        if (depts.FillFirstDeptList().contains(text))
            return std::nullopt;
        return QStringLiteral("请选择一级部门！");
    }
    if (column.compare(kSecondDept, Qt::CaseInsensitive) == 0) {
        // As the entry form offers it: "无" or a department under his first one.
        if (text == QStringLiteral("无") ||
            depts.FillSecondDeptList(this->text(row, kFirstDept)).contains(text))
            return std::nullopt;
        return QStringLiteral("请选择二级部门！");
    }
    if (column.compare(kStartWork, Qt::CaseInsensitive) == 0) {
        if (TextRules::parseDateText(text).isValid())
            return std::nullopt;
        return QStringLiteral("请输入正确的参加工作日期！");
    }
    return QStringLiteral("职工编号不能在这里修改");
}

bool WorkAgeList::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only edit-role writes to editable cells get through; the flags keep columns 0 and 1 out.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const QString column = shownColumns().at(index.column() - 1).name;
    QString text = value.toString().trimmed();
    // Text equal to the stored value after trimming counts as done with no write, e.g. "张三 "
    // against "张三".
    if (text == this->text(row, index.column() - 1))
        return true;
    try {
        if (const auto message = refusal(row, column, text)) {
            showLater(*message, true);
            return false;
        }
        if (column.compare(kStartWork, Qt::CaseInsensitive) == 0)
            text = TextRules::dateText(TextRules::parseDateText(text));
        // Checked against the row as the grid read it.
        store::writeEmployeeField(database(), rowKey(row), column, text, rowVersion(row));
    } catch (const store::RecordConflict& conflict) {
        showLater(conflict.text(), true);
        return false;
    } catch (const store::DbError& e) {
        const QString failure = e.text();
        // The text is copied out before the exception object goes away. The error prompt is
        // deferred for the same reason as showLater.
        QTimer::singleShot(0, this, [failure] { Prompts::current().error(failure); });
        return false;
    }
    // After the write, the cached rows are dropped and the whole row is signalled changed. That
    // makes the seniority in column 0 follow a new start date.
    dropCachedRows();
    emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return true;
}

// columns holds model column indices, and the header texts come from headerData, so column 0
// exports as "工龄". The stream holds the stored columns only, so stored model column c reads stream
// column c - 1, and startWork is already a stored-column index. The lambda keeps the stream alive
// through its shared_ptr for as long as grid.readRow is held.
output::Grid WorkAgeList::streamedGrid(const QList<int>& columns, const QString& name) const {
    output::Grid grid;
    grid.name = name;
    grid.rowCount = rowCount();
    for (int c : columns)
        grid.columns.append({headerData(c, Qt::Horizontal).toString(), output::FieldType::Text});
    QStringList names;
    for (const store::Column& c : shownColumns())
        names << c.name;
    const int startWork = columnIndex(kStartWork);
    // One statement read from first to last, as the list orders its rows.
    auto rows = std::make_shared<store::RecordRowStream>(database(), table(), query(), names);
    grid.readRow = [this, rows, columns, startWork](qsizetype row, QList<output::Cell>& cells) {
        // false means the row is gone from the stream, so every cell of it is emitted as null.
        const bool present = rows->moveTo(row);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            output::Cell& cell = cells[i];
            const int c = columns[i];
            // A row deleted since the list was opened reads as empty cells.
            if (!present) {
                cell.null = true;
                cell.text.clear();
            } else if (c == 0) {
                cell.text = seniority(rows->text(startWork));
                // An unreadable start date gives an empty, null cell. It also posts the bad-date
                // message if that has not yet been shown since the last reset.
                cell.null = cell.text.isEmpty();
            } else {
                cell.null = rows->isNull(c - 1);
                cell.text = cell.null ? QString() : rows->text(c - 1);
            }
        }
    };
    return grid;
}

void WorkAgeList::showLater(const QString& message, bool beep) const {
    // Shown after the paint or edit that met it: a message box in the middle of
    // either would start them again.
    QTimer::singleShot(0, const_cast<WorkAgeList*>(this), [message, beep] {
        if (beep)
            Prompts::current().beep();
        Prompts::current().message(message);
    });
}

} // namespace queries
