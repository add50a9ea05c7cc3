// Employee photos in the entry form, and the detail view.
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "employees/EmployeeDetail.h"
#include "employees/EmployeePhoto.h"
#include "employees/UViewEmployee.h"
#include "employees/Uemployee.h"
#include "store/Database.h"
#include "store/EmployeeStore.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Mode = TForm_Employee::Mode;

namespace {

// The exact message every refused photo load is expected to log; the tests compare the prompt log
// against it character for character, so it must match the form's wording.
const QString LoadFailed = QStringLiteral("载入图片不成功，请检查是否是JPE/BMP/JPEG类型图片");

// Builds a test image with a centre block and a red 3x3 corner, so decoded copies can be told
// apart and compared; for picture(40, 30) the centre block covers x 10..29 and y 7..21.
QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QPainter p(&image);
    p.fillRect(w / 4, h / 4, w / 2, h / 2, QColor(230, 180, 60));
    p.fillRect(0, 0, 3, 3, Qt::red);
    return image;
}

// Encodes the image in memory in the given format, so the test holds the exact bytes that end up
// in the file.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Writes the bytes under the temporary directory and returns the path; the file lasts only as long
// as the QTemporaryDir it was written into.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Puts values into the fields the add helper below relies on for a successful save; later tests
// count on the name and ID card number set here.
void fillValid(TForm_Employee& f) {
    f.Edit2->setText("张三");
    f.CEmployee_FirstDept->setEditText("生产部");
    f.Edit3->setText("110101198003090012");
    for (QComboBox* c : {f.CEmployee_educate, f.CEmployee_polity, f.CEmployee_bargain,
                         f.CEmployee_type, f.CEmployee_duty, f.CEmployee_post})
        c->setEditText("无");
    for (QLineEdit* e : {f.Edit4, f.Edit5, f.Edit6, f.Edit7, f.Edit8, f.Edit13, f.Edit14})
        e->setText("0");
}

// Adds one employee through the form, choosing the photo file when given.
void addEmployee(store::Database& db, ScriptedPrompts& prompts, const QString& photoPath = {}) {
    // Add mode with no departments and no employee number, as a fresh entry form would open.
    TForm_Employee f(db, Mode::Add, "", "", {}, nullptr);
    f.show();
    fillValid(f);
    if (!photoPath.isEmpty()) {
        // The answer is queued before the click, because the scripted prompts answer the file
        // dialog that the button opens from this queue.
        prompts.fileAnswers.enqueue({photoPath, 0});
        f.Button3->click();
    }
    f.Button1->click();
    // Fails inside the helper unless the last message is the added message; clearing afterwards
    // leaves the caller a log holding only its own messages.
    QCOMPARE(prompts.log.last(), QStringLiteral("添加成功！"));
    prompts.clear();
}

// Reads the saved row through the store rather than the form; it defaults to 000001, the first
// number handed out on an empty database.
store::EmployeeRecord stored(store::Database& db, const QString& id = "000001") {
    return store::EmployeeStore(db).load(id).value();
}

} // namespace

