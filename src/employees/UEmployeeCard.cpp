/*
 * Shows the employee cards in a scrollable preview, one page per employee, with paging, zoom,
 * printing and export. On first show, FormShow takes a snapshot of the listed records and the
 * company name, writes it to a file and builds card::Pages. Every later page view, print and
 * export draws on those pages; until they exist, m_pages is null and each command returns at once.
 * placeTools sizes the toolbar to its captions and is rerun when the style, the font or the page
 * count changes. The printer is created on first use and kept, so printer settings carry over to
 * later prints.
 */
#include "employees/UEmployeeCard.h"

#include "common/Clock.h"
#include "common/ErrorReport.h"
#include "common/Modal.h"
#include "common/ProgramFolder.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "employees/CardLayout.h"
#include "employees/CardPages.h"
#include "output/UOutputFile.h"
#include "store/DbError.h"
#include "store/RecordListModel.h"
#include "store/SystemSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

// The preview paints one card's content at a pixel size derived from the zoom percent.
CardPreview::CardPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Preview"));
    // Right clicks go to the scroll box's menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    // This tells Qt that paintEvent covers every pixel, so the background is not erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CardPreview::setContent(card::Content content) {
    m_content = std::move(content);
    update();
}

void CardPreview::setZoom(int percent) {
    // Dividing the dpi by 254 turns tenths of a millimetre into pixels. At 96 dpi and 100 percent,
    // one tenth is about 0.378 px, so a width of 2100 tenths becomes about 794 px.
    const double perTenthMm = logicalDpiX() / 254.0 * percent / 100.0;
    // qMax keeps the widget at least one pixel in each direction, however small the zoom.
    resize(qMax(1, qRound(card::PageWidth * perTenthMm)),
           qMax(1, qRound(card::PageHeight * perTenthMm)));
    update();
}

void CardPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    card::paint(painter, QRectF(rect()), m_content);
}

namespace {

constexpr int ToolTop = 6;
constexpr int ToolHeight = 25;

// With autoDefault off, pressing Enter in the dialog does not click a tool button, which leaves
// the key to NowPage's returnPressed.
QPushButton* toolButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The width button needs to show its caption whole in its font and style
// (style sheets included): the caption plus the frame and padding around the
// text, never less than designed.
int buttonWidth(const QPushButton* button, int designed) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The 200-pixel rectangle is only a probe. Whatever the style leaves outside the contents
    // rectangle is taken as the frame and padding.
    option.rect = QRect(0, 0, 200, ToolHeight);
    const QRect text =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int around = option.rect.width() - text.width();
    // Four pixels of air on either side, as the designed buttons leave.
    return qMax(designed, button->fontMetrics().horizontalAdvance(button->text()) + around + 8);
}

// The width a line edit takes beside its text: frame, text margins and the two
// pixels it keeps on either side of the text.
int lineEditChrome(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(0, 0, 200, ToolHeight - 2);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect text = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // The probe width minus the text rectangle gives the frame. The text margins and the two
    // pixels of air on each side are added to it.
    return option.rect.width() - text.width() + margins.left() + margins.right() + 2 * 2 + 1;
}

// The width of "n/m" and of n alone at their widest for page counts up to count.
int pageTextWidth(const QFontMetrics& metrics, int count, bool withTotal) {
    // The widest digit is measured, so a page box sized for n digits holds any number with that
    // many digits.
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = qMax(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    const int digits = int(QString::number(qMax(1, count)).size());
    // With 120 pages, three digits are needed, so "n/m" reserves six digit widths plus the slash
    // and the page box reserves three.
    return withTotal ? 2 * digits * digit + metrics.horizontalAdvance(QLatin1Char('/'))
                     : digits * digit;
}

// The filters and the default extension used by the save dialog for one export format.
struct FormatDialog {
    QStringList filters;
    QString extension;
};

FormatDialog dialogOf(card::FileFormat format) {
    switch (format) {
    case card::FileFormat::Html:
        return {{QStringLiteral("*.HTML (*.html)"), QStringLiteral("*.HTML (*.html)")},
                QStringLiteral("html")};
    case card::FileFormat::Pdf:
        return {{QStringLiteral("*.pdf (*.pdf)")}, QStringLiteral("pdf")};
    case card::FileFormat::Rtf:
        break;
    }
    // Rtf and any value not handled above get the rtf dialog.
    return {{QStringLiteral("rtf文件 (*.rtf)")}, QStringLiteral("rtf")};
}

} // namespace

