// Text and CSV files written from the database's UTF-8 bytes are byte for byte
// the files written through QString: the same GBK, the same GB18030 sequences
// for characters GBK lacks, the same doubled quotes, and the same treatment of
// bytes that are not UTF-8.
#include "TestDatabase.h"
#include "output/ExportGrid.h"
#include "output/RecordGrid.h"
#include "store/Database.h"
#include "store/EmployeeListModel.h"

#include <QBuffer>
#include <QTest>

using output::Format;

namespace {

QByteArray written(const output::Grid& grid, Format format) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!output::writeGrid(out, grid, format))
        return "stopped";
    return out.data();
}

// Cell texts as UTF-8, with some byte strings that are not UTF-8 at all.
QList<QByteArray> cellBytes() {
    QList<QByteArray> cells;
    for (const char* t : {"",
                          "plain ASCII",
                          "张三",
                          "€ 欧元",
                          "½ ¼ ©",
                          "한국어",
                          "ḿ",
                          "₹",
                          "😀",
                          "𠀀字",
                          "a😀b😀",
                          "\"引号\"",
                          "say \"hi\"",
                          "tab\there",
                          "line\r\nbreak",
                          "\\ back",
                          "\xEF\xBF\xBD",
                          "\xEF\xBF\xBE",
                          "ß Ω Ж ก",
                          "\xE2\x80\x8B zero width",
                          "？全角",
                          "?",
                          "a?b"})
        cells << QByteArray(t);
    cells << QByteArray("nul\0inside", 10) << QByteArray("\xED\xA0\x80 lone surrogate")
          << QByteArray("\xC0\x80 overlong") << QByteArray("cut \xE4\xB8") << QByteArray("\xFF\xFE")
          << QByteArray("\xF4\x90\x80\x80 past U+10FFFF") << QByteArray("\x80 stray");
    return cells;
}

// A grid of three columns over the cells, readable both ways.
output::Grid bytesGrid(const QList<QByteArray>& bytes) {
    output::Grid g;
    g.columns = {{"第一"}, {"second \"2\""}, {"三"}};
    g.rowCount = bytes.size();
    auto at = [bytes](qsizetype row, qsizetype c) { return bytes[(row + c) % bytes.size()]; };
    g.readRow = [at](qsizetype row, QList<output::Cell>& cells) {
        for (qsizetype c = 0; c < cells.size(); ++c)
            cells[c].text = QString::fromUtf8(at(row, c));
    };
    g.readRowUtf8 = [at](qsizetype row, QList<QByteArrayView>& cells) {
        static QList<QByteArray> keep(3);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            keep[c] = at(row, c);
            cells[c] = keep[c];
        }
    };
    return g;
}

} // namespace

class TestOutputBytes : public QObject {
    Q_OBJECT
private slots:
    void sameBytesBothWays_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("text") << int(Format::Text);
        QTest::newRow("csv") << int(Format::Csv);
    }
    void sameBytesBothWays() {
        QFETCH(int, format);
        output::Grid grid = bytesGrid(cellBytes());
        const QByteArray direct = written(grid, Format(format));
        grid.readRowUtf8 = nullptr;
        const QByteArray viaQString = written(grid, Format(format));
        QCOMPARE(direct, viaQString);
        QVERIFY(direct.contains("\xD5\xC5\xC8\xFD"));      // 张三 in GBK
        QVERIFY(direct.contains("\x80 \xC5\xB7\xD4\xAA")); // € 欧元, € as 0x80
        QVERIFY(direct.contains("\x95\x32\x82\x36"));      // 😀 as its GB18030 sequence
    }

    // The same through a list of the database: the export stream hands over the
    // stored bytes.
    void sameBytesFromTheDatabase() {
        TestDatabase t;
        QList<QByteArray> cells = cellBytes();
        if (TestDatabase::onServer()) {
            // The server's text cannot hold U+0000: such a text is refused with a
            // message that says so, and nothing is stored.
            const QByteArray nul("nul\0inside", 10);
            QVERIFY(cells.removeAll(nul) == 1);
            try {
                t.db().exec("INSERT INTO employee (employee_id, employee_name) VALUES (?, ?)",
                            {"000099", QString::fromUtf8(nul)});
                QFAIL("a text holding U+0000 was stored");
            } catch (const store::DbError& e) {
                QVERIFY2(e.text().contains("U+0000"), qPrintable(e.text()));
            }
            QCOMPARE(t.db().scalar("SELECT count(*) FROM employee").toInt(), 0);
        }
        t.db().transaction([&] {
            for (int i = 0; i < cells.size(); ++i)
                t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_memo) "
                            "VALUES (?, ?, ?)",
                            {QString::asprintf("%06d", i), QString::fromUtf8(cells[i]),
                             QString::fromUtf8(cells[(i + 5) % cells.size()])});
            t.db().exec("INSERT INTO employee (employee_id) VALUES ('null')");
        });
        store::EmployeeListModel model(t.db());
        model.open(store::RecordQuery::all());
        QList<int> columns;
        for (int c = 0; c < model.columnCount(); ++c)
            columns << c;
        for (Format format : {Format::Text, Format::Csv}) {
            output::Grid grid = output::gridFromRecordList(model, columns, "DBGridEhEmployee");
            QVERIFY(grid.readRowUtf8);
            const QByteArray direct = written(grid, format);
            grid.readRowUtf8 = nullptr;
            QCOMPARE(direct, written(grid, format));
            QVERIFY(direct.contains("\xD5\xC5\xC8\xFD"));
        }
    }
};

QTEST_GUILESS_MAIN(TestOutputBytes)
#include "test_output_bytes.moc"
