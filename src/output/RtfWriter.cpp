// A Rich Text document holding one table: the title row (bold, repeated on every
// page), one row per record and the footer rows. Text is written in code page
// 936 (GBK) as \'hh escapes; the few characters GBK lacks go as \uN.
#include "output/GridWriters.h"

#include <QStringEncoder>

namespace output::detail {

namespace {

constexpr int TwipsPerByte = 100; // 9 pt text: a Chinese character (2 bytes) is about 180
constexpr int CellPadding = 240;
constexpr int MinWidth = 600;
constexpr int MaxWidth = 4800;
constexpr qsizetype SampleRows = 200;

class RtfText {
public:
    explicit RtfText(Sink& sink) : m_sink(sink), m_encoder("GB18030") {}

    void write(QStringView text) {
        bool ascii = true;
        for (QChar c : text)
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) {
            for (QChar c : text)
                asciiChar(char(c.unicode()));
            return;
        }
        m_bytes.resize(m_encoder.requiredSpace(text.size()));
        m_bytes.truncate(m_encoder.appendToBuffer(m_bytes.data(), text) - m_bytes.constData());
        // Every code point became one GB18030 sequence of 1, 2 or 4 bytes.
        qsizetype b = 0;
        for (qsizetype i = 0; i < text.size() && b < m_bytes.size(); ++i) {
            const bool pair =
                text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            const auto lead = quint8(m_bytes[b]);
            qsizetype len = 1;
            if (lead >= 0x81 && lead <= 0xfe && b + 1 < m_bytes.size())
                len = (quint8(m_bytes[b + 1]) >= 0x30 && quint8(m_bytes[b + 1]) <= 0x39) ? 4 : 2;
            if (len == 1 && lead < 0x80)
                asciiChar(char(lead));
            else if (len == 2)
                hexBytes(b, 2);
            else
                unicode(text.sliced(i, pair ? 2 : 1));
            b += len;
            if (pair)
                ++i;
        }
    }

private:
    void asciiChar(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            m_sink.raw('\\');
            m_sink.raw(c);
            break;
        case '\t':
            m_sink.raw(QByteArrayView("\\tab "));
            break;
        case '\n':
            m_sink.raw(QByteArrayView("\\line "));
            break;
        default:
            if (quint8(c) >= 0x20)
                m_sink.raw(c);
        }
    }
    void hexBytes(qsizetype at, qsizetype n) {
        static const char digits[] = "0123456789abcdef";
        for (qsizetype k = 0; k < n; ++k) {
            const auto v = quint8(m_bytes[at + k]);
            const char esc[4] = {'\\', '\'', digits[v >> 4], digits[v & 15]};
            m_sink.raw(QByteArrayView(esc, 4));
        }
    }
    void unicode(QStringView units) {
        for (QChar u : units)
            m_sink.raw(QByteArray("\\u") + QByteArray::number(qint16(u.unicode())) + '?');
    }

    Sink& m_sink;
    QStringEncoder m_encoder;
    QByteArray m_bytes;
};

// Column widths in twips from the titles and the first records.
QList<int> columnWidths(const Grid& grid) {
    QStringEncoder encoder("GB18030");
    QList<qsizetype> bytes;
    for (const GridColumn& c : grid.columns)
        bytes << QByteArray(encoder.encode(c.title)).size();
    QList<Cell> cells(grid.columns.size());
    for (qsizetype r = 0; r < qMin(grid.rowCount, SampleRows); ++r) {
        grid.readRow(r, cells);
        for (qsizetype c = 0; c < cells.size(); ++c)
            bytes[c] = qMax(bytes[c], QByteArray(encoder.encode(cells[c].text)).size());
    }
    QList<int> widths;
    for (qsizetype b : bytes)
        widths << int(
            qBound(qsizetype(MinWidth), b * TwipsPerByte + CellPadding, qsizetype(MaxWidth)));
    return widths;
}

// Borders are given once per row for the whole table, not per cell, which keeps
// a long list's file several times smaller.
QByteArray rowDefinition(const QList<int>& widths, bool shaded, bool repeatOnPages) {
    QByteArray def("\\trowd\\trgaph56\\trleft0");
    if (repeatOnPages)
        def += "\\trhdr";
    for (const char* side : {"t", "l", "b", "r", "h", "v"})
        def += QByteArray("\\trbrdr") + side + "\\brdrs\\brdrw10";
    int right = 0;
    for (int w : widths) {
        right += w;
        if (shaded)
            def += "\\clcbpat2";
        def += "\\cellx" + QByteArray::number(right);
    }
    return def + "\r\n\\pard\\intbl\\ql ";
}

} // namespace

void writeRtf(Sink& sink, const Grid& grid) {
    RtfText text(sink);
    sink.raw(QByteArrayView("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052\\uc1\r\n"
                            "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
                            "{\\colortbl;\\red0\\green0\\blue0;\\red212\\green208\\blue200;}\r\n"
                            "{\\info{\\title "));
    text.write(grid.name);
    sink.raw(QByteArrayView("}}\r\n\\paperw16838\\paperh11906\\landscape"
                            "\\margl720\\margr720\\margt720\\margb720\r\n"
                            "\\pard\\plain\\f0\\fs18\r\n"));

    const QList<int> widths = columnWidths(grid);
    const QByteArray headerRow = rowDefinition(widths, true, true);
    const QByteArray plainRow = rowDefinition(widths, false, false);
    const QByteArray footerRow = rowDefinition(widths, true, false);
    QList<bool> number;
    for (const GridColumn& c : grid.columns)
        number << (c.type == FieldType::Integer || c.type == FieldType::Float);

    sink.raw(headerRow);
    for (const GridColumn& c : grid.columns) {
        sink.raw(QByteArrayView("{\\b "));
        text.write(c.title);
        sink.raw(QByteArrayView("}\\cell "));
    }
    sink.raw(QByteArrayView("\\row\r\n"));
    forEachRecord(grid, [&](const QList<Cell>& cells) {
        sink.raw(plainRow);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (number[c])
                sink.raw(QByteArrayView("\\qr "));
            text.write(cells[c].text);
            sink.raw(QByteArrayView(number[c] ? "\\cell\\ql " : "\\cell "));
        }
        sink.raw(QByteArrayView("\\row\r\n"));
        sink.maybeFlush();
    });
    for (int f = 0; f < grid.footerLines; ++f) {
        sink.raw(footerRow);
        for (qsizetype c = 0; c < grid.columns.size(); ++c)
            sink.raw(QByteArrayView("\\cell "));
        sink.raw(QByteArrayView("\\row\r\n"));
    }
    sink.raw(QByteArrayView("\\pard\\par\r\n}"));
}

} // namespace output::detail