// The constructor builds the toolbar, the preview and the right-click menu. It only stores the
// list and the current row; the cards themselves are built when the window is first shown.
TForm_EmployeeCard::TForm_EmployeeCard(store::Database& db, const store::RecordListModel& list,
                                       int currentRow, QWidget* parent)
    : QDialog(parent), m_db(db), m_list(list), m_currentRow(currentRow) {
    setObjectName(QStringLiteral("TForm_EmployeeCard"));
    setWindowTitle(QStringLiteral("职工卡"));
    windowparts::fillBackground(this, windowparts::Face);
    // 686 x 587 with its frame.
    resize(678, 560);

    BTPrvPage = toolButton("BTPrvPage", QStringLiteral("上一页"), this);
    BTNextPage = toolButton("BTNextPage", QStringLiteral("下一页"), this);
    BTPinterSet = toolButton("BTPinterSet", QStringLiteral("打印设置"), this);
    BTPrinting = toolButton("BTPrinting", QStringLiteral("打印"), this);
    BitBtn4 = toolButton("BitBtn4", QStringLiteral("全部打印"), this);
    BitBtn1 = toolButton("BitBtn1", QStringLiteral("放大"), this);
    BitBtn2 = toolButton("BitBtn2", QStringLiteral("缩小"), this);
    BitBtn3 = toolButton("BitBtn3", QStringLiteral("实际大小"), this);
    BBOutToFile = toolButton("BBOutToFile", QStringLiteral("导出至文件"), this);
    Label1 = new QLabel(QStringLiteral("当前页："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    NowPage = new QLineEdit(this);
    NowPage->setObjectName(QStringLiteral("NowPage"));
    LBPage = new QLabel(this);
    LBPage->setObjectName(QStringLiteral("LBPage"));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The top 40 pixels are left for the toolbar; resizeEvent keeps that strip when the window
    // changes size.
    ScrollBox1->setGeometry(0, 40, 678, 520);
    ScrollBox1->setToolTip(QStringLiteral("点鼠标右键显示功能菜单"));
    ScrollBox1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    ScrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // With no menu of their own, the viewport and the preview defer right clicks to ScrollBox1,
    // whose custom menu request opens PopupMenu1.
    ScrollBox1->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    Preview = new CardPreview(ScrollBox1);
    ScrollBox1->setWidget(Preview);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu entry connects to a member slot or a lambda. "打印当前页" runs the same slot as the
    // print button.
    auto item = [this](const QString& caption, auto handler) {
        QAction* a = PopupMenu1->addAction(caption);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    item(QStringLiteral("上一页"), &TForm_EmployeeCard::BTPrvPageClick);
    item(QStringLiteral("下一页"), &TForm_EmployeeCard::BTNextPageClick);
    PopupMenu1->addSeparator();
    item(QStringLiteral("打印设置"), &TForm_EmployeeCard::BTPinterSetClick);
    item(QStringLiteral("打印当前页"), &TForm_EmployeeCard::BTPrintingClick);
    item(QStringLiteral("全部打印"), &TForm_EmployeeCard::BitBtn4Click);
    PopupMenu1->addSeparator();
    item(QStringLiteral("放大"), &TForm_EmployeeCard::BitBtn1Click);
    item(QStringLiteral("缩小"), &TForm_EmployeeCard::BitBtn2Click);
    item(QStringLiteral("实际大小"), &TForm_EmployeeCard::BitBtn3Click);
    PopupMenu1->addSeparator();
    item(QStringLiteral("导出到网页HTML"), [this] { exportFile(card::FileFormat::Html); });
    item(QStringLiteral("导出到PDF文件"), [this] { exportFile(card::FileFormat::Pdf); });
    item(QStringLiteral("导出到RTF文本"), [this] { exportFile(card::FileFormat::Rtf); });
    connect(ScrollBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(ScrollBox1->mapToGlobal(pos)); });

    connect(BTPrvPage, &QPushButton::clicked, this, &TForm_EmployeeCard::BTPrvPageClick);
    connect(BTNextPage, &QPushButton::clicked, this, &TForm_EmployeeCard::BTNextPageClick);
    connect(BTPinterSet, &QPushButton::clicked, this, &TForm_EmployeeCard::BTPinterSetClick);
    connect(BTPrinting, &QPushButton::clicked, this, &TForm_EmployeeCard::BTPrintingClick);
    connect(BitBtn4, &QPushButton::clicked, this, &TForm_EmployeeCard::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm_EmployeeCard::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm_EmployeeCard::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm_EmployeeCard::BitBtn3Click);
    connect(BBOutToFile, &QPushButton::clicked, this, &TForm_EmployeeCard::BBOutToFileClick);
    connect(NowPage, &QLineEdit::returnPressed, this, &TForm_EmployeeCard::NowPageReturn);

    // At this point no pages exist, so the page boxes are sized for one digit. FormShow reruns
    // placeTools once it knows the real count.
    placeTools();
    setZoom(100);
}

TForm_EmployeeCard::~TForm_EmployeeCard() = default;

void TForm_EmployeeCard::placeTools() {
    // The designed widths where the captions fit; wider where the font or a
    // skin needs it, the later tools moving right.
    const std::pair<QPushButton*, int> buttons[] = {
        {BTPrvPage, 55}, {BTNextPage, 55}, {BTPinterSet, 55}, {BTPrinting, 55}, {BitBtn4, 55},
        {BitBtn1, 55},   {BitBtn2, 55},    {BitBtn3, 55},     {BBOutToFile, 65}};
    // The buttons are laid side by side from x = 0. Each one takes its computed width, and x runs
    // on to the page controls.
    int x = 0;
    for (const auto& [button, designed] : buttons) {
        const int w = buttonWidth(button, designed);
        button->setGeometry(x, ToolTop, w, ToolHeight);
        x += w;
    }
    // This leaves a fixed 39-pixel gap between the last button and the "当前页：" label.
    x += 39;
    const int labelWidth =
        qMax(48, Label1->fontMetrics().horizontalAdvance(Label1->text()) +
                     Label1->contentsMargins().left() + Label1->contentsMargins().right() + 1);
    Label1->setGeometry(x, ToolTop, labelWidth, ToolHeight);
    x += labelWidth;
    // The page box and the label hold the largest page number whole.
    const int count = pageCount();
    const int boxWidth =
        qMax(33, pageTextWidth(NowPage->fontMetrics(), count, false) + lineEditChrome(NowPage));
    NowPage->setGeometry(x, ToolTop + 1, boxWidth, ToolHeight - 2);
    // The label after the box shows "n/m"; 10 px of margin follows it before the minimum window
    // width.
    x += boxWidth + 7;
    const int pageWidth = pageTextWidth(LBPage->fontMetrics(), count, true) + 2;
    LBPage->setGeometry(x, ToolTop, pageWidth, ToolHeight);
    x += pageWidth + 10;
    // Narrowing the window never hides a tool.
    setMinimumWidth(x);
    if (width() < x)
        resize(x, height());
}

void TForm_EmployeeCard::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A change of style or font changes the text widths, so every tool is placed again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        placeTools();
}

QString TForm_EmployeeCard::snapshotPath() {
    // The snapshot file lives in the data folder under the program folder, and each new show
    // overwrites it.
    return ProgramFolder::path() + QStringLiteral("/data/demo.ndr");
}

int TForm_EmployeeCard::pageCount() const {
    // The count is 0 before FormShow has built the pages, and it stays 0 when FormShow closed the
    // window early.
    return m_pages ? m_pages->count() : 0;
}

QPrinter& TForm_EmployeeCard::printer() {
    if (!m_printer) {
        // The printer is created only on first use, at high resolution, on A4 portrait paper.
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageSize(QPageSize(QPageSize::A4));
        m_printer->setPageOrientation(QPageLayout::Portrait);
        // The card keeps its own margins.
        m_printer->setFullPage(true);
        m_printer->setDocName(QStringLiteral("职工卡"));
    }
    return *m_printer;
}

void TForm_EmployeeCard::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The preview grows with the window; the buttons stay where they are.
    ScrollBox1->setGeometry(0, 40, width(), qMax(0, height() - 40));
}

