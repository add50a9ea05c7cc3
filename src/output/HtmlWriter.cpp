// An HTML 3.2 page holding one table: the title row, one row per record and the
// footer rows. Each record keeps to one line as in the grid, numbers are
// right-aligned, empty cells keep their borders.
#include "output/GridWriters.h"

namespace output::detail {

namespace {

// An empty cell writes &nbsp; so the table still draws its borders. Otherwise each run of ordinary
// characters goes to sink.text in one call, and only & < > " newline and carriage return break a
// run. For example, "a<b" writes "a", then "&lt;", then "b" from the final call.
void escaped(Sink& sink, QStringView text) {
    if (text.isEmpty()) {
        sink.raw(QByteArrayView("&nbsp;"));
        return;
    }
    qsizetype plainFrom = 0;
    // Writes the plain characters from plainFrom up to, but not including, i, then moves plainFrom
    // past i so the special character there is not written as text.
    const auto plainUpTo = [&](qsizetype i) {
        if (i > plainFrom)
            sink.text(text.sliced(plainFrom, i - plainFrom));
        plainFrom = i + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char* entity = nullptr;
        switch (c) {
        case u'&':
            entity = "&amp;";
            break;
        case u'<':
            entity = "&lt;";
            break;
        case u'>':
            entity = "&gt;";
            break;
        case u'"':
            entity = "&quot;";
            break;
        case u'\n':
            entity = "<BR>";
            break;
        case u'\r':
            // A carriage return is dropped, so "\r\n" yields a single <BR>.
            entity = "";
            break;
        default:
            continue;
        }
        plainUpTo(i);
        sink.raw(QByteArrayView(entity));
    }
    // Writes the run after the last special character, or the whole text when there is none.
    plainUpTo(text.size());
}

bool isNumber(FieldType type) {
    return type == FieldType::Integer || type == FieldType::Float;
}

} // namespace

bool writeHtml(Sink& sink, const Grid& grid, ProgressRun* progress) {
    sink.raw(QByteArrayView("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n"
                            "<HTML>\r\n<HEAD>\r\n"
                            "<META HTTP-EQUIV=\"Content-Type\" "
                            "CONTENT=\"text/html; charset=GB18030\">\r\n<TITLE>"));
    escaped(sink, grid.name);
    sink.raw(QByteArrayView("</TITLE>\r\n</HEAD>\r\n<BODY BGCOLOR=\"#FFFFFF\">\r\n"
                            "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=3>\r\n"
                            "<TR BGCOLOR=\"#D4D0C8\">"));
    for (const GridColumn& c : grid.columns) {
        sink.raw(QByteArrayView("<TH NOWRAP>"));
        escaped(sink, c.title);
        sink.raw(QByteArrayView("</TH>"));
    }
    sink.raw(QByteArrayView("</TR>\r\n"));

    // The opening tag is built once per column, and numeric columns get right alignment, so the
    // per-cell loop only appends prepared bytes.
    QList<QByteArray> openCell;
    for (const GridColumn& c : grid.columns)
        openCell << QByteArray(isNumber(c.type) ? "<TD NOWRAP ALIGN=RIGHT>" : "<TD NOWRAP>");
    const bool whole = forEachRecord(grid, progress, [&](const QList<Cell>& cells) {
        sink.raw(QByteArrayView("<TR>"));
        for (qsizetype c = 0; c < cells.size(); ++c) {
            sink.raw(openCell[c]);
            escaped(sink, cells[c].text);
            sink.raw(QByteArrayView("</TD>"));
        }
        sink.raw(QByteArrayView("</TR>\r\n"));
        // Flushing after each record keeps the buffer near the sink's flush threshold however long
        // the list is.
        sink.maybeFlush();
    });
    // A stopped run returns without footer rows or closing tags.
    if (!whole)
        return false;
    // One shaded row per footer line, with an empty bordered cell in every column.
    for (int f = 0; f < grid.footerLines; ++f) {
        sink.raw(QByteArrayView("<TR BGCOLOR=\"#D4D0C8\">"));
        for (qsizetype c = 0; c < grid.columns.size(); ++c)
            sink.raw(QByteArrayView("<TD>&nbsp;</TD>"));
        sink.raw(QByteArrayView("</TR>\r\n"));
    }
    sink.raw(QByteArrayView("</TABLE>\r\n</BODY>\r\n</HTML>\r\n"));
    return true;
}

} // namespace output::detail
