/*
 * Turns one employee card's Content into HTML and RTF, and produces the shrunk JPEG of the photo
 * that both formats embed. Each format is written as a head, one card per employee, then a tail.
 * HTML cards break pages through CSS; RTF cards after the first start with \pagebb. Rows are
 * either field rows of label/value cells or full-width section rows, and the photo cell occupies
 * the first field rows at the right. Lengths are in tenths of a millimetre, turned into mm for
 * HTML and twips for RTF.
 */
#include "employees/CardDocuments.h"

#include <QBuffer>
#include <QRectF>

namespace card {

namespace {

// Page sizes at 300 dpi, in pixels, of the photo box less its padding.
QSize photoPixels(const QRectF& box) {
    // At 300 dots per 254 tenths of a millimetre, a 600-tenth box less 60 of padding gives 540 ×
    // 300/254 ≈ 637 pixels.
    const double perTenthMm = 300.0 / 254.0;
    return QSize(int((box.width() - 60) * perTenthMm), int((box.height() - 60) * perTenthMm));
}

QByteArray escapeHtml(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

QByteArray mm(int tenths) {
    return QByteArray::number(tenths / 10.0, 'f', 1) + "mm";
}

// Twips (1/1440 inch) of tenths of a millimetre.
int twips(double tenths) {
    // 1440 twips per 254 tenths; for example, 100 tenths (10 mm) gives 566.9, rounded to 567.
    return qRound(tenths * 1440.0 / 254.0);
}

} // namespace

QByteArray photoJpeg(const QImage& photo) {
    // A null photo gives empty bytes, which both card writers take as no photo, showing
    // photoMissingText instead.
    if (photo.isNull())
        return {};
    const QSize most = photoPixels(photoBox());
    QImage image = photo;
    // Only images larger than the box are shrunk, keeping their aspect ratio; smaller ones stay as
    // they are.
    if (image.width() > most.width() || image.height() > most.height())
        image = image.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // RGB32 drops any alpha channel, which JPEG cannot hold.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 90);
    return bytes;
}

// ---- HTML ----

QByteArray htmlHead() {
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>" +
           QStringLiteral("职工卡").toUtf8() +
           "</title>\n<style>\n"
           "body{font-family:\"DejaVu Sans\",\"Noto Sans CJK SC\",sans-serif;margin:0;"
           "background:#e8e8e8}\n"
           ".card{width:180mm;margin:8mm auto;padding:15mm;background:#fff;"
           "page-break-after:always;break-after:page}\n"
           "h1{text-align:center;letter-spacing:3mm;font-size:8mm;margin:0 0 3mm}\n"
           ".info{display:flex;justify-content:space-between;font-size:3mm;margin-bottom:2mm}\n"
           "table{border-collapse:collapse;width:180mm;table-layout:fixed;font-size:3.4mm;"
           "border:0.8mm solid #000}\n"
           "td{border:0.3mm solid #000;padding:0 1.8mm;overflow-wrap:anywhere}\n"
           "td.l{background:#f2f2f2;text-align:center}\n"
           "td.s{background:#dce6f2;font-weight:bold}\n"
           "td.p{text-align:center;vertical-align:middle;color:#969696}\n"
           "td.m{vertical-align:top;padding-top:1.8mm;white-space:pre-wrap}\n"
           "td.p img{max-width:54mm;max-height:39mm}\n"
           "@media print{body{background:#fff}.card{margin:0;padding:0}}\n"
           "</style>\n</head>\n<body>\n";
}

QByteArray htmlCard(const Content& c) {
    QByteArray out;
    out += "<div class=\"card\">\n<h1>" + escapeHtml(c.title) + "</h1>\n";
    out += "<div class=\"info\"><span>" + escapeHtml(c.company) + "</span><span>" +
           escapeHtml(c.date) + "</span></div>\n<table>\n<colgroup>";
    // Columns alternate widths: even indexes are labels and odd ones are values.
    for (int i = 0; i < ColumnCount; ++i)
        out += "<col style=\"width:" + mm(i % 2 ? ValueWidth : LabelWidth) + "\">";
    out += "</colgroup>\n";
    int fieldRows = 0;
    for (const Row& row : c.rows) {
        out += "<tr style=\"height:" + mm(row.height) + "\">";
        if (row.kind == Row::Section) {
            out += "<td class=\"s\" colspan=\"6\">" + escapeHtml(row.section) + "</td></tr>\n";
            continue;
        }
        for (const Cell& cell : row.cells) {
            out += "<td class=\"l\">" + escapeHtml(cell.label) + "</td>";
            out += QByteArray(row.multiLine ? "<td class=\"m\"" : "<td");
            if (cell.valueSpan > 1)
                out += " colspan=\"" + QByteArray::number(cell.valueSpan) + "\"";
            out += ">" + escapeHtml(cell.value) + "</td>";
        }
        // fieldRows counts field rows only, so the photo cell opens on the first of them even
        // after a leading section row, with rowspan PhotoRows.
        if (fieldRows == 0) {
            out +=
                "<td class=\"p\" colspan=\"2\" rowspan=\"" + QByteArray::number(PhotoRows) + "\">";
            // The photo goes in as a base64 data URL, so the HTML needs no separate image file.
            const QByteArray jpeg = photoJpeg(c.photo);
            if (jpeg.isEmpty())
                out += escapeHtml(c.photoMissingText);
            else
                out += "<img alt=\"" + escapeHtml(QStringLiteral("照片")) +
                       "\" src=\"data:image/jpeg;base64," + jpeg.toBase64() + "\">";
            out += "</td>";
        }
        ++fieldRows;
        out += "</tr>\n";
    }
    out += "</table>\n</div>\n";
    return out;
}

QByteArray htmlTail() {
    return "</body>\n</html>\n";
}

// ---- RTF ----

QByteArray rtfText(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x7f) {
            out += char(u);
        } else if (u >= 0x20) {
            // Signed 16 bits, as RTF readers expect; "?" for readers without Unicode.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

QByteArray rtfHead() {
    // A4 with 15 mm margins; colours: 1 black, 2 label grey, 3 section blue.
    return "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n"
           "{\\fonttbl{\\f0\\fnil\\fcharset134 Noto Sans CJK SC;}"
           "{\\f1\\fswiss\\fcharset0 DejaVu Sans;}}\n"
           "{\\colortbl;\\red0\\green0\\blue0;\\red242\\green242\\blue242;"
           "\\red220\\green230\\blue242;}\n"
           "\\paperw11906\\paperh16838\\margl850\\margr850\\margt850\\margb850\n";
}

QByteArray rtfCard(const Content& c, bool firstCard) {
    QByteArray out;
    // The right tab stop and the last cell boundary both sit at the full content width, so the
    // date lines up with the table's right edge.
    const int width = twips(ContentWidth);
    out += "\\pard\\plain";
    if (!firstCard)
        out += "\\pagebb";
    out += "\\qc\\sa120\\f0\\fs44\\b\\expndtw60 " + rtfText(c.title) + "\\par\n";
    out += "\\pard\\plain\\tqr\\tx" + QByteArray::number(width) + "\\sa60\\f0\\fs18 " +
           rtfText(c.company) + "\\tab " + rtfText(c.date) + "\\par\n";

    const QByteArray border = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                              "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
    const QRectF box = photoBox();
    const QByteArray jpeg = photoJpeg(c.photo);
    int fieldRows = 0;
    for (const Row& row : c.rows) {
        out += "\\trowd\\trgaph100\\trleft0\\trrh" + QByteArray::number(twips(row.height));
        if (row.kind == Row::Section) {
            // A section row is one cell that runs the full width, shaded with colour 3 of
            // rtfHead's table.
            out += "\\clvertalc" + border + "\\clcbpat3\\cellx" + QByteArray::number(width) + "\n";
            out += "\\pard\\plain\\intbl\\f0\\fs20\\b " + rtfText(row.section) + "\\cell\\row\n";
            continue;
        }
        // Cell boundaries first, then their contents.
        QByteArray cells;
        // column counts grid columns, with one for each label plus valueSpan for its value. For
        // example, spans 1 and 1 put the boundaries at columns 1, 2, 3 and 4.
        int column = 0;
        for (const Cell& cell : row.cells) {
            out += "\\clvertalc" + border + "\\clcbpat2\\cellx" +
                   QByteArray::number(twips(columnLeft(column + 1)));
            column += 1 + cell.valueSpan;
            out += (row.multiLine ? "\\clvertalt" : "\\clvertalc") + border + "\\cellx" +
                   QByteArray::number(twips(columnLeft(qMin(column, ColumnCount))));
            cells += "\\pard\\plain\\intbl\\qc\\f0\\fs20 " + rtfText(cell.label) + "\\cell\n";
            cells += "\\pard\\plain\\intbl\\ql\\f0\\fs20 " + rtfText(cell.value) + "\\cell\n";
        }
        if (fieldRows < PhotoRows) {
            // The photo cell spans the first rows: opened on the first, merged below.
            out += QByteArray(fieldRows == 0 ? "\\clvmgf" : "\\clvmrg") + "\\clvertalc" + border +
                   "\\cellx" + QByteArray::number(width);
            cells += "\\pard\\plain\\intbl\\qc\\f0\\fs20 ";
            if (fieldRows == 0) {
                if (jpeg.isEmpty()) {
                    cells += rtfText(c.photoMissingText);
                } else {
                    QImage decoded;
                    // The JPEG is decoded again only to read its pixel size for \picw and \pich.
                    decoded.loadFromData(jpeg, "JPG");
                    // The goal fits the box less 80 tenths each way, keeping aspect; for example,
                    // 400×300 pixels in a 500×600 box becomes 420×315 tenths.
                    const QSizeF goal =
                        QSizeF(decoded.size())
                            .scaled(box.size() - QSizeF(80, 80), Qt::KeepAspectRatio);
                    cells += "{\\pict\\jpegblip\\picw" + QByteArray::number(decoded.width()) +
                             "\\pich" + QByteArray::number(decoded.height()) + "\\picwgoal" +
                             QByteArray::number(twips(goal.width())) + "\\pichgoal" +
                             QByteArray::number(twips(goal.height())) + "\n" + jpeg.toHex() + "}";
                }
            }
            cells += "\\cell\n";
            ++fieldRows;
        }
        out += "\n" + cells + "\\row\n";
    }
    return out;
}

QByteArray rtfTail() {
    // The closing empty paragraph ends the last card, and the brace closes the group that rtfHead
    // opened.
    return "\\pard\\plain\\par\n}\n";
}

} // namespace card
