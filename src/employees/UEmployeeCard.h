#pragma once

#include "employees/CardExport.h"
#include "employees/CardLayout.h"

#include <QDialog>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace card {
class Pages;
}
namespace store {
class Database;
class RecordListModel;
} // namespace store

// The page at the window's zoom, drawn from its card whenever it is painted.
class CardPreview : public QWidget {
public:
    explicit CardPreview(QWidget* parent);
    void setContent(card::Content content);
    const card::Content& content() const { return m_content; }
    // A4 at the screen's resolution, scaled to percent.
    void setZoom(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    card::Content m_content;
};

// The employee cards of the main list, one page per row in list order: preview
// with paging and zoom, printing, and export of every card to HTML, PDF or RTF.
class TForm_EmployeeCard : public QDialog {
    Q_OBJECT
public:
    // list: the main employee list; currentRow: its current row (0-based; -1 when
    // none is current, which counts as the first).
    TForm_EmployeeCard(store::Database& db, const store::RecordListModel& list, int currentRow,
                       QWidget* parent = nullptr);
    ~TForm_EmployeeCard() override;

    QPushButton* BTPrvPage;
    QPushButton* BTNextPage;
    QPushButton* BTPinterSet;
    QPushButton* BTPrinting;
    QPushButton* BitBtn4; // 全部打印
    QPushButton* BitBtn1; // 放大
    QPushButton* BitBtn2; // 缩小
    QPushButton* BitBtn3; // 实际大小
    QPushButton* BBOutToFile;
    QLabel* Label1;
    QLineEdit* NowPage;
    QLabel* LBPage;
    QScrollArea* ScrollBox1;
    QMenu* PopupMenu1;
    CardPreview* Preview; // the page shown, inside ScrollBox1

    // The page the preview shows, the number of pages, the zoom in percent.
    int shownPage() const { return m_shownPage; }
    int pageCount() const;
    int zoom() const { return m_zoom; }
    // The page of the main list's current row: what "打印" prints.
    int currentRowPage() const { return m_currentRowPage; }
    // The printer that "打印设置" sets up and the print commands print on.
    QPrinter& printer();
    // The snapshot file written at each opening.
    static QString snapshotPath();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormShow();
    void BTPrvPageClick();
    void BTNextPageClick();
    void BTPinterSetClick();
    void BTPrintingClick();
    void BitBtn4Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BBOutToFileClick();
    void NowPageReturn();
    void exportFile(card::FileFormat format);
    // Sets the tool row's geometry: every caption and the page numbers whole.
    void placeTools();

    // The number in NowPage, or nothing after telling the operator it is none.
    std::optional<int> pageInBox();
    void showPage(int page);
    void setZoom(int percent);
    void print(const QList<int>& pages);

    store::Database& m_db;
    const store::RecordListModel& m_list;
    int m_currentRow;
    std::unique_ptr<card::Pages> m_pages;
    std::unique_ptr<QPrinter> m_printer;
    int m_shownPage = 0;
    int m_currentRowPage = 0;
    int m_zoom = 100;
    bool m_shown = false;
};