void TForm_EmployeeCard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_shown makes FormShow run only once. Spontaneous show events, which the window system
    // sends, are skipped.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
    }
}

void TForm_EmployeeCard::FormShow() {
    auto closeLater = [this] {
        // Closed once the modal loop runs; closing while being shown would leave
        // the loop waiting for a window that is gone.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    };
    // An empty list gives a message and closes the window before any database read.
    if (m_list.rowCount() == 0) {
        Prompts::current().message(QStringLiteral("当前没有职工记录，无法生成职工卡"), this);
        closeLater();
        return;
    }
    card::Snapshot snapshot;
    QString company;
    try {
        // A database error while reading the records or the settings is reported, and the window
        // closes.
        snapshot = card::takeSnapshot(m_db, m_list.query());
        company = store::SystemSettings::load(m_db).corpName;
    } catch (const store::DbError&) {
        reportCurrentException(this);
        closeLater();
        return;
    }
    // The snapshot is read afresh through the list's query, so its own count is checked again.
    if (snapshot.count() == 0) {
        Prompts::current().message(QStringLiteral("当前没有职工记录，无法生成职工卡"), this);
        closeLater();
        return;
    }
    // The file is a by-product: the cards work from the copy in memory, so a
    // file that cannot be written is reported and the window goes on.
    try {
        card::writeSnapshot(snapshotPath(), snapshot);
    } catch (const card::SnapshotError& e) {
        Prompts::current().message(QStringLiteral("职工卡快照文件 %1 无法写入：%2")
                                       .arg(QDir::toNativeSeparators(snapshotPath()), e.text()),
                                   this);
    }
    // Today's date is taken once, here, for all the cards built from this snapshot.
    m_pages = std::make_unique<card::Pages>(m_db, std::move(snapshot), company, Clock::today());

    const int m = m_pages->count();
    // m_currentRow is zero-based, so row 0 shows page 1. With 3 pages, row 4 clamps to page 3, and
    // a negative row clamps to page 1.
    m_currentRowPage = qBound(1, m_currentRow + 1, m);
    placeTools();
    // The total in LBPage is set once here. Paging afterwards updates only NowPage.
    LBPage->setText(QStringLiteral("%1/%2").arg(m_currentRowPage).arg(m));
    showPage(m_currentRowPage);
}

void TForm_EmployeeCard::showPage(int page) {
    if (!m_pages)
        return;
    // The requested page is clamped: 0 shows page 1, and 99 out of 12 shows page 12.
    m_shownPage = qBound(1, page, m_pages->count());
    NowPage->setText(QString::number(m_shownPage));
    // If building the content fails, the error is reported. NowPage and m_shownPage already hold
    // the new page, while the preview keeps its previous content.
    try {
        Preview->setContent(m_pages->content(m_shownPage));
    } catch (const store::DbError&) {
        reportCurrentException(this);
    }
}

std::optional<int> TForm_EmployeeCard::pageInBox() {
    bool ok = false;
    // The text is trimmed before it is read, so "12 " is accepted. "abc" gives a message and
    // restores the shown page number in the box.
    const int value = NowPage->text().trimmed().toInt(&ok);
    if (ok)
        return value;
    Prompts::current().message(
        QStringLiteral("当前页“%1”不是页码，请输入数字").arg(NowPage->text()), this);
    NowPage->setText(QString::number(m_shownPage));
    return std::nullopt;
}

void TForm_EmployeeCard::BTNextPageClick() {
    if (!m_pages)
        return;
    if (const std::optional<int> value = pageInBox())
        showPage(*value < m_pages->count() ? *value + 1 : 1);
}

void TForm_EmployeeCard::BTPrvPageClick() {
    if (!m_pages)
        return;
    if (const std::optional<int> value = pageInBox())
        showPage(*value > 1 ? *value - 1 : m_pages->count());
}

void TForm_EmployeeCard::NowPageReturn() {
    if (!m_pages)
        return;
    if (const std::optional<int> value = pageInBox())
        showPage(*value);
}

void TForm_EmployeeCard::setZoom(int percent) {
    m_zoom = percent;
    Preview->setZoom(percent);
}

void TForm_EmployeeCard::BitBtn1Click() {
    // Zoom in has no upper limit.
    setZoom(m_zoom + 10);
}

void TForm_EmployeeCard::BitBtn2Click() {
    // Zoom starts at 100 and moves in steps of 10, so it stops at 10 percent; at that point the
    // button does nothing.
    if (m_zoom > 10)
        setZoom(m_zoom - 10);
}

void TForm_EmployeeCard::BitBtn3Click() {
    setZoom(100);
}

void TForm_EmployeeCard::BTPinterSetClick() {
    // The settings chosen here stay in m_printer for every later print.
    Prompts::current().printerSetup(printer(), this);
}

void TForm_EmployeeCard::print(const QList<int>& pages) {
    if (!m_pages)
        return;
    // Printing to paper with no printer installed: Qt would fall back to a PDF
    // without a file name and fail without saying why.
    if (printer().outputFileName().isEmpty() && QPrinterInfo::availablePrinters().isEmpty()) {
        Prompts::current().message(QStringLiteral("打印失败：没有可用的打印机"), this);
        return;
    }
    try {
        // The progress counts the cards to print, one for each listed page.
        ProgressRun progress(QStringLiteral("正在打印职工卡"), QStringLiteral("张"), pages.size(),
                             this);
        const QString file = printer().outputFileName();
        if (file.isEmpty()) {
            // When printing to paper, printPages gets a callback that aborts the printer job.
            card::printPages(printer(), *m_pages, pages, &progress, [this] { printer().abort(); });
        } else {
            // Printing to a file ends as an export does: the file appears only
            // when every page is in it.
            const auto keepName = qScopeGuard([this, file] { printer().setOutputFileName(file); });
            card::writePdfFile(file, [&](const QString& work) {
                printer().setOutputFileName(work);
                return card::printPages(printer(), *m_pages, pages, &progress);
            });
        }
    } catch (const card::OutputError& e) {
        Prompts::current().message(QStringLiteral("打印失败：%1").arg(e.text()), this);
    } catch (const store::DbError&) {
        reportCurrentException(this);
    }
}

void TForm_EmployeeCard::BTPrintingClick() {
    // The card of the main list's current row, whichever page is shown.
    print({m_currentRowPage});
}

void TForm_EmployeeCard::BitBtn4Click() {
    QList<int> all;
    // The list holds pages 1 through pageCount. With no pages, the list stays empty, and print
    // returns at its m_pages check.
    for (int n = 1; n <= pageCount(); ++n)
        all.append(n);
    print(all);
}

void TForm_EmployeeCard::exportFile(card::FileFormat format) {
    if (!m_pages)
        return;
    const FormatDialog d = dialogOf(format);
    const Prompts::FileChoice choice = Prompts::current().saveFile(
        QStringLiteral("导出职工卡"), d.filters, ProgramFolder::path() + QLatin1Char('/'), 0, this);
    if (choice.path.isEmpty())
        return;
    QString path = choice.path;
    // The extension is added only when the name has none: "card" becomes "card.pdf", while
    // "card.txt" is kept as it is, even for a PDF.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + d.extension;
    bool written = false;
    try {
        ProgressRun progress(QStringLiteral("正在导出到 %1").arg(QFileInfo(path).fileName()),
                             QStringLiteral("张"), m_pages->count(), this);
        written = card::writeFile(path, format, *m_pages, &progress);
    } catch (const AppError&) {
        Prompts::current().message(QStringLiteral("保存失败！"), this);
        return;
    }
    // Stopped by the operator: no file, nothing more to say.
    if (written)
        Prompts::current().message(QStringLiteral("保存成功！"), this);
}

void TForm_EmployeeCard::BBOutToFileClick() {
    TForm_OutputFile choice(this);
    modal::run(choice);
    // Choices 1, 2 and 3 export to HTML, PDF and RTF. Any other value leaves the window as it is.
    switch (choice.outputChoice()) {
    case 1:
        exportFile(card::FileFormat::Html);
        break;
    case 2:
        exportFile(card::FileFormat::Pdf);
        break;
    case 3:
        exportFile(card::FileFormat::Rtf);
        break;
    default:
        break;
    }
}
