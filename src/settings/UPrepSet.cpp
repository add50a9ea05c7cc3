/*
 * Builds eight identical groups, one per preset category, and keeps their lists in step with the
 * preset store. Each group has a list, a text box and add and delete buttons. The constructor lays
 * the groups out and binds each group's signals to its own category index. It then calls FormShow,
 * which fills every list from the store. Adding writes the name to the store and appends it to the
 * list without rereading. Deleting removes the name in the store, then clears and reloads that
 * category's list. Each store call goes through a new PrepSetStore over the shared database.
 */
#include "settings/UPrepSet.h"

#include "common/ErrorReport.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "settings/SettingsRules.h"
#include "store/DbError.h"
#include "store/PrepSetStore.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
// A group's box caption and the example entries shown as its list's tooltip.
struct Group {
    const char* caption;
    const char* hint;
};
// Entry i belongs to preset category i, so this order must match the store's category numbers 0 to
// 7.
const Group kGroups[TForm_PrepSet::GroupCount] = {
    {"职工类型", "如：在职，离职，辞职"},     {"职称类型", "如：工程师、高级工程师、会计师"},
    {"职务类型", "如：主管、文员、跟单员"},   {"政治面貌", "如：共产党员、共青团员、群众"},
    {"民族类型", "如：汉、壮、苗"},           {"教育程度", "如大学、大专"},
    {"工资制度", "如：日薪制、月薪制、计件"}, {"合同类型", "如：一年、三年"},
};
} // namespace

TForm_PrepSet::TForm_PrepSet(store::Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_PrepSet"));
    setWindowTitle(QStringLiteral("个人资料输入预设置"));
    setFixedSize(672, 446);
    windowparts::fillBackground(this, windowparts::Face);

    QFont listFont(QStringLiteral("宋体"));
    listFont.setPixelSize(13);
    for (int i = 0; i < GroupCount; ++i) {
        const int n = i + 1;
        auto* box = new QGroupBox(QString::fromUtf8(kGroups[i].caption), this);
        box->setObjectName(QStringLiteral("GroupBox%1").arg(n));
        // Four columns 168 pixels apart in two rows: groups 0 to 3 at y 8, groups 4 to 7 at y 224;
        // for example i = 5 gives x 8 + 1 × 168 = 176, y 224.
        box->setGeometry(8 + (i % 4) * 168, i < 4 ? 8 : 224, 150, 209);
        GroupBox[i] = box;

        ListBox[i] = new QListWidget(box);
        ListBox[i]->setObjectName(QStringLiteral("ListBox%1").arg(n));
        ListBox[i]->setGeometry(6, 20, 138, 129);
        ListBox[i]->setFont(listFont);
        ListBox[i]->setToolTip(QString::fromUtf8(kGroups[i].hint));

        Edit[i] = new QLineEdit(box);
        Edit[i]->setObjectName(QStringLiteral("Edit%1").arg(n));
        Edit[i]->setGeometry(6, 153, 138, 22);

        Add[i] = new QPushButton(QStringLiteral("添加"), box);
        Add[i]->setObjectName(QStringLiteral("add%1").arg(n));
        Add[i]->setGeometry(6, 179, 66, 24);
        Delete[i] = new QPushButton(QStringLiteral("删除"), box);
        Delete[i]->setObjectName(QStringLiteral("BitBtn%1").arg(2 * n));
        Delete[i]->setGeometry(78, 179, 66, 24);
        // With no auto-default button, Enter in a group's box adds the entry once, through
        // returnPressed, and does not also click a button.
        Add[i]->setAutoDefault(false);
        Delete[i]->setAutoDefault(false);

        // i is captured by value, so every group's handlers pass their own category.
        connect(Add[i], &QPushButton::clicked, this, [this, i] { AddClick(i); });
        connect(Edit[i], &QLineEdit::returnPressed, this, [this, i] { AddClick(i); });
        connect(Delete[i], &QPushButton::clicked, this, [this, i] { DeleteClick(i); });
    }
    FormShow();
}

void TForm_PrepSet::FormShow() {
    // Clearing first keeps a second call from listing every entry twice.
    for (QListWidget* list : ListBox)
        list->clear();
    // One try covers all categories: a failure stops loading there, leaves the later lists empty
    // and shows a single message.
    try {
        for (int category = 0; category < GroupCount; ++category)
            LoadPresetList(category);
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("打开预设表失败，请重启程序、"), this);
    }
}

void TForm_PrepSet::LoadPresetList(int category) {
    ListBox[category]->addItems(store::PrepSetStore(m_db).names(category));
}

void TForm_PrepSet::InsertPreset(int category, const QString& name) {
    store::PrepSetStore(m_db).add(category, name);
}

void TForm_PrepSet::DeletePreset(int category, const QString& name) {
    store::PrepSetStore(m_db).remove(category, name);
}

void TForm_PrepSet::AddClick(int category) {
    QLineEdit* edit = Edit[category];
    // The trimmed text is both checked and stored; category 0 gets its own wording when the check
    // fails.
    const QString name = edit->text().trimmed();
    if (!settings::isValidSettingText(name)) {
        Prompts::current().message(category == 0 ? QStringLiteral("请输入名称")
                                                 : QStringLiteral("请输入正确的名称"),
                                   this);
        edit->setFocus();
        return;
    }
    try {
        InsertPreset(category, name);
    } catch (...) {
        reportCurrentException(this);
        return;
    }
    edit->clear();
    // The list is not reloaded: the new name goes at its end, whatever order the store gives on
    // the next load.
    ListBox[category]->addItem(name);
    edit->setFocus();
}

void TForm_PrepSet::DeleteClick(int category) {
    QListWidget* list = ListBox[category];
    const auto selected = list->selectedItems();
    if (selected.isEmpty()) {
        Prompts::current().message(QStringLiteral("请选择你要删除的类型"), this);
    } else {
        try {
            // Only the first selected item's text is passed, and the store is asked by name, not
            // by row.
            DeletePreset(category, selected.first()->text());
        } catch (const store::DbError&) {
            Prompts::current().message(QStringLiteral("您的操作有误，请选择您要删除的部门"), this);
            return;
        }
    }
    // Also reached when nothing was selected; a failed delete has already returned without
    // reloading.
    list->clear();
    try {
        LoadPresetList(category);
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("打开预设表失败，请重启程序、"), this);
    }
}
