/*
 * The employee import dialog. A chosen file is read into m_book, and the sheet picked in
 * ComboSheet fills GridMapping with one combo per column. Each change of sheet, mapping or option
 * replans the import through refreshPreview, which updates m_plan, the preview model and the
 * summary. m_filling is raised while code fills widgets, so the change signals those widgets emit
 * do not replan halfway through. Importing stores the plan's accepted rows and closes the dialog.
 * The refused rows, each with its reason, can be written to an xlsx workbook.
 */
#include "importing/UImportEmployees.h"

#include "common/ErrorReport.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "importing/ImportStore.h"
#include "output/ExportGrid.h"
#include "store/DbError.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace importing;

namespace {

// Item 0 of every mapping combo, with data -1: a mapping value of -1 selects it through
// m_mapping[c] + 1.
const QString kIgnore = QStringLiteral("（不导入）");

// A column's letter as spreadsheets name it (A, B, …, Z, AA, …).
QString columnLetter(int column) {
    // Bijective base 26 on the zero-based column made one-based: for zero-based 27 the loop takes
    // 28, then 27 % 26 = 1 gives 'B', then 27 / 26 = 1 gives 'A', giving "AB"; for 25 it takes 26
    // and gives "Z".
    QString name;
    for (++column; column > 0; column = (column - 1) / 26)
        name.prepend(QChar('A' + (column - 1) % 26));
    return name;
}

// The destructor restores the cursor while an exception unwinds, so a read or a plan that throws
// does not leave the wait cursor showing; it is scoped inside each try, so the cursor is back
// before any message box opens.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Both option pairs start at their first choice (skip existing, refuse unknown departments), and
// both action buttons stay disabled until a plan has rows for them.
TForm_ImportEmployees::TForm_ImportEmployees(store::Database& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_preview(this) {
    setObjectName(QStringLiteral("TForm_ImportEmployees"));
    setWindowTitle(QStringLiteral("导入职工"));
    resize(1100, 640);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("文件："), this));
    EditFile = new QLineEdit(this);
    EditFile->setObjectName(QStringLiteral("EditFile"));
    EditFile->setReadOnly(true);
    top->addWidget(EditFile, 1);
    ButtonFile = new QPushButton(QStringLiteral("选择文件…"), this);
    ButtonFile->setObjectName(QStringLiteral("ButtonFile"));
    top->addWidget(ButtonFile);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("工作表："), this));
    ComboSheet = new QComboBox(this);
    ComboSheet->setObjectName(QStringLiteral("ComboSheet"));
    ComboSheet->setMinimumWidth(140);
    top->addWidget(ComboSheet);

    auto* mappingBoxGroup = new QGroupBox(QStringLiteral("列与字段"), this);
    // Column 0 holds the sheet column's letter, column 1 its title and column 2 a combo that
    // showSheet sets as the cell widget.
    GridMapping = new QTableWidget(0, 3, mappingBoxGroup);
    GridMapping->setObjectName(QStringLiteral("GridMapping"));
    GridMapping->setHorizontalHeaderLabels(
        {QStringLiteral("列"), QStringLiteral("标题"), QStringLiteral("导入到字段")});
    GridMapping->verticalHeader()->hide();
    GridMapping->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridMapping->setSelectionMode(QAbstractItemView::NoSelection);
    GridMapping->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    GridMapping->setColumnWidth(0, 36);
    GridMapping->setColumnWidth(2, 130);
    auto* mappingLayout = new QVBoxLayout(mappingBoxGroup);
    mappingLayout->addWidget(GridMapping);

    auto* previewGroup = new QGroupBox(QStringLiteral("预览"), this);
    GridPreview = new QTableView(previewGroup);
    GridPreview->setObjectName(QStringLiteral("GridPreview"));
    GridPreview->setModel(&m_preview);
    GridPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPreview->verticalHeader()->hide();
    GridPreview->verticalHeader()->setDefaultSectionSize(22);
    LabelSummary = new QLabel(previewGroup);
    LabelSummary->setObjectName(QStringLiteral("LabelSummary"));
    LabelSummary->setWordWrap(true);
    auto* previewLayout = new QVBoxLayout(previewGroup);
    previewLayout->addWidget(GridPreview);
    previewLayout->addWidget(LabelSummary);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(mappingBoxGroup);
    splitter->addWidget(previewGroup);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({330, 770});

    auto* options = new QGroupBox(QStringLiteral("选项"), this);
    auto* optionsLayout = new QHBoxLayout(options);
    // Each call builds a label and two radio buttons in their own exclusive QButtonGroup, with the
    // first one checked. Only the first button's toggled signal is connected. That is enough,
    // because checking the second one unchecks the first, so each change replans once. Checking
    // the first button happens before the connect, so building the pair causes no replan.
    const auto pair = [&](const QString& label, QRadioButton*& a, const char* aName,
                          const QString& aText, QRadioButton*& b, const char* bName,
                          const QString& bText) {
        optionsLayout->addWidget(new QLabel(label, options));
        auto* group = new QButtonGroup(options);
        a = new QRadioButton(aText, options);
        a->setObjectName(QLatin1String(aName));
        b = new QRadioButton(bText, options);
        b->setObjectName(QLatin1String(bName));
        group->addButton(a);
        group->addButton(b);
        a->setChecked(true);
        optionsLayout->addWidget(a);
        optionsLayout->addWidget(b);
        optionsLayout->addSpacing(24);
        connect(a, &QRadioButton::toggled, this, [this] {
            if (!m_filling)
                refreshPreview();
        });
    };
    pair(QStringLiteral("已有的职工编号："), RadioSkipExisting, "RadioSkipExisting",
         QStringLiteral("跳过"), RadioUpdateExisting, "RadioUpdateExisting",
         QStringLiteral("更新"));
    pair(QStringLiteral("不存在的部门："), RadioRefuseDept, "RadioRefuseDept",
         QStringLiteral("拒绝该行"), RadioCreateDept, "RadioCreateDept",
         QStringLiteral("新建部门"));
    optionsLayout->addWidget(
        new QLabel(QStringLiteral("职工编号为空的行按编号规则取新编号。"), options));
    optionsLayout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    ButtonSaveRefused = new QPushButton(QStringLiteral("保存错误行…"), this);
    ButtonSaveRefused->setObjectName(QStringLiteral("ButtonSaveRefused"));
    ButtonImport = new QPushButton(QStringLiteral("开始导入"), this);
    ButtonImport->setObjectName(QStringLiteral("ButtonImport"));
    ButtonClose = new QPushButton(QStringLiteral("关闭"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    buttons->addWidget(ButtonSaveRefused);
    buttons->addStretch(1);
    buttons->addWidget(ButtonImport);
    buttons->addWidget(ButtonClose);
    ButtonSaveRefused->setEnabled(false);
    ButtonImport->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addWidget(options);
    layout->addLayout(buttons);

    connect(ButtonFile, &QPushButton::clicked, this, &TForm_ImportEmployees::ButtonFileClick);
    connect(ButtonImport, &QPushButton::clicked, this, &TForm_ImportEmployees::ButtonImportClick);
    connect(ButtonSaveRefused, &QPushButton::clicked, this,
            &TForm_ImportEmployees::ButtonSaveRefusedClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    // Index changes made while loadFile refills the combo are ignored; loadFile calls showSheet
    // itself afterwards.
    connect(ComboSheet, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling)
            showSheet(i);
    });
}

