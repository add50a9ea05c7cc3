// Skins, help and about: the skin items of the program menu, skin files, controls
// that keep the plain look, and the help and about commands.
#include "MainWindowFixture.h"

#include "app/QtPrompts.h"
#include "common/Modal.h"
#include "common/ProgramFolder.h"
#include "maintenance/SkinEngine.h"
#include "maintenance/SkinSheet.h"
#include "maintenance/UAbout.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A skin that paints every button pure red, so that a look at a button's pixels says
// whether the skin reached it.
const QByteArray kRedButtons =
    "/* 测试 */\nQPushButton { background: rgb(255, 0, 0); border: none; }\n";

bool paintedRed(QWidget* w) {
    const QImage image = w->grab().toImage();
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return c.red() == 255 && c.green() == 0 && c.blue() == 0;
}

// The looks the skin menu offers, by how the engine is set to them.
void setLook(SkinEngine& engine, int look) {
    if (look == -2)
        engine.setActive(false); // 传统情调
    else if (look == -1)
        engine.startUp();
    else
        engine.loadBuiltIn(look);
}

void addLooks() {
    QTest::addColumn<int>("look");
    QTest::newRow("start-up skin") << -1;
    QTest::newRow("WinXP经典") << 0;
    QTest::newRow("Mac界面") << 1;
    QTest::newRow("Lunix经典") << 2;
    QTest::newRow("传统情调") << -2;
}

// Pixels of a and b (of one size) that differ by more than tolerance (the sum of the
// three colour differences); where the first is, in first.
int differingPixels(const QImage& a, const QImage& b, int tolerance = 60, QPoint* first = nullptr) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue()) >
                tolerance) {
                if (n == 0 && first)
                    *first = QPoint(x, y);
                ++n;
            }
        }
    return n;
}

// The indicator of a radio button or check box (the circle or box) as seen in its
// window: the left end of the button.
QImage indicatorOf(QAbstractButton* button) {
    return button->window()->grab(QRect(button->pos(), QSize(16, button->height()))).toImage();
}

struct Skinned : MainWindowFixture {
    QTemporaryDir files;
    Skinned() { t.close(); }
    SkinEngine& engine() { return *w->skinEngine(); }
    void item(const char* name) { w->action(name)->trigger(); }
    QString skinFile(const QString& name, const QByteArray& content) {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
};

} // namespace

