/*
 * Reads the XML parts of a zipped workbook package and keeps one workbook's running totals against
 * its XlsxLimits. Every failure becomes a ReadError, either through Budget::tooLarge for a file
 * past a bound or through Budget::broken for a damaged one. XmlPart streams one part through expat
 * block by block and passes local element names, attributes and text to an XmlHandler. A handler's
 * exception is saved, the parser is stopped, and the exception is thrown again after expat
 * returns. relationships() parses a part's .rels file into part names that the rest of the reader
 * uses to find each part.
 */
#include "importing/XlsxParts.h"

#include "importing/ReaderCommon.h"
#include "importing/WorkbookPackage.h"

#include <QDir>
#include <QLocale>
#include <charconv>
#include <cstring>
#include <exception>
#include <expat.h>

namespace importing {

namespace {

// The kind of file named in the message of every broken() call.
const QString kKind = QStringLiteral("Excel工作簿（.xlsx）");

} // namespace

QString countText(qint64 n) {
    // A fixed locale is used, so the digit grouping in the messages does not depend on the user's
    // system settings.
    return QLocale(QLocale::Chinese, QLocale::China).toString(n);
}

// Always throws, so callers can treat a call to it as the end of the read.
void Budget::tooLarge(const QString& what) const {
    throw ReadError(QStringLiteral("文件“%1”超出了一次导入能读取的范围（%2），无法读取。"
                                   "请把它分成几个文件，分批导入。")
                        .arg(shownName(path), what));
}

void Budget::addCells(qint64 n) {
    // One Budget is passed through the whole read, so the totals cover every part and sheet of the
    // workbook. The check comes after adding: with a limit of 100 and 98 counted, addCells(3)
    // throws.
    cells += n;
    if (cells > limits.cells)
        tooLarge(QStringLiteral("单元格超过%1个").arg(countText(limits.cells)));
}

void Budget::addCharacters(qint64 n) {
    characters += n;
    if (characters > limits.characters)
        tooLarge(QStringLiteral("文字超过%1个字符").arg(countText(limits.characters)));
}

void Budget::broken(const QString& why) const {
    // Always throws. An empty why gives the message without a reason.
    throw ReadError(notSpreadsheet(path, kKind, why));
}

std::string_view localName(const char* name) {
    const std::string_view n(name);
    // Only the last colon counts, so "x:sheet" gives "sheet". A name without a colon is returned
    // whole.
    const auto colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::string_view attribute(const char** attrs, const char* name) {
    // expat's list holds name and value pairs and ends with a null name. The whole name is
    // compared, so "id" does not match "r:id". An absent attribute gives an empty view, which
    // compares equal to "".
    for (; *attrs; attrs += 2)
        if (std::strcmp(name, attrs[0]) == 0)
            return attrs[1];
    return {};
}

std::string_view prefixedAttribute(const char** attrs, std::string_view name) {
    // Only prefixed names are looked at, and the first match in the list's order wins.
    for (; *attrs; attrs += 2)
        if (std::strchr(attrs[0], ':') && localName(attrs[0]) == name)
            return attrs[1];
    return {};
}

QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

int toInt(std::string_view s, int otherwise) {
    int v = 0;
    // "12" gives 12 and "-3" gives -3. An empty text, " 12", "12a" or a value beyond int all give
    // otherwise.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    return error == std::errc() && end == s.data() + s.size() ? v : otherwise;
}

namespace {

// Reads one XML part of the package with expat as it is unpacked, block by
// block. A document type declaration (the way to entity expansion) is refused,
// and so is nesting deeper than any workbook needs. A handler's exception stops
// the parser and is thrown again once expat has returned.
class XmlPart {
public:
    XmlPart(const Budget& budget, XmlHandler& handler) : m_budget(budget), m_handler(handler) {}

    void read(ZipReader& zip, const QString& name, qint64 limit) {
        ZipPartDevice part(zip, name, limit);
        XML_Parser parser = XML_ParserCreate("UTF-8");
        if (!parser)
            throw std::bad_alloc();
        // Frees the parser on every way out of read, including the exceptions thrown below.
        struct Free {
            XML_Parser p;
            ~Free() { XML_ParserFree(p); }
        } free{parser};
        // Kept for stop() and fail(), which run from the callbacks and after parsing.
        m_parser = parser;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &XmlPart::onStart, &XmlPart::onEnd);
        XML_SetCharacterDataHandler(parser, &XmlPart::onText);
        XML_SetStartDoctypeDeclHandler(parser, &XmlPart::onDoctype);
        XML_SetEntityDeclHandler(parser, &XmlPart::onEntity);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        // 256 KiB at a time, read straight into expat's own buffer, so no copy is needed.
        constexpr int kBlock = 1 << 18;
        for (;;) {
            void* buffer = XML_GetBuffer(parser, kBlock);
            if (!buffer)
                throw std::bad_alloc();
            const qint64 n = part.read(static_cast<char*>(buffer), kBlock);
            // A failed read stops feeding the parser, and finish() below then turns it into an
            // error.
            if (n < 0)
                break;
            // A read of zero bytes is the final call, so expat reports any elements still open.
            const bool last = n == 0;
            if (XML_ParseBuffer(parser, int(n), last) != XML_STATUS_OK)
                fail(part);
            if (last)
                break;
        }
        if (!part.finish())
            fail(part);
    }

private:
    [[noreturn]] void fail(ZipPartDevice& part) {
        // The saved handler exception comes first, because stopping the parser also makes
        // XML_ParseBuffer fail. After that come the part's size and damage, then expat's own error
        // with its line. XML_ERROR_NONE means expat has nothing to report, so no reason is given.
        if (m_error)
            std::rethrow_exception(m_error);
        if (part.tooLarge())
            m_budget.tooLarge(
                QStringLiteral("其中一部分解压后超过%1 MB").arg(countText(part.limit() >> 20)));
        if (part.damaged())
            m_budget.broken(QStringLiteral("文件已损坏"));
        const XML_Error code = XML_GetErrorCode(m_parser);
        if (code == XML_ERROR_NONE)
            m_budget.broken();
        m_budget.broken(QStringLiteral("第%1行：%2")
                            .arg(XML_GetCurrentLineNumber(m_parser))
                            .arg(QString::fromUtf8(XML_ErrorString(code))));
    }

    void stop(std::exception_ptr error) {
        // Only the first exception is kept. XML_FALSE makes the stop final, so XML_ParseBuffer
        // returns an error status and read() goes to fail().
        if (!m_error)
            m_error = error;
        XML_StopParser(m_parser, XML_FALSE);
    }

    // Exceptions must not cross expat's C frames, so each callback runs inside this wrapper, which
    // saves the exception instead.
    template <class F> static void guarded(void* self, F&& f) {
        auto* x = static_cast<XmlPart*>(self);
        if (x->m_error)
            return; // callbacks expat still makes after being stopped
        try {
            f(*x);
        } catch (...) {
            x->stop(std::current_exception());
        }
    }

    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attrs) {
        guarded(self, [&](XmlPart& x) {
            // The depth is counted before the handler sees the element. With a limit of 64, the
            // 65th nested level fails.
            if (++x.m_depth > x.m_budget.limits.depth)
                x.m_budget.broken(QStringLiteral("XML嵌套超过%1层").arg(x.m_budget.limits.depth));
            x.m_handler.start(localName(name), attrs);
        });
    }
    static void XMLCALL onEnd(void* self, const XML_Char* name) {
        guarded(self, [&](XmlPart& x) {
            --x.m_depth;
            x.m_handler.end(localName(name));
        });
    }
    static void XMLCALL onText(void* self, const XML_Char* s, int len) {
        guarded(self, [&](XmlPart& x) { x.m_handler.text(std::string_view(s, std::size_t(len))); });
    }
    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int) {
        guarded(self, [](XmlPart& x) {
            x.m_budget.broken(QStringLiteral("文件含有文档类型声明（DTD），为安全起见不予读取"));
        });
    }
    static void XMLCALL onEntity(void* self, const XML_Char*, int, const XML_Char*, int,
                                 const XML_Char*, const XML_Char*, const XML_Char*,
                                 const XML_Char*) {
        guarded(self, [](XmlPart& x) {
            x.m_budget.broken(QStringLiteral("文件含有实体声明，为安全起见不予读取"));
        });
    }