// Null before any file is loaded (index -1) and for an index outside the workbook.
const Sheet* TForm_ImportEmployees::sheet() const {
    if (m_sheetIndex < 0 || m_sheetIndex >= m_book.sheets.size())
        return nullptr;
    return &m_book.sheets[m_sheetIndex];
}

QComboBox* TForm_ImportEmployees::mappingBox(int column) const {
    // Null when the row has no combo, for example after showSheet has cleared the grid.
    return qobject_cast<QComboBox*>(GridMapping->cellWidget(column, 2));
}

void TForm_ImportEmployees::ButtonFileClick() {
    const Prompts::FileChoice choice = Prompts::current().openFile(
        QStringLiteral("选择要导入的文件"), importFilters(), {}, 0, this);
    // An empty path means the dialog was cancelled, and the current file stays loaded.
    if (!choice.path.isEmpty())
        loadFile(choice.path);
}

// Reads into a local Workbook first, so a file that cannot be read leaves the loaded workbook,
// mapping and plan untouched.
bool TForm_ImportEmployees::loadFile(const QString& path) {
    Workbook book;
    try {
        BusyCursor busy;
        book = readWorkbook(path);
    } catch (const ReadError& e) {
        Prompts::current().beep();
        Prompts::current().message(e.message(), this);
        return false;
    }
    m_book = std::move(book);
    EditFile->setText(QDir::toNativeSeparators(path));
    m_filling = true;
    ComboSheet->clear();
    for (const Sheet& s : m_book.sheets)
        ComboSheet->addItem(s.name);
    // The combo is enabled only when there is more than one sheet to choose from.
    ComboSheet->setEnabled(m_book.sheets.size() > 1);
    // The first sheet that holds employees is shown first.
    int first = 0;
    // sheetProblem returns an empty text for a usable sheet. When no sheet is usable, first stays
    // 0, and that sheet's problem appears in the summary.
    for (int i = 0; i < m_book.sheets.size(); ++i)
        if (sheetProblem(m_book.sheets[i]).isEmpty()) {
            first = i;
            break;
        }
    ComboSheet->setCurrentIndex(first);
    m_filling = false;
    // Called directly because the combo's own signal was muted by m_filling during
    // setCurrentIndex.
    showSheet(first);
    return true;
}

