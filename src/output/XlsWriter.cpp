// A bare BIFF5 worksheet stream: BOF, CODEPAGE, one cell record per cell row by
// row, EOF. The code page record lets readers on any machine decode the GBK
// texts; without it they assume their own default code page.
#include "output/GridWriters.h"

#include <QLocale>

namespace output::detail {

namespace {

constexpr quint16 RecBof = 0x0809;
constexpr quint16 RecCodePage = 0x0042;
constexpr quint16 RecLabel = 0x0204;
constexpr quint16 RecRk = 0x027e;
constexpr quint16 RecNumber = 0x0203;
constexpr quint16 RecBlank = 0x0201;
constexpr quint16 RecEof = 0x000a;

constexpr quint16 BlankXf = 23;
// Record bodies are at most 2080 bytes; a LABEL spends 8 of them before its text.
constexpr qsizetype MaxLabelBytes = 2080 - 8;
constexpr qint64 MaxRows = 65536;
constexpr qsizetype MaxColumns = 256;
// RK keeps an integer in 30 bits.
constexpr qint64 RkMin = -(qint64(1) << 29);
constexpr qint64 RkMax = (qint64(1) << 29) - 1;

class Xls {
public:
    explicit Xls(Sink& sink) : m_sink(sink) {}

    void header(quint16 id, quint16 size) {
        m_sink.u16(id);
        m_sink.u16(size);
    }
    void cellHeader(quint16 id, quint16 size, quint16 row, quint16 col, quint16 xf) {
        header(id, size);
        m_sink.u16(row);
        m_sink.u16(col);
        m_sink.u16(xf);
    }

    void label(quint16 row, quint16 col, QStringView text) {
        QByteArray& buf = m_sink.pending();
        const qsizetype start = buf.size();
        cellHeader(RecLabel, 0, row, col, 0);
        m_sink.u16(0);
        qsizetype len = m_sink.text(text);
        if (len > MaxLabelBytes) {
            const qsizetype textStart = start + 12;
            len = gb18030Prefix(QByteArrayView(buf).sliced(textStart), MaxLabelBytes);
            buf.truncate(textStart + len);
        }
        const auto patch = [&](qsizetype at, quint16 v) {
            buf[at] = char(v & 0xff);
            buf[at + 1] = char(v >> 8);
        };
        patch(start + 2, quint16(8 + len));
        patch(start + 10, quint16(len));
    }
    void blank(quint16 row, quint16 col) { cellHeader(RecBlank, 6, row, col, BlankXf); }
    void number(quint16 row, quint16 col, double v) {
        cellHeader(RecNumber, 14, row, col, 0);
        m_sink.f64(v);
    }
    void integer(quint16 row, quint16 col, qint64 v) {
        if (v < RkMin || v > RkMax) {
            number(row, col, double(v));
            return;
        }
        cellHeader(RecRk, 10, row, col, 0);
        m_sink.u32(quint32(v * 4 + 2)); // integer flag set, not scaled
    }

    void cell(quint16 row, quint16 col, FieldType type, const Cell& c) {
        if (type == FieldType::None || c.null) {
            blank(row, col);
            return;
        }
        bool ok = false;
        if (type == FieldType::Integer) {
            const qint64 v = c.value.toLongLong(&ok);
            if (ok) {
                integer(row, col, v);
                return;
            }
        } else if (type == FieldType::Float) {
            const double v = c.value.toDouble(&ok);
            if (ok) {
                number(row, col, v);
                return;
            }
        }
        // Text, and a number field whose value is not a number: its shown text.
        label(row, col, c.text);
    }

private:
    Sink& m_sink;
};

} // namespace

QString refusalAdvice(bool csvOffered) {
    return csvOffered ? QStringLiteral("请改选文本文件（*.txt）或CSV文件（*.csv）。")
                      : QStringLiteral("请改为导出文本文件（*.txt）。");
}

QString xlsRefusal(const Grid& grid, bool csvOffered) {
    const QLocale locale(QLocale::Chinese, QLocale::China);
    const QString instead = refusalAdvice(csvOffered);
    // Besides the records a sheet holds the title row and the footer rows.
    const qint64 maxRecords = MaxRows - 1 - grid.footerLines;
    if (grid.rowCount > maxRecords)
        return QStringLiteral("这个列表有%1行记录，XLS电子表格文件最多容纳%2行记录"
                              "（另有标题行和表尾行），不能导出为XLS文件。")
                   .arg(locale.toString(qint64(grid.rowCount)), locale.toString(maxRecords)) +
               instead;
    if (grid.columns.size() > MaxColumns)
        return QStringLiteral("这个列表有%1列，XLS电子表格文件最多容纳%2列，不能导出为XLS文件。")
                   .arg(grid.columns.size())
                   .arg(MaxColumns) +
               instead;
    return {};
}

void checkXlsFits(const Grid& grid) {
    const QString why = xlsRefusal(grid, true);
    if (!why.isEmpty())
        throw ExportError(why);
}

bool writeXls(Sink& sink, const Grid& grid, ProgressRun* progress) {
    Xls xls(sink);
    xls.header(RecBof, 8);
    sink.u16(0);      // version
    sink.u16(0x0010); // worksheet
    sink.u16(0);      // build
    sink.u16(0);      // year
    xls.header(RecCodePage, 2);
    sink.u16(936);

    quint16 row = 0;
    for (qsizetype c = 0; c < grid.columns.size(); ++c)
        xls.label(row, quint16(c), grid.columns[c].title);
    const bool whole = forEachRecord(grid, progress, [&](const QList<Cell>& cells) {
        ++row;
        for (qsizetype c = 0; c < cells.size(); ++c)
            xls.cell(row, quint16(c), grid.columns[c].type, cells[c]);
        sink.maybeFlush();
    });
    if (!whole)
        return false;
    for (int f = 0; f < grid.footerLines; ++f) {
        ++row;
        for (qsizetype c = 0; c < grid.columns.size(); ++c)
            xls.label(row, quint16(c), {});
    }
    xls.header(RecEof, 0);
    return true;
}

} // namespace output::detail
