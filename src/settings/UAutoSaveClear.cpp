/*
 * Shows the saved preset entries of three categories, one list per tab, and deletes one selected
 * entry or clears a whole category in the preset store. The kPages table ties each tab index to
 * its category and messages. The constructor builds the tabs in that order and FormCreate fills
 * each list from PrepSetStore::names. m_page follows the tab's currentChanged signal and picks the
 * table row and the list the buttons act on. The store is changed first, and a list is only
 * updated when the store call did not throw.
 */
#include "settings/UAutoSaveClear.h"

#include "common/ErrorReport.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "store/DbError.h"
#include "store/PrepSetStore.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// One row per tab: the category the store calls use, the tab caption, the message after clearing
// and the message when nothing is selected.
struct Page {
    int category;
    const char* caption;
    const char* cleared;
    const char* noSelection;
};
// The second page holds category 10 and the third 9.
const Page kPages[3] = {
    {store::PrepSetStore::Bank, "银行类型", "银行类型已经清空", "请选择你要删除的银行名称"},
    {store::PrepSetStore::School, "毕业院校", "毕业院校已经清空", "请选择你要删除的毕业院校名称"},
    {store::PrepSetStore::NativePlace, "籍贯", "籍贯已经清空", "请选择你要删除的籍贯名称"},
};
} // namespace

TForm_AutoSave::TForm_AutoSave(store::Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_AutoSave"));
    setWindowTitle(QStringLiteral("资料自动保存项"));
    setFixedSize(460, 300);
    windowparts::fillBackground(this, Qt::white);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 8, 250, 284);
    // Pointers to the members let one loop create TS1..TS3 and ListBox1..ListBox3, so tab i always
    // matches kPages[i].
    QWidget** pages[3] = {&TS1, &TS2, &TS3};
    QListWidget** lists[3] = {&ListBox1, &ListBox2, &ListBox3};
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TS%1").arg(i + 1));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* list = new QListWidget(page);
        list->setObjectName(QStringLiteral("ListBox%1").arg(i + 1));
        layout->addWidget(list);
        PageControl1->addTab(page, QString::fromUtf8(kPages[i].caption));
        *pages[i] = page;
        *lists[i] = list;
    }

    // The hint is split over three labels at fixed positions, 22 pixels apart.
    const QString hint[3] = {QStringLiteral("使用时间长了之后，可能有一"),
                             QStringLiteral("些没用的项目需要清理，请选择"),
                             QStringLiteral("＂删除＂或＂清空＂。")};
    QLabel** labels[3] = {&Label1, &Label2, &Label3};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(hint[i], this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setGeometry(270, 40 + i * 22, 185, 20);
        *labels[i] = label;
    }

    Button1 = new QPushButton(QStringLiteral("删　 除"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(320, 170, 85, 28);
    Button2 = new QPushButton(QStringLiteral("清　 空"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(320, 212, 85, 28);
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    connect(PageControl1, &QTabWidget::currentChanged, this, &TForm_AutoSave::PageControl1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm_AutoSave::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm_AutoSave::Button2Click);

    // Runs after the connects, so the lists and m_page are set up with the signals already wired.
    FormCreate();
}

void TForm_AutoSave::FormCreate() {
    ListBox1->clear();
    ListBox2->clear();
    ListBox3->clear();
    try {
        const store::PrepSetStore presets(m_db);
        QListWidget* lists[3] = {ListBox1, ListBox2, ListBox3};
        for (int i = 0; i < 3; ++i)
            lists[i]->addItems(presets.names(kPages[i].category));
    } catch (...) {
        reportCurrentException(this);
    }
    // setCurrentIndex emits currentChanged only when the index changes, so m_page is also reset
    // here.
    PageControl1->setCurrentIndex(0);
    m_page = 0;
}

void TForm_AutoSave::PageControl1Change(int index) {
    m_page = index;
}

void TForm_AutoSave::Button1Click() {
    QListWidget* lists[3] = {ListBox1, ListBox2, ListBox3};
    // m_page picks both the list and the kPages row, so the message and category always belong to
    // the visible tab.
    QListWidget* list = lists[m_page];
    const auto selected = list->selectedItems();
    if (selected.isEmpty()) {
        Prompts::current().message(QString::fromUtf8(kPages[m_page].noSelection), this);
        return;
    }
    // Only the first selected item is used; a QListWidget's default single selection gives at most
    // one.
    const QString name = selected.first()->text();
    try {
        // Only this page's category: a fixed preset of the same text stays.
        store::PrepSetStore(m_db).remove(kPages[m_page].category, name);
    } catch (...) {
        reportCurrentException(this);
        return;
    }
    // Every equal entry of the category is gone, so none may stay listed.
    for (int row = list->count() - 1; row >= 0; --row)
        if (list->item(row)->text() == name)
            delete list->takeItem(row);
    // The list would choose the neighbour, and a second press would delete it unasked.
    list->clearSelection();
}

void TForm_AutoSave::Button2Click() {
    QListWidget* lists[3] = {ListBox1, ListBox2, ListBox3};
    try {
        store::PrepSetStore(m_db).clear(kPages[m_page].category);
    } catch (...) {
        reportCurrentException(this);
        return;
    }
    // The list is emptied only after the store call succeeded; a failure returns above and leaves
    // the list as it was.
    lists[m_page]->clear();
    Prompts::current().message(QString::fromUtf8(kPages[m_page].cleared), this);
}