// m_mapping is indexed by sheet column and holds a field index or -1. matchColumns sets its first
// values from the titles, and the combos show them as item m_mapping[c] + 1.
void TForm_ImportEmployees::showSheet(int index) {
    m_sheetIndex = index;
    const Sheet* s = sheet();
    m_filling = true;
    // Clearing the rows also discards the previous sheet's combos together with their connections.
    GridMapping->setRowCount(0);
    m_mapping.clear();
    if (s && !s->rows.isEmpty()) {
        const QStringList& titles = s->rows.first();
        m_mapping = matchColumns(titles);
        GridMapping->setRowCount(int(titles.size()));
        const QStringList captions = fieldCaptions();
        for (int c = 0; c < titles.size(); ++c) {
            GridMapping->setItem(c, 0, new QTableWidgetItem(columnLetter(c)));
            GridMapping->setItem(c, 1, new QTableWidgetItem(titles[c]));
            auto* box = new QComboBox(GridMapping);
            box->setObjectName(QStringLiteral("MapColumn%1").arg(c));
            box->addItem(kIgnore, -1);
            for (int f = 0; f < captions.size(); ++f)
                box->addItem(captions[f], f);
            box->setCurrentIndex(m_mapping[c] + 1);
            // A field comes from one column at most. Example: if column B holds field 0 and column
            // D now picks field 0, B is set to -1 and its combo to item 0. m_filling keeps B's own
            // handler from replanning, so only one refresh follows. Picking item 0 (data -1)
            // releases nothing elsewhere.
            connect(box, &QComboBox::currentIndexChanged, this, [this, c, box] {
                if (m_filling)
                    return;
                const int field = box->currentData().toInt();
                // A field is filled from one column: another column that had it lets go.
                m_filling = true;
                for (int other = 0; other < m_mapping.size(); ++other)
                    if (other != c && field >= 0 && m_mapping[other] == field) {
                        m_mapping[other] = -1;
                        mappingBox(other)->setCurrentIndex(0);
                    }
                m_filling = false;
                m_mapping[c] = field;
                refreshPreview();
            });
            GridMapping->setCellWidget(c, 2, box);
        }
    }
    m_filling = false;
    // Runs even without a sheet, so the preview and summary are cleared.
    refreshPreview();
}

// Clears the preview and the plan and disables both buttons before any early return, so a missing
// sheet, a sheet problem or a database error leaves nothing to import or save.
void TForm_ImportEmployees::refreshPreview() {
    const Sheet* s = sheet();
    // Detached before m_plan is cleared, because the model is given a pointer to m_plan.
    m_preview.reset(nullptr, {}, nullptr);
    m_plan = {};
    ButtonImport->setEnabled(false);
    ButtonSaveRefused->setEnabled(false);
    if (!s) {
        LabelSummary->clear();
        return;
    }
    const QString problem = sheetProblem(*s);
    if (!problem.isEmpty()) {
        LabelSummary->setText(problem);
        return;
    }
    ImportOptions options;
    options.updateExisting = RadioUpdateExisting->isChecked();
    options.createDepts = RadioCreateDept->isChecked();
    try {
        BusyCursor busy;
        // The plan is computed against the database, so it reflects the employees and departments
        // stored there when it is built.
        m_plan = planImport(m_db, *s, m_mapping, options);
    } catch (const store::DbError& e) {
        Prompts::current().error(e.text(), this);
        return;
    }
    m_preview.reset(s, m_mapping, &m_plan);
    GridPreview->setColumnWidth(0, 50);
    GridPreview->setColumnWidth(1, 260);
    // Formats the counts with Chinese group separators.
    const QLocale locale(QLocale::Chinese, QLocale::China);
    QString summary = QStringLiteral("共%1行：新增%2行，更新%3行，跳过%4行，有错误%5行。")
                          .arg(locale.toString(qint64(m_plan.rows.size())),
                               locale.toString(m_plan.added), locale.toString(m_plan.updated),
                               locale.toString(m_plan.skipped), locale.toString(m_plan.refused));
    if (!m_plan.newDepts.isEmpty())
        summary += QStringLiteral("将新建%1个部门。").arg(m_plan.newDepts.size());
    if (s->mergedAreas > 0)
        summary +=
            QStringLiteral("工作表中有%1处合并单元格，合并区域的每个单元格都按其左上角的值读取。")
                .arg(s->mergedAreas);
    if (!m_book.encoding.isEmpty())
        summary += QStringLiteral("文件编码：%1。").arg(m_book.encoding);
    LabelSummary->setText(summary);
    // Import needs at least one row to add or update. Saving needs at least one refused row.
    ButtonImport->setEnabled(m_plan.added + m_plan.updated > 0);
    ButtonSaveRefused->setEnabled(m_plan.refused > 0);
}

