// A Rich Text document holding one table: the title row (bold, repeated on every
// page), one row per record and the footer rows. Text is written in code page
// 936 (GBK) as \'hh escapes; the few characters GBK lacks go as \uN.
#include "output/GridWriters.h"

#include <QStringEncoder>
#include <cstring>

namespace output::detail {

namespace {

constexpr int TwipsPerByte = 100; // 8 pt text: a Chinese character (2 bytes) is 160 twips,
                                  // digits in a fallback font a little wider
constexpr int CellPadding = 220;
constexpr int MinWidth = 500;
constexpr int MaxWidth = 4000;
// Landscape A4 with 1/2 inch margins; a wide table gets a wider page, up to the
// 22 inches word processors allow, and is narrowed to fit beyond that.
constexpr int PageHeight = 11906;
constexpr int MinPageWidth = 16838;
constexpr int MaxPageWidth = 31680;
constexpr int Margin = 720;
constexpr qsizetype SampleRows = 200;

// Writes cell text escaped for RTF straight into the sink's buffer: a long list
// has millions of cells, so no per-character calls into the buffer.
class RtfText {
public:
    explicit RtfText(Sink& sink) : m_sink(sink) {}

    void write(QStringView text) {
        QByteArray& buf = m_sink.pending();
        const qsizetype old = buf.size();
        // Worst case per UTF-16 unit: "\\line " or "\\u-12345?" (9 bytes).
        buf.resize(old + text.size() * 9);
        char* out = buf.data() + old;
        bool ascii = true;
        for (QChar c : text)
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) {
            for (QChar c : text)
                out = asciiChar(out, char(c.unicode()));
        } else {
            out = mixed(out, text);
        }
        buf.truncate(out - buf.constData());
    }

private:
    char* mixed(char* out, QStringView text) {
        m_bytes.resize(m_encoder.requiredSpace(text.size()));
        bool inGbk;
        const char* end = m_encoder.append(m_bytes.data(), text, &inGbk);
        if (inGbk)
            return gbkBytes(out, m_bytes.constData(), end);
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype n =
                text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                    ? 2
                    : 1;
            const QStringView ch = text.sliced(i, n);
            end = m_encoder.appendCharacter(m_bytes.data(), ch, &inGbk);
            if (inGbk) {
                out = gbkBytes(out, m_bytes.constData(), end);
            } else {
                // Not in GBK: its UTF-16 units as signed numbers.
                for (QChar unit : ch) {
                    const QByteArray number = QByteArray::number(qint16(unit.unicode()));
                    *out++ = '\\';
                    *out++ = 'u';
                    memcpy(out, number.constData(), size_t(number.size()));
                    out += number.size();
                    *out++ = '?';
                }
            }
            i += n;
        }
        return out;
    }

    // GBK bytes: ASCII as text, a two-byte character (whose second byte may look
    // like ASCII) and the one-byte "€" (0x80) as \'hh escapes.
    static char* gbkBytes(char* out, const char* b, const char* end) {
        while (b < end) {
            const auto lead = quint8(*b++);
            if (lead < 0x80) {
                out = asciiChar(out, char(lead));
                continue;
            }
            out = hexByte(out, lead);
            if (lead > 0x80 && b < end)
                out = hexByte(out, quint8(*b++));
        }
        return out;
    }

    static char* asciiChar(char* out, char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            *out++ = '\\';
            *out++ = c;
            return out;
        case '\t':
            memcpy(out, "\\tab ", 5);
            return out + 5;
        case '\n':
            memcpy(out, "\\line ", 6);
            return out + 6;
        default:
            if (quint8(c) >= 0x20)
                *out++ = c;
            return out;
        }
    }
    static char* hexByte(char* out, quint8 v) {
        static const char digits[] = "0123456789abcdef";
        out[0] = '\\';
        out[1] = '\'';
        out[2] = digits[v >> 4];
        out[3] = digits[v & 15];
        return out + 4;
    }

    Sink& m_sink;
    GbkEncoder m_encoder;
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
    qint64 total = 0;
    for (qsizetype b : bytes) {
        widths << int(
            qBound(qsizetype(MinWidth), b * TwipsPerByte + CellPadding, qsizetype(MaxWidth)));
        total += widths.last();
    }
    const int room = MaxPageWidth - 2 * Margin;
    if (total > room)
        for (int& w : widths)
            w = int(w * room / total);
    return widths;
}

int pageWidth(const QList<int>& widths) {
    int total = 2 * Margin;
    for (int w : widths)
        total += w;
    return qBound(MinPageWidth, total, MaxPageWidth);
}

// Each cell draws its bottom and right edge, the first cell also the left one
// and the title row also the top: a full grid at half the bytes of four edges.
QByteArray rowDefinition(const QList<int>& widths, bool shaded, bool top) {
    QByteArray def("\\trowd\\trgaph56");
    if (top)
        def += "\\trhdr"; // repeated at the top of every page
    int right = 0;
    for (qsizetype c = 0; c < widths.size(); ++c) {
        right += widths[c];
        if (top)
            def += "\\clbrdrt\\brdrs\\brdrw10";
        if (c == 0)
            def += "\\clbrdrl\\brdrs\\brdrw10";
        def += "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
        if (shaded)
            def += "\\clcbpat2";
        def += "\\cellx" + QByteArray::number(right);
    }
    return def + "\r\n\\pard\\intbl\\ql ";
}

} // namespace

bool writeRtf(Sink& sink, const Grid& grid, ProgressRun* progress) {
    RtfText text(sink);
    sink.raw(QByteArrayView("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052\\uc1\r\n"
                            "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
                            "{\\colortbl;\\red0\\green0\\blue0;\\red212\\green208\\blue200;}\r\n"
                            "{\\info{\\title "));
    text.write(grid.name);
    const QList<int> widths = columnWidths(grid);
    sink.raw(QByteArrayView("}}\r\n\\paperw"));
    sink.raw(QByteArray::number(pageWidth(widths)));
    sink.raw(QByteArrayView("\\paperh"));
    sink.raw(QByteArray::number(PageHeight));
    sink.raw(QByteArrayView("\\landscape\\margl720\\margr720\\margt720\\margb720\r\n"
                            "\\pard\\plain\\f0\\fs16\r\n"));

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
    const bool whole = forEachRecord(grid, progress, [&](const QList<Cell>& cells) {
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
    if (!whole)
        return false;
    for (int f = 0; f < grid.footerLines; ++f) {
        sink.raw(footerRow);
        for (qsizetype c = 0; c < grid.columns.size(); ++c)
            sink.raw(QByteArrayView("\\cell "));
        sink.raw(QByteArrayView("\\row\r\n"));
    }
    sink.raw(QByteArrayView("\\pard\\par\r\n}"));
    return true;
}

} // namespace output::detail
