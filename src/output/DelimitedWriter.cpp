// Text (TAB-separated) and CSV (";"-separated, every cell quoted) files: lines
// end in CR LF except the last one.
#include "output/GridWriters.h"
#include "output/Utf8ToGbk.h"

namespace output::detail {

namespace {

class DelimitedLine {
public:
    DelimitedLine(Sink& sink, bool csv) : m_sink(sink), m_csv(csv) {}

    void begin(bool first) {
        if (!first)
            m_sink.raw(QByteArrayView("\r\n", 2));
        m_firstCell = true;
    }

    void cell(QStringView text) {
        if (!m_firstCell)
            m_sink.raw(m_csv ? ';' : '\t');
        m_firstCell = false;
        if (!m_csv) {
            m_sink.text(text); // unchanged, tabs and line breaks included
            return;
        }
        m_sink.raw('"');
        if (text.contains(QLatin1Char('"')))
            m_sink.text(text.toString().replace(QLatin1String("\""), QLatin1String("\"\"")));
        else
            m_sink.text(text);
        m_sink.raw('"');
    }

    // The same for a text held as UTF-8; bytes that are not well-formed UTF-8 go
    // the QString way, as they always did.
    void cell(QByteArrayView utf8) {
        if (!m_firstCell)
            m_sink.raw(m_csv ? ';' : '\t');
        m_firstCell = false;
        if (m_csv)
            m_sink.raw('"');
        if (!m_sink.utf8(utf8, m_csv)) {
            QString text = QString::fromUtf8(utf8);
            if (m_csv)
                text.replace(QLatin1String("\""), QLatin1String("\"\""));
            m_sink.text(text);
        }
        if (m_csv)
            m_sink.raw('"');
    }

    // A whole record of UTF-8 cells, line break first, written in one piece. False,
    // with nothing written, when a cell is not well-formed UTF-8.
    bool utf8Record(const QList<QByteArrayView>& cells) {
        qsizetype most = 2 + 3 * cells.size();
        for (QByteArrayView c : cells)
            most += 2 * c.size(); // appendUtf8AsGbk's bound
        char* const start = m_sink.claim(most);
        char* p = start;
        *p++ = '\r';
        *p++ = '\n';
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                *p++ = m_csv ? ';' : '\t';
            if (m_csv)
                *p++ = '"';
            p = appendUtf8AsGbk(p, cells[i], m_csv);
            if (!p) {
                m_sink.release(start);
                return false;
            }
            if (m_csv)
                *p++ = '"';
        }
        m_sink.release(p);
        return true;
    }

private:
    Sink& m_sink;
    bool m_csv;
    bool m_firstCell = true;
};

} // namespace

bool writeDelimited(Sink& sink, const Grid& grid, Format format, ProgressRun* progress) {
    DelimitedLine line(sink, format == Format::Csv);
    line.begin(true);
    for (const GridColumn& c : grid.columns)
        line.cell(QStringView(c.title));
    bool whole = true;
    if (grid.readRowUtf8) {
        QList<QByteArrayView> cells(grid.columns.size());
        for (qsizetype r = 0; r < grid.rowCount && whole; ++r) {
            grid.readRowUtf8(r, cells);
            if (!line.utf8Record(cells)) {
                line.begin(false);
                for (QByteArrayView c : cells)
                    line.cell(c);
            }
            sink.maybeFlush();
            whole = !progress || progress->advance(r + 1);
        }
    } else {
        whole = forEachRecord(grid, progress, [&](const QList<Cell>& cells) {
            line.begin(false);
            for (const Cell& c : cells)
                line.cell(QStringView(c.text));
            sink.maybeFlush();
        });
    }
    if (!whole)
        return false;
    for (int f = 0; f < grid.footerLines; ++f) {
        line.begin(false);
        for (qsizetype c = 0; c < grid.columns.size(); ++c)
            line.cell(QStringView());
    }
    return true;
}

} // namespace output::detail