// Stores the accepted rows of the plan shown in the preview. The progress counts added plus
// updated rows.
void TForm_ImportEmployees::ButtonImportClick() {
    const Sheet* s = sheet();
    if (!s || m_plan.added + m_plan.updated == 0)
        return;
    ImportResult result;
    try {
        ProgressRun progress(QStringLiteral("正在导入职工"), QStringLiteral("名职工"),
                             m_plan.added + m_plan.updated, this);
        result = storeAccepted(m_db, *s, m_mapping, m_plan, &progress);
    } catch (const store::DbError& e) {
        Prompts::current().beep();
        Prompts::current().message(
            QStringLiteral("导入失败，已全部撤销，没有导入任何职工。\n%1").arg(e.text()), this);
        // Replans against the database as it now is, so the preview matches what is stored.
        refreshPreview();
        return;
    }
    // When result.stored is false, the user stopped the run. The dialog stays open with the same
    // plan.
    if (!result.stored)
        return; // stopped: nothing was stored, nothing more to say
    // stored() then reports that the database changed while the dialog was open.
    m_stored = true;
    Prompts::current().message(summaryText(result), this);
    accept();
}

// Writes the refused rows exactly as the file has them, with one extra column for the reason.
void TForm_ImportEmployees::ButtonSaveRefusedClick() {
    const Sheet* s = sheet();
    if (!s || m_plan.refused == 0)
        return;
    // The suggested name comes from the source file: "职工.xlsx" becomes "职工-错误行.xlsx".
    const QString base = QFileInfo(EditFile->text()).completeBaseName();
    const Prompts::FileChoice choice =
        Prompts::current().saveFile(QStringLiteral("保存错误行"), {output::xlsxFilter()},
                                    base + QStringLiteral("-错误行.xlsx"), 0, this);
    if (choice.path.isEmpty())
        return;
    // The refused rows as they were in the file, with the reason after them.
    QList<qsizetype> refused;
    // Plan row i is sheet row i + 1, because sheet row 0 holds the titles.
    for (qsizetype i = 0; i < m_plan.rows.size(); ++i)
        if (m_plan.rows[i].status == RowStatus::Refused)
            refused << i;
    output::Grid grid;
    grid.name = s->name;
    for (const QString& title : s->rows.first())
        grid.columns << output::GridColumn{title};
    grid.columns << output::GridColumn{QStringLiteral("错误原因")};
    grid.rowCount = refused.size();
    grid.footerLines = 0;
    const Sheet* rows = s;
    const ImportPlan* plan = &m_plan;
    // Grid row r reads plan row refused[r]. Example: with plan rows 3 and 7 refused, grid row 1
    // reads sheet row 8. Cells past a short row come out empty through value(c), and the last cell
    // holds statusText for that row.
    grid.readRow = [rows, plan, refused](qsizetype r, QList<output::Cell>& cells) {
        const qsizetype i = refused[r];
        const QStringList& row = rows->rows[i + 1];
        for (qsizetype c = 0; c + 1 < cells.size(); ++c)
            cells[c] = output::Cell{row.value(c), row.value(c), false};
        const QString why = statusText(plan->rows[i]);
        cells.last() = output::Cell{why, why, false};
    };
    QString path = choice.path;
    // A suffix is added only when the chosen name has none.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    try {
        output::writeGridFile(path, grid, output::Format::Xlsx);
    } catch (const output::ExportError& e) {
        Prompts::current().error(e.message(), this);
    }
}
