#include "queries/UDbchart.h"

#include "common/Prompts.h"
#include "queries/ChartColumnLegend.h"
#include "queries/ChartKinds.h"
#include "settings/Ueditform.h"
#include "store/DbError.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace {

// Beyond this many bars the legend moves below them and the chart scrolls.
constexpr int ManyBars = 20;
// The width each bar needs then, enough for its upright count.
constexpr int BarPitch = 24;
// Beside the bars: the value axis and the chart's edges.
constexpr int PlotSides = 110;
// The title, the plot and its category label above a legend below.
constexpr int LeastPlotHeight = 400;

// One colour per group, the same on both charts, neighbours well apart.
QColor groupColour(int index) {
    return QColor::fromHsv((index * 137 + 200) % 360, 150 + (index % 3) * 35,
                           235 - (index % 2) * 40);
}

QChartView* makeChartView(const char* name, QWidget* parent) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setTitleBrush(QBrush(Qt::blue));
    QFont titleFont = chart->titleFont();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setBackgroundBrush(Qt::white);
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

QPushButton* flatButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    b->setAutoDefault(false);
    b->setFixedHeight(28);
    return b;
}

} // namespace

TForm_DBChart::TForm_DBChart(store::Database& db, int kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_db(db), m_openingKind(kind) {
    setObjectName(QStringLiteral("TForm_DBChart"));
    setWindowTitle(QStringLiteral("图形统计"));
    resize(900, 600);

    auto* side = new QVBoxLayout;
    Label1 = new QLabel(QStringLiteral("图形处理"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    modifetitle = flatButton("modifetitle", QStringLiteral("修改标题"), this);
    SavePicture = flatButton("SavePicture", QStringLiteral("保存图片"), this);
    Label2 = new QLabel(QStringLiteral("选择项目查看"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    CountListBox = new QListWidget(this);
    CountListBox->setObjectName(QStringLiteral("CountListBox"));
    CountListBox->setFixedWidth(140);
    for (const charts::ChartKind& k : charts::kinds()) {
        auto* item = new QListWidgetItem(k.item, CountListBox);
        item->setSizeHint(QSize(0, 20));
    }
    side->addWidget(Label1);
    side->addWidget(modifetitle);
    side->addWidget(SavePicture);
    side->addSpacing(8);
    side->addWidget(Label2);
    side->addWidget(CountListBox, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true); // flat tabs
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("饼状图"));
    PageControl1->addTab(TabSheet2, QStringLiteral("柱状图"));

    DBChart1 = makeChartView("DBChart1", TabSheet1);
    Series1 = new QPieSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setPieSize(0.75);
    DBChart1->chart()->addSeries(Series1);
    m_legend1 = new ChartColumnLegend(DBChart1->chart());
    (new QVBoxLayout(TabSheet1))->addWidget(DBChart1);

    DBChart2 = makeChartView("DBChart2", nullptr);
    Series2 = new QBarSeries;
    Series2->setObjectName(QStringLiteral("Series2"));
    Series2->setLabelsVisible(true);
    Series2->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    Series2->setBarWidth(0.9);
    QChart* bars = DBChart2->chart();
    bars->addSeries(Series2);
    m_legend2 = new ChartColumnLegend(bars);
    m_categories = new QBarCategoryAxis;
    m_categories->append(charts::kinds().at(0).item);
    m_categories->setGridLineVisible(false);
    bars->addAxis(m_categories, Qt::AlignBottom);
    Series2->attachAxis(m_categories);
    m_values = new QValueAxis;
    m_values->setLabelFormat(QStringLiteral("%d"));
    bars->addAxis(m_values, Qt::AlignLeft);
    Series2->attachAxis(m_values);
    // Many bars make the chart wider than the page: it scrolls, every bar keeping
    // room for its upright count.
    BarScroll = new QScrollArea(TabSheet2);
    BarScroll->setObjectName(QStringLiteral("BarScroll"));
    BarScroll->setFrameShape(QFrame::NoFrame);
    BarScroll->setWidgetResizable(false);
    BarScroll->setWidget(DBChart2);
    BarScroll->viewport()->installEventFilter(this);
    (new QVBoxLayout(TabSheet2))->addWidget(BarScroll);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(PageControl1, 1);

    connect(modifetitle, &QPushButton::clicked, this, &TForm_DBChart::modifetitleClick);
    connect(SavePicture, &QPushButton::clicked, this, &TForm_DBChart::SavePictureClick);
}

bool TForm_DBChart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == BarScroll->viewport() && event->type() == QEvent::Resize)
        fitBarChart();
    return QDialog::eventFilter(watched, event);
}

void TForm_DBChart::fitBarChart() {
    const QSize room = BarScroll->viewport()->size();
    const int count = int(m_groups.size());
    const bool many = count > ManyBars;
    m_legend2->setPlacement(many ? ChartColumnLegend::Placement::Below
                                 : ChartColumnLegend::Placement::Right);
    QSize size = room;
    if (many) {
        // The legend goes below the bars, and the chart grows as wide as the bars
        // need and as tall as the plot and the legend need, scrolling beyond the page.
        size.setWidth(qMax(room.width(), count * BarPitch + PlotSides));
        size.setHeight(qMax(
            room.height(), LeastPlotHeight + int(std::ceil(m_legend2->heightBelow(size.width())))));
    }
    DBChart2->resize(size);
    // A chart sized while its page was hidden can keep a height its view lost since
    // (Qt took a passing minimum for it): it is given the view's size again.
    QChart* chart = DBChart2->chart();
    if (chart->size() != QSizeF(size)) {
        chart->resize(QSizeF(size));
        DBChart2->setSceneRect(chart->geometry());
    }
}

void TForm_DBChart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
    }
}

