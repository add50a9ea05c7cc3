#include "history/UWorkStoy.h"

#include "common/Prompts.h"
#include "common/TextRules.h"
#include "history/HistoryGrid.h"
#include "history/WorkStoyGridModel.h"
#include "store/Tables.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace {

const history::Kind& workStoyKind() {
    static const history::Kind kind = [] {
        history::Kind k;
        k.table = &store::tables::workStoy();
        k.gridName = QStringLiteral("DBGridEhWorkStoy");
        k.queryName = QStringLiteral("ADOQWorkStoy");
        struct Listed {
            const char* name;
            const char* title;
            int width;
        };
        const Listed columns[] = {
            {"WS_EmployeeID", "职工编号", 60}, {"WS_StartDate", "开始日期", 90},
            {"WS_StopDate", "结束日期", 90},   {"WS_Corp", "单位名称", 150},
            {"WS_Dept", "部门名称", 80},       {"WS_Role", "担任职务", 80}};
        for (const Listed& c : columns)
            k.gridColumns.append({QString::fromLatin1(c.name), QStringLiteral("TEXT"),
                                  QString::fromUtf8(c.title), c.width});
        k.wholeRows = false;
        k.save = {QStringLiteral("AddWorkStoyRecord"), QStringLiteral("确定")};
        k.reset = {QStringLiteral("ResetRecord"), QStringLiteral(" 重 设")};
        k.edit = {QStringLiteral("EditWorkStoyRecord"), QStringLiteral("编辑记录")};
        k.remove = {QStringLiteral("DeleteWorkStoyRecord"), QStringLiteral("删除记录")};
        k.showAll = {QStringLiteral("SpeedButton1"), QStringLiteral("显示全部记录")};
        k.output = {QStringLiteral("OutputWorkStoyRecord"), QStringLiteral("导出记录")};
        k.titleSuffix = QStringLiteral(" 的工作单位记录");
        k.pickedTitleSuffix = QStringLiteral("的工作单位记录");
        const QString cannotOpen = QStringLiteral("打开工作单位表失败，请检查数据库是否存在");
        k.loadFailed = {cannotOpen};
        k.editEmpty = QStringLiteral("请选择一条记录");
        k.deleteEmpty = {QStringLiteral("请选中一条记录")};
        k.loadAfterDelete = true;
        k.showAllFailed = {cannotOpen};
        k.checks = history::workStoyChecks();
        k.insertFailed = {QStringLiteral("插入工作单位记录出错，请检查数据库文件是否存在")};
        k.updateFailed = {QStringLiteral("更新工作单位记录出错，请检查数据库文件是否存在")};
        k.resetAction = history::Kind::Reset::LoadStep;
        return k;
    }();
    return kind;
}

} // namespace

TForm_WorkStoy::TForm_WorkStoy(store::Database& db, const CurrentEmployee& employee,
                               QWidget* parent)
    : HistoryWindow(db, workStoyKind(), employee, parent,
                    new WorkStoyGridModel(db, workStoyKind().gridColumns)) {
    setObjectName(QStringLiteral("TForm_WorkStoy"));
    StartDateTime = history::datePicker(GroupBox1, QStringLiteral("StartDateTime"));
    StopDateTime = history::datePicker(GroupBox1, QStringLiteral("StopDateTime"));
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit4 = edit("Edit4");

    addRow(QStringLiteral("开始日期："), {StartDateTime});
    addRow(QStringLiteral("结束日期："), {StopDateTime});
    addRow(QStringLiteral("单位名称："), {Edit2});
    addRow(QStringLiteral("部门名称："), {Edit3});
    addRow(QStringLiteral("担任职务："), {Edit4});
    finishPanel();

    const int onLoad = Field::OnLoad;
    setFields({{QStringLiteral("WS_EmployeeID"), Edit1},
               {QStringLiteral("WS_Corp"), Edit2, onLoad},
               {QStringLiteral("WS_Dept"), Edit3, onLoad},
               {QStringLiteral("WS_Role"), Edit4, onLoad},
               {QStringLiteral("WS_StartDate"), StartDateTime},
               {QStringLiteral("WS_StopDate"), StopDateTime}});

    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->installEventFilter(this);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                const int newRow = gridModel()->newRow();
                if (newRow >= 0 && previous.row() == newRow && current.row() != newRow)
                    QTimer::singleShot(0, this, [this, row = current.row()] { leftNewRow(row); });
            });
}

WorkStoyGridModel* TForm_WorkStoy::gridModel() const {
    return static_cast<WorkStoyGridModel*>(list);
}

void TForm_WorkStoy::addGridRow() {
    gridModel()->setEmployeeNumber(TextRules::trimBlanks(Edit1->text()));
    const int row = gridModel()->addRow();
    grid->setCurrentIndex(list->index(row, qMax(1, grid->currentIndex().column())));
}

bool TForm_WorkStoy::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = grid->currentIndex().row();
        if (key == Qt::Key_Insert) {
            addGridRow();
            return true;
        }
        if (key == Qt::Key_Down && row == list->rowCount() - 1) {
            // Down from the last listed row adds a row; from the new row it does nothing.
            if (!gridModel()->hasNewRow())
                addGridRow();
            return true;
        }
    }
    return HistoryWindow::eventFilter(watched, event);
}

void TForm_WorkStoy::leftNewRow(int target) {
    if (!gridModel()->hasNewRow())
        return;
    int column = 0;
    if (gridModel()->leaveNewRow(&column))
        history::selectRow(grid, target);
    else
        grid->setCurrentIndex(list->index(gridModel()->newRow(), column));
}

bool TForm_WorkStoy::leaveGridEdits() {
    if (!gridModel()->hasNewRow())
        return true;
    int column = 0;
    if (gridModel()->leaveNewRow(&column))
        return true;
    grid->setCurrentIndex(list->index(gridModel()->newRow(), column));
    return false;
}

void TForm_WorkStoy::GridCtrlDelete() {
    const int newRow = gridModel()->newRow();
    if (newRow >= 0 && grid->currentIndex().row() == newRow) {
        if (Prompts::current().confirm(QStringLiteral("Delete record?"), this))
            gridModel()->dropNewRow();
        return;
    }
    HistoryWindow::GridCtrlDelete();
}
