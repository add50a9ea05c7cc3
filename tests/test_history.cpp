// The six history windows: the steps they share, run against every kind, and
// each kind's own checks and steps.
#include "HistoryFixture.h"

#include "common/TextRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace hf;

namespace {

void addKindRows() {
    QTest::addColumn<int>("kind");
    for (int k = Family; k <= WorkStoy; ++k)
        QTest::newRow(KindNames[k]) << k;
}

QStringList gridColumn(HistoryWindow& w, int column) {
    QStringList result;
    for (int r = 0; r < w.list->rowCount(); ++r)
        result << w.list->data(w.list->index(r, column)).toString();
    return result;
}

int markerColumn(HistoryWindow& w, Kind k) {
    return w.list->columnIndex(traits(k).markerColumn);
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    // ---- the steps every kind shares ------------------------------------------

    void opensOnTheEmployeesRecords_data() { addKindRows(); }
    void opensOnTheEmployeesRecords() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        f.seed(k, Li.id, "乙");
        f.seed(k, Zhang.id, "丙");
        auto w = open(k, f.db(), Zhang);
        QCOMPARE(w->Edit1->text(), Zhang.id);
        QVERIFY(!w->Edit1->isEnabled());
        QCOMPARE(w->saveButton->text(), QStringLiteral("确定"));
        QCOMPARE(gridColumn(*w, markerColumn(*w, k)), (QStringList{"甲", "丙"}));
        for (QDateEdit* d : w->findChildren<QDateEdit*>())
            QCOMPARE(d->date(), d->objectName() == "StopAwardDateTime" ? Today.addDays(7) : Today);
        QCOMPARE(f.prompts.log, QStringList());
    }

