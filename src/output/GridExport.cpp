#include "output/GridExport.h"

#include "common/ErrorReport.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "output/ModelGrid.h"
#include "output/RecordGrid.h"
#include "store/RecordListModel.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace output {

namespace {

// The shared save dialog lives for the whole run; only its file type is state.
int g_sharedType = 1;

const QString SaveCaption = QStringLiteral("另存为");

// Writes the file with the progress dialog; a stop shows nothing further. A file
// that cannot be written is reported with its name and cause; a list that cannot be
// read (a damaged database) goes to the general error report. Either way no file is
// left behind.
bool writeReporting(QWidget* parent, const QString& path, const Grid& grid, Format format) {
    try {
        ProgressRun progress(QStringLiteral("正在导出到 %1").arg(QFileInfo(path).fileName()),
                             QStringLiteral("行"), grid.rowCount, parent);
        return writeGridFile(path, grid, format, &progress);
    } catch (const ExportError& e) {
        Prompts::current().error(e.message(), parent);
        return false;
    } catch (...) {
        reportCurrentException(parent);
        return false;
    }
}

} // namespace

int sharedDialogType() {
    return g_sharedType;
}

void setSharedDialogType(int index) {
    g_sharedType = index;
}

QList<int> visibleColumns(const QTableView& view) {
    const QHeaderView* header = view.horizontalHeader();
    QList<int> columns;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

namespace {

// The grid's columns take the widths they have on screen.
Grid withWidths(Grid grid, const QTableView& view) {
    const QList<int> columns = visibleColumns(view);
    for (qsizetype i = 0; i < grid.columns.size() && i < columns.size(); ++i)
        grid.columns[i].width = view.horizontalHeader()->sectionSize(columns[i]);
    return grid;
}

Grid gridOfView(QTableView& view);

} // namespace

Grid gridFromView(QTableView& view) {
    return withWidths(gridOfView(view), view);
}

namespace {

Grid gridOfView(QTableView& view) {
    // A record list streams its rows from the database in its own order, a list
    // that computes columns of its own streams them itself; any other list is
    // read through the view.
    if (auto* own = dynamic_cast<const StreamedGrid*>(view.model()))
        return own->streamedGrid(visibleColumns(view), view.objectName());
    auto* records = qobject_cast<const store::RecordListModel*>(view.model());
    if (records && records->columnCount() == records->shownColumns().size())
        return gridFromRecordList(*records, visibleColumns(view), view.objectName());

    QAbstractItemModel& model = *view.model();
    ModelGridOptions options;
    options.columns = visibleColumns(view);
    QTableView* viewPtr = &view;
    const QLocale locale = view.locale();
    options.displayText = [viewPtr, locale](const QVariant& value, int column) {
        auto delegate = qobject_cast<QStyledItemDelegate*>(viewPtr->itemDelegateForColumn(column));
        if (!delegate)
            delegate = qobject_cast<QStyledItemDelegate*>(viewPtr->itemDelegate());
        return delegate ? delegate->displayText(value, locale) : value.toString();
    };
    return gridFromModel(model, view.objectName(), options);
}

} // namespace

bool exportGrid(QWidget* parent, QTableView* grid) {
    Prompts& prompts = Prompts::current();
    if (modelIsEmpty(*grid->model())) {
        prompts.beep();
        prompts.message(QStringLiteral("当前没有任何记录！"), parent);
        return false;
    }
    const Prompts::FileChoice choice = prompts.saveFile(
        SaveCaption, sharedDialogFilters(), QStringLiteral("file1"), g_sharedType - 1, parent);
    if (choice.path.isEmpty())
        return false;
    g_sharedType = choice.filterIndex + 1;
    Format format;
    if (!formatOfIndex(g_sharedType, &format))
        return false;
    const Grid rows = gridFromView(*grid);
    const QString refusal = formatRefusal(rows, format);
    if (!refusal.isEmpty()) {
        prompts.message(refusal, parent);
        return false;
    }
    return writeReporting(parent, exportFileName(choice.path, format), rows, format);
}

bool exportMainList(QWidget* parent, QTableView* grid, Format format) {
    QStringList filters;
    switch (format) {
    case Format::Xls:
        // The workbook follows the old spreadsheet type, which keeps its place.
        filters = QStringList{QStringLiteral("EXCEL文件(*.xls)"), xlsxFilter()};
        break;
    case Format::Html:
        filters = QStringList{QStringLiteral("网页文件(*.htm)")};
        break;
    case Format::Text:
        filters = QStringList{QStringLiteral("文本文件(*.txt)")};
        break;
    default:
        return false;
    }
    Prompts& prompts = Prompts::current();
    if (modelIsEmpty(*grid->model())) {
        prompts.message(QStringLiteral("当前没有记录"), parent);
        return false;
    }
    // A list too long for every type offered is refused before a file name is
    // asked for; one that only the workbook holds, once the type is chosen.
    const Grid rows = gridFromView(*grid);
    const QString refusal = formatRefusal(rows, format, false);
    if (!refusal.isEmpty() &&
        (filters.size() == 1 || !formatRefusal(rows, Format::Xlsx, false).isEmpty())) {
        prompts.message(refusal, parent);
        return false;
    }
    const Prompts::FileChoice choice = prompts.saveFile(SaveCaption, filters, {}, 0, parent);
    if (choice.path.isEmpty())
        return false;
    const Format chosen =
        (format == Format::Xls && choice.filterIndex == 1) ? Format::Xlsx : format;
    const QString chosenRefusal = formatRefusal(rows, chosen, false);
    if (!chosenRefusal.isEmpty()) {
        prompts.message(chosenRefusal, parent);
        return false;
    }
    // The dialog's default extension: a name entered without one gets the type's.
    QString path = choice.path;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + extension(chosen);
    return writeReporting(parent, path, rows, chosen);
}

} // namespace output