class TestSkins : public QObject {
    Q_OBJECT
private slots:
    void narrowSelectors_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("narrowed");
        const QString m = QStringLiteral("[qhSkinned=\"true\"]");
        QTest::newRow("type") << "QPushButton { color: red; }" << true
                              << "QPushButton" + m + " { color: red; }\n";
        QTest::newRow("sub-control, states, list")
            << "QScrollBar::handle:vertical,QMenu::item:selected{a:b}" << true
            << "QScrollBar" + m + "::handle:vertical, QMenu" + m + "::item:selected {a:b}\n";
        QTest::newRow("descendants and children")
            << "QComboBox QAbstractItemView>.QFrame {x}" << true
            << "QComboBox" + m + " QAbstractItemView" + m + " > .QFrame" + m + " {x}\n";
        QTest::newRow("no type; brackets and quotes kept whole")
            << "#Button1, *[text=\"a b>c\"] {x}" << true
            << m + "#Button1, *" + m + "[text=\"a b>c\"] {x}\n";
        QTest::newRow("comments dropped")
            << "/* a { } */ QLabel /* b */ {x} /* c */" << true << "QLabel" + m + " {x}\n";
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("unclosed rule") << "QLabel { color: red;" << false << "";
        QTest::newRow("rule without selector") << "{ color: red; }" << false << "";
        QTest::newRow("nested braces") << "QLabel { a { b } }" << false << "";
        QTest::newRow("plain text") << "这不是皮肤" << false << "";
        QTest::newRow("unclosed comment") << "QLabel {x} /* " << false << "";
    }
    void narrowSelectors() {
        QFETCH(QString, sheet);
        QFETCH(bool, ok);
        QFETCH(QString, narrowed);
        bool good = !ok;
        QCOMPARE(skins::narrowSelectors(sheet, &good), narrowed);
        QCOMPARE(good, ok);
    }

    void builtInSkinsSwitchInOrder() {
        Skinned f;
        QVERIFY(f.start());
        QVERIFY(!f.engine().isActive());
        QVERIFY(qApp->styleSheet().isEmpty());

        QStringList sheets;
        for (const char* item : {"WinXP1", "Mac1", "Lunix1"}) {
            f.item(item);
            QVERIFY(f.engine().isActive());
            QVERIFY(!qApp->styleSheet().isEmpty());
            sheets << qApp->styleSheet();
        }
        QCOMPARE(QSet<QString>(sheets.begin(), sheets.end()).size(), 3);

        // "传统情调" then "Mac界面": built-in skin 1 again, switched on.
        f.item("N45");
        QVERIFY(!f.engine().isActive());
        QVERIFY(qApp->styleSheet().isEmpty());
        f.item("Mac1");
        QVERIFY(f.engine().isActive());
        QCOMPARE(f.engine().skinName(), QStringLiteral("Mac界面"));
        QCOMPARE(qApp->styleSheet(), sheets[1]);
        QVERIFY(f.prompts.log.isEmpty());
    }

    // "更多.." cancelled: on, nothing changes; off, the last skin comes back.
    void moreCancelled() {
        Skinned f;
        QVERIFY(f.start());
        f.item("Lunix1");
        const QString sheet = qApp->styleSheet();
        f.prompts.fileAnswers << Prompts::FileChoice{} << Prompts::FileChoice{};
        f.item("N23");
        QCOMPARE(qApp->styleSheet(), sheet);
        f.item("N45");
        f.item("N23");
        QVERIFY(f.engine().isActive());
        QCOMPARE(f.engine().skinName(), QStringLiteral("Lunix经典"));
        QCOMPARE(qApp->styleSheet(), sheet);

        QCOMPARE(f.prompts.fileRequests.size(), 2);
        QCOMPARE(f.prompts.fileRequests[0].filters, QStringList{"Skin files (*.skn *.SKN)"});
        QCOMPARE(f.prompts.fileRequests[0].initialPath, ProgramFolder::path() + "/skins/");
        QVERIFY(!f.prompts.fileRequests[0].save);
        QVERIFY(f.prompts.log.isEmpty());
    }

    // A skin file reaches every window, dialogs opened later included, but not the
    // controls tagged 99; a file that is no skin changes nothing and says nothing.
    void skinFileReachesEveryWindowButTag99() {
        Skinned f;
        QVERIFY(f.start());
        const QString red = f.skinFile("red.skn", kRedButtons);
        f.prompts.fileAnswers << Prompts::FileChoice{red, 0};
        f.item("N23");
        QCOMPARE(f.engine().skinName(), red);

        QDialog later;
        auto* plain = new QPushButton(&later);
        auto* tagged = new QPushButton(&later);
        tagged->setProperty(SkinEngine::TagProperty, SkinEngine::UnstyledTag);
        plain->setGeometry(0, 0, 80, 30);
        tagged->setGeometry(0, 40, 80, 30);
        later.show();
        QVERIFY(paintedRed(plain));
        QVERIFY(!paintedRed(tagged));
        // Tagged after it was shown: back to the plain look.
        plain->setProperty(SkinEngine::TagProperty, SkinEngine::UnstyledTag);
        QVERIFY(!paintedRed(plain));
        tagged->setProperty(SkinEngine::TagProperty, 0);
        QVERIFY(paintedRed(tagged));

        const QString sheet = qApp->styleSheet();
        for (const QString& bad :
             {f.files.filePath("missing.skn"), f.skinFile("text.skn", "这不是皮肤 { 也不是"),
              f.skinFile("huge.skn", QByteArray(2 << 20, ' '))}) {
            f.prompts.fileAnswers << Prompts::FileChoice{bad, 0};
            f.item("N23");
            QCOMPARE(qApp->styleSheet(), sheet);
            QCOMPARE(f.engine().skinName(), red);
        }
        f.item("N45");
        QVERIFY(!paintedRed(tagged));
        QVERIFY(f.prompts.log.isEmpty());
    }

    // A skin file draws pictures from its own folder and the program's resources; the
    // sheet applied refers to copies checked when the file was loaded, never to the
    // files themselves.
    void skinPicturesFromOwnFolder() {
        Skinned f;
        QVERIFY(f.start());
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(QDir(f.files.path()).mkdir("pics"));
        QVERIFY(red.save(f.files.filePath("pics/red.png")));
        const QString skin = f.skinFile(
            "pictures.skn", "QPushButton { border: none; border-image: url(pics/red.png); }\n"
                            "QComboBox::down-arrow { image: url(\":/skins/arrow-down.png\"); }\n");
        f.prompts.fileAnswers << Prompts::FileChoice{skin, 0};
        f.item("N23");
        QCOMPARE(f.engine().skinName(), skin);
        QVERIFY(qApp->styleSheet().contains(":/skins/arrow-down.png"));
        QVERIFY(!qApp->styleSheet().contains(f.files.path()));
        QDialog later;
        auto* button = new QPushButton(&later);
        button->setGeometry(0, 0, 80, 30);
        later.show();
        QVERIFY(paintedRed(button));
        QVERIFY(f.prompts.log.isEmpty());
    }

    // A skin file that refers to anything but a picture in its own folder or the
    // program's resources, or that is no regular file, is refused as any unreadable
    // skin: nothing changes, nothing is said, and nothing waits on a pipe.
    void skinReachingOutsideRefused_data() {
        QTest::addColumn<QString>("made"); // how the skin file is made
        QTest::newRow("skin file a named pipe") << "pipe";
        QTest::newRow("skin file a folder") << "folder";
        QTest::newRow("/etc/passwd") << "url(/etc/passwd)";
        QTest::newRow("picture elsewhere") << "url(OUTSIDE)";
        QTest::newRow("picture above the folder") << "url(\"../OUTSIDENAME\")";
        QTest::newRow("link leading out") << "url(link.png)";
        QTest::newRow("picture a named pipe") << "url(pipe.png)";
        QTest::newRow("picture no picture") << "url(text.png)";
        QTest::newRow("missing picture") << "url(none.png)";
        QTest::newRow("missing resource") << "url(:/none.png)";
        QTest::newRow("url left open") << "url(red.png";
        QTest::newRow("upper case") << "URL(/etc/passwd)";
    }
    void skinReachingOutsideRefused() {
        QFETCH(QString, made);
        Skinned f;
        QVERIFY(f.start());
        f.item("Mac1");
        const QString sheet = qApp->styleSheet();
        QTemporaryDir elsewhere;
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(elsewhere.filePath("outside.png")));
        QVERIFY(red.save(f.files.filePath("red.png")));
        QVERIFY(QFile::link(elsewhere.filePath("outside.png"), f.files.filePath("link.png")));
        f.skinFile("text.png", "not a picture");
        const QString skinPipe = f.files.filePath("pipe.skn");
        const QString picturePipe = f.files.filePath("pipe.png");
        for (const QString& pipe : {skinPipe, picturePipe})
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QDir(f.files.path()).mkdir("folder.skn"));

        QString skin;
        if (made == "pipe")
            skin = skinPipe;
        else if (made == "folder")
            skin = f.files.filePath("folder.skn");
        else
            skin = f.skinFile(
                "bad.skn",
                ("QPushButton { border-image: " +
                 QString(made)
                     .replace("OUTSIDENAME", QDir(elsewhere.path()).dirName() + "/outside.png")
                     .replace("OUTSIDE", elsewhere.filePath("outside.png")) +
                 "; }\n")
                    .toUtf8());

        // Should anything wait on a pipe, a writer comes after three seconds to end it.
        std::atomic<bool> loaded = false;
        std::thread writer([&] {
            QElapsedTimer waited;
            waited.start();
            while (!loaded && waited.elapsed() < 3000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (const QString& pipe : {skinPipe, picturePipe}) {
                const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        QElapsedTimer took;
        took.start();
        f.prompts.fileAnswers << Prompts::FileChoice{skin, 0};
        f.item("N23");
        loaded = true;
        writer.join();
        QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(f.engine().skinName(), QStringLiteral("Mac界面"));
        QCOMPARE(qApp->styleSheet(), sheet);
        QVERIFY(f.prompts.log.isEmpty());
    }

    // The sample skin files in the skins folder beside the program (and these tests) are
    // skins.
    void sampleSkinFilesLoad() {
        const QDir samples(QCoreApplication::applicationDirPath() + "/skins");
        const QStringList names = samples.entryList({"*.skn"}, QDir::Files);
        QVERIFY(names.size() >= 2);
        SkinEngine engine;
        for (const QString& name : names)
            QVERIFY2(engine.loadFile(samples.filePath(name)), qPrintable(name));
    }

    // Radio buttons and check boxes are recognisable in every look: the indicator of
    // an unchecked one stands out from the window behind it, a checked one from an
    // unchecked one.
    void choicesRecognisableInEveryLook_data() { addLooks(); }
    void choicesRecognisableInEveryLook() {
        QFETCH(int, look);
        SkinEngine engine;
        setLook(engine, look);
        QDialog window;
        // No text: what is painted is the indicator alone.
        QRadioButton radioOff(&window), radioOn(&window);
        QCheckBox boxOff(&window), boxOn(&window);
        radioOff.setObjectName("unchecked radio button");
        radioOn.setObjectName("checked radio button");
        boxOff.setObjectName("unchecked check box");
        boxOn.setObjectName("checked check box");
        radioOn.setChecked(true);
        boxOn.setChecked(true);
        int y = 10;
        for (QAbstractButton* b : {(QAbstractButton*)&radioOff, (QAbstractButton*)&radioOn,
                                   (QAbstractButton*)&boxOff, (QAbstractButton*)&boxOn}) {
            b->setGeometry(10, y, 100, 24);
            y += 30;
        }
        window.resize(200, y);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window's own background, where no control is.
        const QColor background = window.grab(QRect(150, 5, 1, 1)).toImage().pixelColor(0, 0);
        for (auto pair : {std::pair<QAbstractButton*, QAbstractButton*>{&radioOff, &radioOn},
                          {&boxOff, &boxOn}}) {
            const QImage off = indicatorOf(pair.first);
            const QImage on = indicatorOf(pair.second);
            QVERIFY(!off.isNull() && off.size() == on.size());
            QImage plain(off.size(), off.format());
            plain.fill(background);
            const int outline = differingPixels(off, plain);
            const int mark = differingPixels(off, on);
            // A circle or box of 13 pixels has an outline of some 30.
            QVERIFY2(outline >= 20, qPrintable(QStringLiteral("%1: outline %2 pixels")
                                                   .arg(pair.first->objectName())
                                                   .arg(outline)));
            QVERIFY2(
                mark >= 6,
                qPrintable(
                    QStringLiteral("%1: mark %2 pixels").arg(pair.second->objectName()).arg(mark)));
        }
    }

    // "传统情调" after any skin: the main window looks as it did before any skin was
    // switched on, pixel for pixel.
    void plainLookAfterSkinIsTheStartLook_data() { addLooks(); }
    void plainLookAfterSkinIsTheStartLook() {
        QFETCH(int, look);
        Skinned f;
        QVERIFY(f.start());
        f.w->resize(900, 600);
        f.w->show();
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        const QImage before = f.w->grab().toImage();
        setLook(f.engine(), look);
        QVERIFY(f.w->grab().toImage() != before || look == -2);
        f.item("N45");
        QTest::qWait(50);
        const QImage after = f.w->grab().toImage();
        QCOMPARE(after.size(), before.size());
        QPoint first;
        const int differing = differingPixels(after, before, 0, &first);
        QVERIFY2(
            differing == 0,
            qPrintable(QStringLiteral("%1 pixels, the first at %2,%3: %4, not %5")
                           .arg(differing)
                           .arg(first.x())
                           .arg(first.y())
                           .arg(after.pixelColor(first).name(), before.pixelColor(first).name())));
    }

    // The file dialogs open in the folder the caller names, with an empty name box, or
    // with the file name the caller offers.
    void fileDialogOpensInTheFolder_data() {
        QTest::addColumn<QString>("initial"); // below a temporary folder
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("skin file (更多..)") << "skins/" << false << "skins"
                                            << "";
        QTest::newRow("card export") << "" << true << ""
                                     << "";
        QTest::newRow("folder without a slash") << "skins" << true << "skins"
                                                << "";
        QTest::newRow("file name offered") << "skins/a.skn" << true << "skins"
                                           << "a.skn";
    }
    void fileDialogOpensInTheFolder() {
        QFETCH(QString, initial);
        QFETCH(bool, save);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("skins"));
        QString shownFolder, shownName;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                shownFolder = d->directory().absolutePath();
                shownName = d->findChild<QLineEdit*>("fileNameEdit")->text();
                d->reject();
            }
        });
        poll.start();
        QTimer::singleShot(5000, [] { // never wait for ever
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        QtPrompts prompts;
        const QString path = dir.path() + '/' + initial;
        const Prompts::FileChoice choice =
            save ? prompts.saveFile("导出职工卡", {"PDF (*.pdf)"}, path)
                 : prompts.openFile("打开", {"Skin files (*.skn *.SKN)"}, path);
        QVERIFY(choice.path.isEmpty());
        QCOMPARE(shownFolder, QDir(dir.path() + '/' + folder).absolutePath());
        QCOMPARE(shownName, name);
    }

    void helpFromKeyAndButton() {
        Skinned f;
        QVERIFY(f.start());
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        QTest::keyClick(part<QLineEdit>(*f.w, "Edit1"), Qt::Key_F1);
        f.w->findChild<QToolButton*>("ToolButton22")->click();
        QCOMPARE(f.prompts.log, (QStringList{"显示帮助", "显示帮助"}));
    }

    void aboutShowsProductAndIcon() {
        Skinned f;
        QVERIFY(f.start());
        QString title;
        bool hasIcon = false;
        QWidget* owner = nullptr;
        modal::setHook([&](QDialog& d) {
            auto* about = qobject_cast<TForm_About*>(&d);
            if (!about)
                return int(QDialog::Rejected);
            title = about->windowTitle();
            hasIcon = !about->ImageIcon->pixmap().isNull();
            owner = about->parentWidget();
            return int(QDialog::Accepted);
        });
        f.item("aboutmenu");
        QVERIFY2(title.contains(QStringLiteral("青禾人事档案管理")), qPrintable(title));
        QVERIFY(hasIcon);
        QCOMPARE(owner, f.w.get());
        QVERIFY(!f.w->windowIcon().isNull());
    }
};

QTEST_MAIN(TestSkins)
#include "test_skins.moc"
