// Text (TAB-separated) and CSV (";"-separated, every cell quoted) files: lines
// end in CR LF except the last one.
#include "output/GridWriters.h"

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
        line.cell(c.title);
    const bool whole = forEachRecord(grid, progress, [&](const QList<Cell>& cells) {
        line.begin(false);
        for (const Cell& c : cells)
            line.cell(c.text);
        sink.maybeFlush();
    });
    if (!whole)
        return false;
    for (int f = 0; f < grid.footerLines; ++f) {
        line.begin(false);
        for (qsizetype c = 0; c < grid.columns.size(); ++c)
            line.cell({});
    }
    return true;
}

} // namespace output::detail