void TForm_DBChart::FormShow() {
    const charts::ChartKind& departments = charts::kinds().at(0);
    try {
        m_groups = store::countEmployees(m_db, departments.column, departments.grouping);
    } catch (const store::DbError&) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("打开职工表失败，请检查数据库文件是否存在"),
                                   this);
        // Closed once the window's own loop runs: closing inside the showing would
        // leave the modal loop waiting for a window that is gone.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    m_legendKey = departments.legendKey;
    const int kind = qBound(0, m_openingKind, int(charts::kinds().size()) - 1);
    {
        const QSignalBlocker blocker(CountListBox);
        CountListBox->setCurrentRow(kind);
    }
    connect(CountListBox, &QListWidget::currentRowChanged, this, &TForm_DBChart::CountListBoxClick,
            Qt::UniqueConnection);
    selectKind(kind);
}

void TForm_DBChart::CountListBoxClick() {
    if (CountListBox->currentRow() >= 0)
        selectKind(CountListBox->currentRow());
}

void TForm_DBChart::selectKind(int kind) {
    const charts::ChartKind& k = charts::kinds().at(kind);
    m_legendKey = k.legendKey;
    setTitles(k.title);
    // The bars stand side by side over one category named after the kind.
    m_categories->setCategories({k.item});
    m_groups.clear();
    try {
        m_groups = store::countEmployees(m_db, k.column, k.grouping);
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("打开图型查询出错"), this);
    }
    redraw();
}

void TForm_DBChart::setTitles(const QString& title) {
    m_title = title;
    // The chart reads its title as rich text; a typed title is plain text, tags,
    // ampersands and runs of blanks shown as typed.
    QString shown = title.toHtmlEscaped();
    shown.replace(QLatin1Char(' '), QChar(QChar::Nbsp));
    DBChart1->chart()->setTitle(shown);
    DBChart2->chart()->setTitle(shown);
}

void TForm_DBChart::redraw() {
    qint64 total = 0;
    qint64 largest = 0;
    for (const store::ChartGroup& g : m_groups) {
        total += g.count;
        largest = qMax(largest, g.count);
    }

    Series1->clear();
    Series2->clear();
    QList<QPieSlice*> slices;
    QList<QBarSet*> sets;
    for (int i = 0; i < m_groups.size(); ++i) {
        const store::ChartGroup& g = m_groups[i];
        auto* slice = new QPieSlice(
            charts::legendLine(m_legendKey, g, total, charts::ChartStyle::Pie), double(g.count));
        slice->setLabelVisible(false);
        slice->setColor(groupColour(i));
        slice->setBorderColor(Qt::white);
        slices << slice;
        // One set per group, so that the legend has a line for every bar.
        auto* set = new QBarSet(charts::legendLine(m_legendKey, g, total, charts::ChartStyle::Bar));
        set->append(double(g.count));
        set->setColor(groupColour(i));
        set->setBorderColor(groupColour(i).darker(130));
        set->setLabelColor(Qt::black);
        sets << set;
    }
    Series1->append(slices);
    Series2->append(sets);
    QList<ChartColumnLegend::Entry> pieLines;
    for (QPieSlice* slice : std::as_const(slices))
        pieLines.append({slice->color(), slice->label()});
    m_legend1->setEntries(pieLines);
    QList<ChartColumnLegend::Entry> barLines;
    for (QBarSet* set : std::as_const(sets))
        barLines.append({set->color(), set->label()});
    m_legend2->setEntries(barLines);
    // Counts side by side would run into each other over many narrow bars: they
    // stand upright then, the no-break blanks in front lifting them clear of the bar,
    // which Qt centres the turned label on.
    const bool upright = m_groups.size() > 12;
    Series2->setLabelsAngle(upright ? -90 : 0);
    Series2->setLabelsFormat(upright ? QString(4, QChar(0x00A0)) + QStringLiteral("@value")
                                     : QStringLiteral("@value"));
    // Room above the tallest bar for its count.
    m_values->setRange(0, largest > 0 ? double(largest) * 1.12 : 1.0);
    m_values->applyNiceNumbers();
    fitBarChart();
}

void TForm_DBChart::modifetitleClick() {
    const QString title = TForm_Edit::editValue(m_title, this);
    setTitles(title);
}

void TForm_DBChart::SavePictureClick() {
    const Prompts::FileChoice choice = Prompts::current().saveFile(
        QStringLiteral("保存图片"), {QStringLiteral("Bitmaps (*.bmp)")}, {}, 0, this);
    if (choice.path.isEmpty())
        return;
    QString path = choice.path;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".bmp");

    QChartView* view = PageControl1->currentIndex() == 0 ? DBChart1 : DBChart2;
    QImage picture(view->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        view->render(&painter);
    }
    // Written beside the target and renamed into place: a failure keeps any
    // earlier file whole and reports why the system refused.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly) && picture.save(&file, "BMP");
    if (written)
        written = file.commit();
    if (!written) {
        const QString reason = file.errorString();
        file.cancelWriting();
        Prompts::current().message(QStringLiteral("图片保存失败：%1").arg(reason), this);
    }
}