    // Inserting: the record is stored for the window employee, quotes and all,
    // and listed; the window is back in add mode.
    void saveInserts_data() { addKindRows(); }
    void saveInserts() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        auto w = open(k, f.db(), Zhang);
        fillValid(k, *w, "O'Neil");
        w->saveButton->click();
        QCOMPARE(f.prompts.log, traits(k).inserted);
        QCOMPARE(f.markers(k), (QStringList{"甲", "O'Neil"}));
        const qint64 key = f.lastKey(k);
        QCOMPARE(f.value(k, key, traits(k).table->employeeColumn).toString(), Zhang.id);
        QCOMPARE(gridColumn(*w, markerColumn(*w, k)), (QStringList{"甲", "O'Neil"}));
        QCOMPARE(w->saveButton->text(), QStringLiteral("确定"));
        QVERIFY(!w->isUpdateMode());
    }

    void saveFailureShowsTheKindsMessage_data() { addKindRows(); }
    void saveFailureShowsTheKindsMessage() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        auto w = open(k, f.db(), Zhang);
        f.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN "
                                   "SELECT RAISE(ABORT, 'refused'); END")
                        .arg(traits(k).table->name));
        fillValid(k, *w, "甲");
        w->saveButton->click();
        QCOMPARE(f.prompts.log, traits(k).insertFailed);
        QCOMPARE(f.count(*traits(k).table), 0);
    }

    void loadFailureShowsTheKindsMessage_data() { addKindRows(); }
    void loadFailureShowsTheKindsMessage() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO gone").arg(traits(k).table->name));
        auto w = open(k, f.db(), Zhang);
        QCOMPARE(f.prompts.log, traits(k).loadFailed);
        QCOMPARE(w->list->rowCount(), 0);
    }

    void editAndDeleteWithAnEmptyList_data() { addKindRows(); }
    void editAndDeleteWithAnEmptyList() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Li.id, "乙");
        auto w = open(k, f.db(), Zhang);
        w->editButton->click();
        QCOMPARE(f.prompts.log, QStringList{traits(k).editEmpty});
        QVERIFY(!w->isUpdateMode());
        f.prompts.clear();
        w->deleteButton->click();
        QCOMPARE(f.prompts.log, traits(k).deleteEmpty);
        QCOMPARE(f.count(*traits(k).table), 1);
    }

    // Declined, nothing is deleted; confirmed, exactly the selected record. Kinds
    // that reload after a delete run their load step whatever the answer.
    void deleteDeclinedAndConfirmed_data() { addKindRows(); }
    void deleteDeclinedAndConfirmed() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        f.seed(k, Zhang.id, "乙");
        f.seed(k, Zhang.id, "丙");
        auto w = open(k, f.db(), Zhang);
        selectRow(*w, 1);
        QDateEdit* date = w->findChild<QDateEdit*>();
        date->setDate(QDate(2000, 1, 1));
        f.prompts.confirmAnswers << false;
        w->deleteButton->click();
        QCOMPARE(f.prompts.log, QStringList{"confirm: 您确定要删除此记录吗？"});
        QCOMPARE(f.markers(k), (QStringList{"甲", "乙", "丙"}));
        const bool reloads = traits(k).deleteReloads;
        QCOMPARE(date->date(), reloads ? Today : QDate(2000, 1, 1));

        f.prompts.clear();
        selectRow(*w, 1);
        f.prompts.confirmAnswers << true;
        w->deleteButton->click();
        QCOMPARE(f.prompts.log, (QStringList{"confirm: 您确定要删除此记录吗？", "记录已删除"}));
        QCOMPARE(f.markers(k), (QStringList{"甲", "丙"}));
        QCOMPARE(gridColumn(*w, markerColumn(*w, k)), (QStringList{"甲", "丙"}));
    }

    // After "显示全部记录", editing a record of another employee makes him the
    // window employee: the update rewrites that record and the list shows his.
    void showAllThenEditAnotherEmployeesRecord_data() { addKindRows(); }
    void showAllThenEditAnotherEmployeesRecord() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        const qint64 other = f.seed(k, Li.id, "乙");
        auto w = open(k, f.db(), Zhang);
        const QString title = w->windowTitle();
        w->showAllButton->click();
        QCOMPARE(gridColumn(*w, markerColumn(*w, k)), (QStringList{"甲", "乙"}));
        selectRow(*w, 1);
        w->editButton->click();
        QCOMPARE(w->Edit1->text(), Li.id);
        QCOMPARE(w->saveButton->text(), traits(k).updateCaption);
        QCOMPARE(textOf(w->findChild<QWidget*>(traits(k).markerBox)), QStringLiteral("乙"));
        fillValid(k, *w, "乙改");
        w->saveButton->click();
        QCOMPARE(f.prompts.log, traits(k).updated);
        QCOMPARE(f.markers(k), (QStringList{"甲", "乙改"}));
        QCOMPARE(f.value(k, other, traits(k).table->employeeColumn).toString(), Li.id);
        QCOMPARE(gridColumn(*w, markerColumn(*w, k)), QStringList{"乙改"});
        QCOMPARE(w->saveButton->text(), QStringLiteral("确定"));
        QCOMPARE(w->windowTitle(), title); // still names the first employee
    }

    // "编辑记录" on A, a click on B, then "更新": A is rewritten, B is not.
    void updateRewritesTheRecordEditLoaded_data() { addKindRows(); }
    void updateRewritesTheRecordEditLoaded() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        f.seed(k, Zhang.id, "乙");
        auto w = open(k, f.db(), Zhang);
        selectRow(*w, 0);
        w->editButton->click();
        selectRow(*w, 1);
        fillValid(k, *w, "甲改");
        w->saveButton->click();
        QCOMPARE(f.markers(k), (QStringList{"甲改", "乙"}));
    }

    // The loaded record deleted (by the grid's own Ctrl+Delete) before "更新":
    // nothing is stored and the window says so.
    void updateOfARecordDeletedMeanwhile_data() { addKindRows(); }
    void updateOfARecordDeletedMeanwhile() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        f.seed(k, Zhang.id, "乙");
        auto w = open(k, f.db(), Zhang);
        selectRow(*w, 0);
        w->editButton->click();
        f.prompts.confirmAnswers << true;
        QTest::keyClick(w->grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(f.prompts.log, QStringList{"confirm: Delete record?"});
        QCOMPARE(f.markers(k), QStringList{"乙"});
        QCOMPARE(w->list->rowCount(), 1);

        f.prompts.clear();
        fillValid(k, *w, "甲改");
        w->saveButton->click();
        QCOMPARE(f.prompts.log, QStringList{"此记录已被删除，无法更新"});
        QCOMPARE(f.markers(k), QStringList{"乙"});
        QCOMPARE(w->saveButton->text(), QStringLiteral("确定"));
    }

    void pick_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("choice"); // an employee number, or empty to close the picker
        for (int k = Family; k <= WorkStoy; ++k) {
            QTest::addRow("%s, same employee", KindNames[k]) << k << Zhang.id;
            QTest::addRow("%s, another", KindNames[k]) << k << Li.id;
            QTest::addRow("%s, closed", KindNames[k]) << k << QString();
        }
    }
    void pick() {
        QFETCH(int, kind);
        QFETCH(QString, choice);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        f.seed(k, Li.id, "乙");
        auto w = open(k, f.db(), Zhang);
        const QString title = w->windowTitle();
        int picks = 0;
        modal::setHook([&](QDialog& d) {
            auto* picker = qobject_cast<TForm_SelectEmployee*>(&d);
            if (!picker)
                return int(QDialog::Rejected);
            ++picks;
            picker->show();
            if (choice.isEmpty())
                return int(QDialog::Rejected);
            picker->DBGrid1->setCurrentIndex(
                picker->ADOQSelectEmployee->index(choice == Zhang.id ? 0 : 1, 0));
            picker->SpeedButton1->click();
            return picker->result();
        });
        w->selectButton->click();
        QCOMPARE(picks, 1);
        QCOMPARE(f.prompts.log, QStringList());
        if (choice != Li.id) {
            QCOMPARE(w->windowTitle(), title);
            QCOMPARE(w->Edit1->text(), Zhang.id);
            QCOMPARE(gridColumn(*w, markerColumn(*w, k)), QStringList{"甲"});
            return;
        }
        QCOMPARE(w->windowTitle(), "编辑职工：李四" + traits(k).pickedSuffix);
        QCOMPARE(w->Edit1->text(), Li.id);
        QCOMPARE(gridColumn(*w, markerColumn(*w, k)), QStringList{"乙"});
        // The kinds that show the employee's departments take the chosen one's.
        if (k == Award) {
            QCOMPARE(w->findChild<QLineEdit*>("Edit2")->text(), Li.firstDept);
            QCOMPARE(w->findChild<QLineEdit*>("Edit3")->text(), Li.secondDept);
        } else if (k == MoveTo) {
            QCOMPARE(w->findChild<QComboBox*>("ComboBox1")->currentText(), Li.firstDept);
            QCOMPARE(w->findChild<QComboBox*>("ComboBox2")->currentText(), Li.secondDept);
        }
    }

    void exportWritesTheListedRecords_data() { addKindRows(); }
    void exportWritesTheListedRecords() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        QTemporaryDir dir;
        f.seed(k, Zhang.id, "甲");
        f.seed(k, Li.id, "乙");
        auto w = open(k, f.db(), Zhang);
        f.prompts.fileAnswers.enqueue({dir.filePath("out"), 1}); // csv
        w->outputButton->click();
        QFile file(dir.filePath("out.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = TextRules::fromGbk(file.readAll());
        QVERIFY2(text.startsWith("\"职工编号\";"), qPrintable(text));
        QVERIFY(text.contains("甲"));
        QVERIFY(!text.contains("乙"));
        QCOMPARE(f.prompts.log, QStringList());
    }
};

QTEST_MAIN(TestHistory)
#include "test_history.moc"