class TestEmployeePhoto : public QObject {
    Q_OBJECT
private slots:
    // The JPEG extension in upper, lower and mixed case; every row must be accepted and stored
    // with type "jpg".
    void jpegStoredAsTheFilesOwnBytes_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("jpg upper case") << "photo.JPG";
        QTest::newRow("jpeg") << "photo.jpeg";
        QTest::newRow("jpeg mixed case") << "photo.JpEg";
    }
    void jpegStoredAsTheFilesOwnBytes() {
        QFETCH(QString, name);
        TestDatabase t;
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        // These bytes are both the file content and the expected stored value, so equality shows
        // the form stores the file as read and not a re-encoding.
        const QByteArray bytes = encoded(picture(120, 160), "JPG");
        const QString path = writeFile(dir, name, bytes);
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        fillValid(f);
        prompts.fileAnswers.enqueue({path, 0});
        f.Button3->click();
        QCOMPARE(prompts.fileRequests.size(), 1);
        // Exactly one dialog request was made, and it offered four filters.
        QCOMPARE(prompts.fileRequests[0].filters.size(), 4);
        // The type box gets the lower-case "jpg" whatever the extension's spelling.
        QCOMPARE(f.Edit15->text(), QStringLiteral("jpg"));
        // The preview pixmap keeps the photo's own 120x160 size.
        QCOMPARE(f.Image1->pixmap().size(), QSize(120, 160));
        f.Button1->click();
        QCOMPARE(prompts.messages(), QStringList{"添加成功！"});
        const auto r = stored(t.db());
        QCOMPARE(r.photoType, QStringLiteral("jpg"));
        // Byte for byte the file's content.
        QCOMPARE(r.photo, bytes);
        // The form is cleared for the next employee, photo included.
        QCOMPARE(f.Edit15->text(), QStringLiteral("NULL"));
        QVERIFY(f.Image1->pixmap().isNull());
    }

    // BMP is lossless, so unlike JPEG the decoded picture can be compared pixel for pixel after
    // converting to RGB32, the format picture() uses.
    void bitmapRoundTrip() {
        TestDatabase t;
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        const QImage image = picture(40, 30);
        addEmployee(t.db(), prompts, writeFile(dir, "p.bmp", encoded(image, "BMP")));
        const auto r = stored(t.db());
        QCOMPARE(r.photoType, QStringLiteral("bmp"));
        // A complete BMP file: signature and the file size in its header.
        QVERIFY(r.photo.startsWith("BM"));
        // Bytes 2..5 of a BMP header hold the file size, low byte first; for example bytes 46 0E
        // 00 00 give 0x0E46 = 3654.
        const auto* size = reinterpret_cast<const uchar*>(r.photo.constData() + 2);
        QCOMPARE(qint64(size[0] | size[1] << 8 | size[2] << 16 | size[3] << 24),
                 qint64(r.photo.size()));
        QCOMPARE(QImage::fromData(r.photo, "BMP").convertToFormat(QImage::Format_RGB32), image);

        // Reopening the row in edit mode must decode the stored bitmap silently, as the empty log
        // shows, and show the same pixels.
        TForm_Employee e(t.db(), Mode::Edit, "", "", "000001", nullptr);
        e.show();
        QCOMPARE(prompts.log, QStringList());
        QCOMPARE(e.Edit15->text(), QStringLiteral("bmp"));
        QCOMPARE(e.Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32), image);
    }

    // A zero-length photo and a NULL one both come back as an empty array in the record, so the
    // helper asks SQL directly.
    void noPhotoAndClearedPhotoStoreNull() {
        TestDatabase t;
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        const auto photoIsNull = [&](const QString& id) {
            return t.db()
                .scalar("SELECT employee_photo IS NULL FROM employee WHERE employee_id = ?", {id})
                .toBool();
        };
        // Saving without a photo stores the text "NULL" as the type and SQL NULL as the photo.
        addEmployee(t.db(), prompts);
        QCOMPARE(stored(t.db()).photoType, QStringLiteral("NULL"));
        QVERIFY(photoIsNull("000001")); // not a zero-length value

        addEmployee(t.db(), prompts, writeFile(dir, "p.jpg", encoded(picture(20, 20), "JPG")));
        QVERIFY(!stored(t.db(), "000002").photo.isEmpty());
        TForm_Employee e(t.db(), Mode::Edit, "", "", "000002", nullptr);
        e.show();
        QVERIFY(!e.Image1->pixmap().isNull());
        // Clearing the photo changes only the form; the row keeps its bytes until the save below.
        e.Button4->click();
        QVERIFY(e.Image1->pixmap().isNull());
        QCOMPARE(e.Edit15->text(), QStringLiteral("NULL"));
        QVERIFY(!stored(t.db(), "000002").photo.isEmpty()); // only the save changes it
        e.Button1->click();
        // Edit mode reports the updated message, and after it the row holds a NULL photo and the
        // "NULL" type.
        QCOMPARE(prompts.log, QStringList{"更新成功！"});
        QCOMPARE(stored(t.db(), "000002").photoType, QStringLiteral("NULL"));
        QVERIFY(photoIsNull("000002"));
    }

    // A save that touches only the name must carry the stored photo bytes and type through
    // unchanged.
    void editKeepsAnUnchangedPhoto() {
        TestDatabase t;
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        const QByteArray bytes = encoded(picture(20, 20), "JPG");
        addEmployee(t.db(), prompts, writeFile(dir, "p.jpg", bytes));
        TForm_Employee e(t.db(), Mode::Edit, "", "", "000001", nullptr);
        e.show();
        e.Edit2->setText("李四");
        e.Button1->click();
        QCOMPARE(stored(t.db()).photo, bytes);
        QCOMPARE(stored(t.db()).photoType, QStringLiteral("jpg"));
    }

    // A file that is no usable photo is refused and changes nothing: the photo
    // chosen before stays shown and is the one stored.
    void unusableFilesChangeNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // null: the file is not created
        const QByteArray jpeg = encoded(picture(50, 50), "JPG");
        // QByteArray("") is empty but not null, so this row still creates a zero-length file; only
        // the "missing" row skips creating one.
        QTest::newRow("empty") << "empty.jpg" << QByteArray("");
        QTest::newRow("text") << "text.jpg" << QByteArray("not a picture at all");
        QTest::newRow("truncated") << "cut.jpg" << jpeg.left(20);
        // Valid PNG bytes behind a .jpg name: the extension decides the reader, so the load must
        // fail.
        QTest::newRow("png named jpg") << "png.jpg" << encoded(picture(10, 10), "PNG");
        // Decodable JPEG bytes behind a .bmp name are refused for the same reason.
        QTest::newRow("jpeg named bmp") << "jpeg.bmp" << jpeg;
        // The "BM" signature followed by 60 bytes of 0x01: it looks like a bitmap but cannot be
        // read as one.
        QTest::newRow("broken bmp") << "broken.bmp" << QByteArray("BM").append(60, '\x01');
        // A real PNG with its proper extension is still not an accepted type.
        QTest::newRow("png") << "picture.png" << encoded(picture(10, 10), "PNG");
        QTest::newRow("missing") << "missing.jpg" << QByteArray();
        // The four bytes written here are replaced by the 64 MiB resize in the test below.
        QTest::newRow("huge") << "huge.jpg" << QByteArray("huge");
    }
    void unusableFilesChangeNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        TestDatabase t;
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        const QByteArray good = encoded(picture(30, 40), "JPG");
        QString path = dir.filePath(name);
        // A null content means the path is used without creating the file.
        if (!content.isNull())
            path = writeFile(dir, name, content);
        if (name.startsWith("huge"))
            QVERIFY(QFile(path).resize(qint64(64) * 1024 * 1024)); // sparse, far past a photo

        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        fillValid(f);
        // A good photo is chosen first, so the refusal can be seen to leave it in place.
        prompts.fileAnswers.enqueue({writeFile(dir, "good.jpg", good), 0});
        f.Button3->click();
        prompts.fileAnswers.enqueue({path, 0});
        f.Button3->click();
        // The refusal is the only message; no second prompt or beep follows.
        QCOMPARE(prompts.log, QStringList{LoadFailed});
        QCOMPARE(f.Edit15->text(), QStringLiteral("jpg"));
        QCOMPARE(f.Image1->pixmap().size(), QSize(30, 40));
        f.Button1->click();
        // The earlier good photo is the one saved.
        QCOMPARE(stored(t.db()).photo, good);
    }

    // An empty answer stands for a cancelled dialog: no message, and the type stays "NULL".
    void cancelledDialogAndPictureClick() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        prompts.fileAnswers.enqueue({});
        QTest::mouseClick(f.Image1, Qt::LeftButton); // the picture opens the dialog too
        QCOMPARE(prompts.fileRequests.size(), 1);
        QCOMPARE(prompts.log, QStringList());
        QCOMPARE(f.Edit15->text(), QStringLiteral("NULL"));
    }

    // The stored type decides how the bytes are read, in any letter case and
    // with blanks around it; "jpeg" is read as "jpg".
    void storedTypeReadsThePhoto_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        const QByteArray jpeg = encoded(picture(20, 10), "JPG");
        const QByteArray bmp = encoded(picture(20, 10), "BMP");
        // The enum is carried as int because the data column is declared int.
        const int shown = int(EmployeePhoto::Stored::Shown);
        QTest::newRow("jpg") << "jpg" << jpeg << shown;
        QTest::newRow("JPEG with blanks") << " JPEG " << jpeg << shown;
        QTest::newRow("Bmp") << "Bmp" << bmp << shown;
        // Valid JPEG bytes under the type "NULL" give None: the type, not the content, decides.
        QTest::newRow("NULL") << "NULL" << jpeg << int(EmployeePhoto::Stored::None);
        // Bitmap bytes under a JPEG type are read as JPEG and fail, giving Undecodable rather than
        // being sniffed as BMP.
        QTest::newRow("jpeg type, bitmap bytes")
            << "jpeg" << bmp << int(EmployeePhoto::Stored::Undecodable);
    }
    void storedTypeReadsThePhoto() {
        QFETCH(QString, type);
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QImage image;
        // decodeStored reports the outcome and fills the image only when the result is Shown;
        // otherwise the image stays null.
        QCOMPARE(int(EmployeePhoto::decodeStored(bytes, type, &image)), result);
        if (result == int(EmployeePhoto::Stored::Shown))
            QCOMPARE(image.size(), QSize(20, 10));
        else
            QVERIFY(image.isNull());
    }

    void undecodableStoredPhotoOpensWithoutIt() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addEmployee(t.db(), prompts);
        // No WHERE clause is needed, as the table holds only the one employee; "garbage" cannot be
        // read as a JPEG.
        t.db().exec("UPDATE employee SET employee_phototype = 'jpg', employee_photo = ?",
                    {QByteArray("garbage")});
        TForm_Employee e(t.db(), Mode::Edit, "", "", "000001", nullptr);
        // The refusal is logged during construction, yet loadFailed stays false: an unreadable
        // photo does not stop the form from opening.
        QCOMPARE(prompts.log, QStringList{LoadFailed});
        QVERIFY(!e.loadFailed());
        e.show();
        QVERIFY(e.Image1->pixmap().isNull());
        prompts.clear();
        // The save leaves the stored bytes untouched instead of replacing them with the empty
        // preview.
        e.Button1->click(); // the stored bytes are left as they were
        QCOMPARE(prompts.log, QStringList{"更新成功！"});
        QCOMPARE(stored(t.db()).photo, QByteArray("garbage"));

        // The view logs the same refusal when shown, and afterwards behaves as for an employee
        // with no photo.
        TForm_ViewEmployee v(t.db(), "000001", nullptr);
        prompts.clear();
        v.show();
        QCOMPARE(prompts.log, QStringList{LoadFailed});
        prompts.clear();
        v.SB->click();
        // A beep is logged as the "<beep>" entry, ahead of the no-photo message.
        QCOMPARE(prompts.log, (QStringList{"<beep>", "此职工没有相片"}));
    }

    void detailLines() {
        store::EmployeeRecord r;
        r.set("employee_id", "000007");
        r.set("employee_birthday", "1980-03-09");
        r.set("employee_joindate", "not a date");
        r.set("employee_memo", "第一行\n第二行");
        r.set("employee_number", "3500");
        QMap<QString, QString> lines;
        // The global qualifier reaches the free function, which this slot of the same name would
        // otherwise hide.
        for (const DetailLine& l : ::detailLines(r))
            lines.insert(l.box, l.text);
        // The record sets only five fields, yet a line is made for each of the 33 boxes.
        QCOMPARE(lines.size(), 33);
        QCOMPARE(lines["Edit1"], QStringLiteral("编号：000007"));
        QCOMPARE(lines["Edit2"], QString()); // an absent name leaves the box empty
        // Other absent fields keep their label with nothing after it, unlike the name's box, which
        // is left empty.
        QCOMPARE(lines["Edit3"], QStringLiteral("性别："));
        // A yyyy-MM-dd date is rewritten with year, month and day markers, keeping the leading
        // zeros.
        QCOMPARE(lines["Edit7"], QStringLiteral("出生日期：1980年03月09日"));
        // A value that does not parse as a date is shown as stored.
        QCOMPARE(lines["Edit14"], QStringLiteral("入单位日期：not a date"));
        QCOMPARE(lines["Edit21"], QStringLiteral("合同开始日期："));
        QCOMPARE(lines["Edit27"], QStringLiteral("E-mail："));
        QCOMPARE(lines["Edit32"], QStringLiteral("基本收入：3500"));
        // A multi-line memo keeps its line break after the label.
        QCOMPARE(lines["Memo1"], QStringLiteral("备注：第一行\n第二行"));
    }

    void viewShowsLinesAndPhoto() {
        TestDatabase t;
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        // A 900x700 photo is larger than the view, so the full-size image needs scrolling.
        addEmployee(t.db(), prompts, writeFile(dir, "p.jpg", encoded(picture(900, 700), "JPG")));
        t.db().exec("UPDATE employee SET employee_birthday = '1980-03-09', "
                    "employee_memo = ?",
                    {QStringLiteral("甲\n乙")});
        TForm_ViewEmployee v(t.db(), "000001", nullptr);
        v.show();
        QCOMPARE(prompts.log, QStringList());
        QCOMPARE(v.windowTitle(), QStringLiteral("张三"));
        // Edits holds 32 single-line boxes; the 33rd detail line goes to Memo1.
        QCOMPARE(v.Edits.size(), 32);
        QCOMPARE(v.Edits[0]->text(), QStringLiteral("编号：000001"));
        QCOMPARE(v.Edits[1]->text(), QStringLiteral("姓名：张三"));
        QCOMPARE(v.Edit7->text(), QStringLiteral("出生日期：1980年03月09日"));
        QCOMPARE(v.Edit27->objectName(), QStringLiteral("Edit27"));
        QCOMPARE(v.Edit27->text(), QStringLiteral("E-mail："));
        QCOMPARE(v.Memo1->toPlainText(), QStringLiteral("备注：甲\n乙"));
        QVERIFY(v.Edits[0]->isReadOnly());
        QVERIFY(!v.Image1->pixmap().isNull());
        QVERIFY(v.SBCloseImage->isHidden());

        v.SB->click();
        QVERIFY(v.GroupBox1->isHidden());
        QVERIFY(!v.Image2->isHidden());
        QVERIFY(!v.SBCloseImage->isHidden());
        // The full-size image keeps the photo's own 900x700, which gives the scroll area a
        // horizontal range.
        QCOMPARE(v.Image2->size(), QSize(900, 700));
        QVERIFY(v.ScrollBox1->horizontalScrollBar()->maximum() > 0);
        v.SBCloseImage->click();
        QVERIFY(!v.GroupBox1->isHidden());
        QVERIFY(v.SBCloseImage->isHidden());
        // After closing the full-size image, the small photo is still shown.
        QVERIFY(!v.Image1->pixmap().isNull());

        // The spy records the employee number the view emits when SpeedButton1 is clicked.
        QSignalSpy card(&v, &TForm_ViewEmployee::employeeCardRequested);
        v.SpeedButton1->click();
        QCOMPARE(card.size(), 1);
        QCOMPARE(card[0][0].toString(), QStringLiteral("000001"));
        v.SpeedButton2->click();
        // SpeedButton2 hides the view.
        QVERIFY(!v.isVisible());
    }

    // Values at the longest the entry form lets through show whole in their lines.
    void viewLinesShowLongestValuesWhole() {
        TestDatabase t;
        ScriptedPrompts prompts;
        // Twenty digits, used for each long numeric field.
        const QString digits = QString(20, '8');
        // A twelve-digit employee number, with the same date in every date column, is inserted
        // directly, bypassing the form.
        t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_birthday, "
                    "employee_startworkdate, employee_joindate, employee_bargainstart, "
                    "employee_bargainstop, employee_banknumber, employee_endowment, "
                    "employee_medicare, employee_tel, employee_moblie, employee_othertel, "
                    "employee_phototype) VALUES ('000000000001', ?, '2024-12-28', '2024-12-28', "
                    "'2024-12-28', '2024-12-28', '2024-12-28', ?, ?, ?, ?, ?, ?, 'NULL')",
                    {QString(10, QChar(0x9F98)), digits, digits, digits,
                     QStringLiteral("0000-88888888-88888"), digits, digits});
        TForm_ViewEmployee v(t.db(), "000000000001", nullptr);
        v.show();
        QCOMPARE(prompts.log, QStringList());
        // Each text must fit in its box's width minus 6 pixels; a failure prints the text that
        // overflowed.
        for (QLineEdit* e : v.Edits)
            QVERIFY2(e->fontMetrics().horizontalAdvance(e->text()) <= e->width() - 6,
                     qPrintable(e->text()));
    }

    void viewWithoutPhoto() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addEmployee(t.db(), prompts);
        TForm_ViewEmployee v(t.db(), "000001", nullptr);
        v.show();
        QVERIFY(v.Image1->pixmap().isNull());
        v.SB->click();
        // With no photo, the full-size view is not opened: a beep and the no-photo message follow,
        // and the group box stays visible.
        QCOMPARE(prompts.log, (QStringList{"<beep>", "此职工没有相片"}));
        QVERIFY(!v.GroupBox1->isHidden());
    }
};

// Runs every private slot as a test; each _data slot supplies rows to the slot of the same name
// without the suffix.
QTEST_MAIN(TestEmployeePhoto)
#include "test_employee_photo.moc"