    const Budget& m_budget;
    XmlHandler& m_handler;
    XML_Parser m_parser = nullptr;
    std::exception_ptr m_error;
    int m_depth = 0;
};

} // namespace

void readXml(ZipReader& zip, const QString& name, qint64 limit, const Budget& budget,
             XmlHandler& handler) {
    // A new XmlPart is made for each part, so depth and any saved error never carry over from one
    // part to the next.
    XmlPart(budget, handler).read(zip, name, limit);
}

namespace {

QString folderOf(const QString& part) {
    // "xl/workbook.xml" gives "xl". A name without a slash gives an empty folder.
    return part.section(QLatin1Char('/'), 0, -2);
}

// A relationship's target as a part name, from the part it speaks for.
QString resolve(const QString& source, const QString& target) {
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const QString folder = folderOf(source);
    // From "xl/workbook.xml", the target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
    // cleanPath folds away "../" steps.
    return QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
}

QString relsOf(const QString& part) {
    const QString folder = folderOf(part);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and an empty source gives the
    // package's "_rels/.rels".
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") +
           part.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
}

} // namespace

QHash<QString, Relationship> relationships(ZipReader& zip, const QString& source,
                                           const Budget& budget) {
    struct Handler : XmlHandler {
        QString source;
        QHash<QString, Relationship> rels;
        void start(std::string_view name, const char** a) override {
            // External targets point outside the package, so they are dropped.
            if (name != "Relationship" || attribute(a, "TargetMode") == "External")
                return;
            // For a repeated Id, insert replaces the earlier entry, so the later one wins.
            rels.insert(fromUtf8(attribute(a, "Id")),
                        {fromUtf8(attribute(a, "Type")).section(QLatin1Char('/'), -1),
                         resolve(source, fromUtf8(attribute(a, "Target")))});
        }
        void end(std::string_view) override {}
    } handler;
    handler.source = source;
    const QString name = relsOf(source);
    // A part without a .rels file has no relationships. This is not an error.
    if (zip.has(name))
        readXml(zip, name, budget.limits.smallPartBytes, budget, handler);
    return handler.rels;
}

// "AB12" as a column and row (from 0); either is -1 when the reference leaves

} // namespace importing
