// Skins, help and about: the skin items of the program menu, skin files, controls
// that keep the plain look, and the help and about commands.
#include "MainWindowFixture.h"

#include "common/Modal.h"
#include "common/ProgramFolder.h"
#include "maintenance/SkinEngine.h"
#include "maintenance/SkinSheet.h"
#include "maintenance/UAbout.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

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
