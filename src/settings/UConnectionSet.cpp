/*
 * Edits and stores the connection settings, either a SQLite file or a PostgreSQL server given by
 * host, port, database, user and optional service and password-file names. The constructor loads
 * the saved settings into the controls through showSettings, and settings() reads them back
 * trimmed, so both buttons work on what is shown rather than on what was loaded. Test and Save
 * both run connectionProblem first. Test then opens a connection and drops it. Save checks the
 * admin password against the database passed in, when there is one, before saveConnectionSettings
 * writes the file. engineChanged enables only the controls of the chosen engine.
 */
#include "settings/UConnectionSet.h"

#include "common/PasswordHash.h"
#include "common/Prompts.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/UserStore.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The user whose stored password hash guards saving.
const QString kAdmin = QStringLiteral("admin");

QLineEdit* lineEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The hourglass while a connection is tried: a server that does not answer keeps
// the window waiting for a while.
struct BusyCursor {
    // Lives on the stack, so the cursor is restored on every way out of the scope, a thrown
    // DbError included; copying is deleted so only one object restores it.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

TForm_ConnectionSet::TForm_ConnectionSet(store::Database* current, QWidget* parent)
    : QDialog(parent), m_current(current) {
    setObjectName(QStringLiteral("TForm_ConnectionSet"));
    setWindowTitle(QStringLiteral("连接设置"));

    auto* layout = new QVBoxLayout(this);
    LabelFile = new QLabel(QStringLiteral("连接设置保存在：%1")
                               .arg(QDir::toNativeSeparators(store::connectionFilePath())),
                           this);
    LabelFile->setObjectName(QStringLiteral("LabelFile"));
    LabelFile->setWordWrap(true);
    layout->addWidget(LabelFile);

    auto* form = new QFormLayout;
    ComboEngine = new QComboBox(this);
    ComboEngine->setObjectName(QStringLiteral("ComboEngine"));
    ComboEngine->addItems(
        {QStringLiteral("本机文件（SQLite）"), QStringLiteral("数据库服务器（PostgreSQL）")});
    form->addRow(QStringLiteral("数据库类型："), ComboEngine);
    EditFile = lineEdit("EditFile", this);
    form->addRow(QStringLiteral("数据库文件："), EditFile);
    EditHost = lineEdit("EditHost", this);
    EditHost->setPlaceholderText(QStringLiteral("主机名、IP 地址或套接字文件夹"));
    form->addRow(QStringLiteral("服务器地址："), EditHost);
    SpinPort = new QSpinBox(this);
    SpinPort->setObjectName(QStringLiteral("SpinPort"));
    // The TCP port range; the spin box cannot hold a value outside it.
    SpinPort->setRange(1, 65535);
    form->addRow(QStringLiteral("端口："), SpinPort);
    EditDatabase = lineEdit("EditDatabase", this);
    form->addRow(QStringLiteral("数据库名："), EditDatabase);
    EditUser = lineEdit("EditUser", this);
    form->addRow(QStringLiteral("用户名："), EditUser);
    EditService = lineEdit("EditService", this);
    EditService->setPlaceholderText(QStringLiteral("可不填：pg_service.conf 中的服务名"));
    form->addRow(QStringLiteral("服务名："), EditService);
    EditPassFile = lineEdit("EditPassFile", this);
    EditPassFile->setPlaceholderText(QStringLiteral("可不填：默认 ~/.pgpass"));
    form->addRow(QStringLiteral("密码文件："), EditPassFile);
    layout->addLayout(form);

    auto* note = new QLabel(QStringLiteral("程序不保存服务器密码：请把密码写在密码文件"
                                           "（每行 主机:端口:数据库:用户名:密码，"
                                           "只允许本人读取）或服务文件中。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* adminForm = new QFormLayout;
    EditAdminPassword = lineEdit("EditAdminPassword", this);
    EditAdminPassword->setEchoMode(QLineEdit::Password);
    EditAdminPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
    EditAdminPassword->setPlaceholderText(QStringLiteral("保存修改时需要"));
    adminForm->addRow(QStringLiteral("管理员密码："), EditAdminPassword);
    layout->addLayout(adminForm);
    // Without a connected database there is no administrator to ask.
    EditAdminPassword->setEnabled(m_current != nullptr);

    auto* buttons = new QHBoxLayout;
    BtnTest = new QPushButton(QStringLiteral("测试连接"), this);
    BtnTest->setObjectName(QStringLiteral("BtnTest"));
    BtnSave = new QPushButton(QStringLiteral("保存"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    buttons->addWidget(BtnTest);
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    for (QPushButton* b : {BtnTest, BtnSave, BtnClose})
        b->setAutoDefault(false);

    connect(ComboEngine, &QComboBox::currentIndexChanged, this,
            &TForm_ConnectionSet::engineChanged);
    connect(BtnTest, &QPushButton::clicked, this, &TForm_ConnectionSet::BtnTestClick);
    connect(BtnSave, &QPushButton::clicked, this, &TForm_ConnectionSet::BtnSaveClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Stays at its defaults only until one of the two assignments below.
    store::ConnectionSettings s;
    try {
        s = store::loadConnectionSettings();
    } catch (const store::DbError& e) {
        // A damaged file is shown as the default, to be corrected and saved.
        Prompts::current().message(e.text(), this);
        s = store::readConnectionFile(QString());
    }
    showSettings(s);
    // The width is fixed at 460 and the height taken from the layout, after the fields are filled.
    resize(460, sizeHint().height());
}

void TForm_ConnectionSet::showSettings(const store::ConnectionSettings& s) {
    // Index 1 is the server entry and index 0 the file entry; settings() maps them back the same
    // way.
    ComboEngine->setCurrentIndex(s.isServer() ? 1 : 0);
    // Shown with native separators and turned back by fromNativeSeparators in settings(), so the
    // saved path keeps '/' separators.
    EditFile->setText(QDir::toNativeSeparators(s.file));
    EditHost->setText(s.host);
    SpinPort->setValue(s.port);
    EditDatabase->setText(s.database);
    EditUser->setText(s.user);
    EditService->setText(s.service);
    EditPassFile->setText(s.passFile);
    // Called directly because setCurrentIndex emits currentIndexChanged only when the index
    // changes; a file setting keeps index 0, and without this call every control would stay
    // enabled.
    engineChanged();
}

// Every text is trimmed; the port comes from the spin box, so it is always 1 to 65535.
store::ConnectionSettings TForm_ConnectionSet::settings() const {
    store::ConnectionSettings s;
    s.engine = ComboEngine->currentIndex() == 1 ? store::Engine::PostgreSQL : store::Engine::SQLite;
    s.file = QDir::fromNativeSeparators(EditFile->text().trimmed());
    s.host = EditHost->text().trimmed();
    s.port = SpinPort->value();
    s.database = EditDatabase->text().trimmed();
    s.user = EditUser->text().trimmed();
    s.service = EditService->text().trimmed();
    s.passFile = EditPassFile->text().trimmed();
    return s;
}

void TForm_ConnectionSet::engineChanged() {
    const bool server = ComboEngine->currentIndex() == 1;
    EditFile->setEnabled(!server);
    // Disabled fields keep their text, so switching engines loses nothing, and settings() still
    // returns the server fields for the file engine.
    for (QWidget* w : std::initializer_list<QWidget*>{EditHost, SpinPort, EditDatabase, EditUser,
                                                      EditService, EditPassFile})
        w->setEnabled(server);
}

void TForm_ConnectionSet::BtnTestClick() {
    const store::ConnectionSettings s = settings();
    // An empty text means the settings are complete enough to try.
    const QString problem = store::connectionProblem(s);
    if (!problem.isEmpty()) {
        Prompts::current().message(problem, this);
        return;
    }
    try {
        // The busy cursor covers only the opening; it is restored when the try block ends or while
        // the exception leaves it, before any message box appears.
        const BusyCursor busy;
        // A file is only looked at: testing must not upgrade someone's database.
        if (s.isServer())
            store::Database::open(s);
        else
            store::Database::openReadOnly(s.file);
    } catch (const store::DbError& e) {
        Prompts::current().message(QStringLiteral("连接失败：%1").arg(e.text()), this);
        return;
    }
    Prompts::current().message(QStringLiteral("连接成功：%1").arg(store::describeConnection(s)),
                               this);
}

void TForm_ConnectionSet::BtnSaveClick() {
    const store::ConnectionSettings s = settings();
    const QString problem = store::connectionProblem(s);
    if (!problem.isEmpty()) {
        Prompts::current().message(problem, this);
        return;
    }
    if (m_current) {
        bool admin = false;
        try {
            // No hash, when there is no admin user, counts as a wrong password, just like a
            // database error below.
            const auto hash = store::UserStore(*m_current).firstPasswordHash(kAdmin);
            admin = hash && password::verify(EditAdminPassword->text(), *hash);
        } catch (const store::DbError&) {
            admin = false;
        }
        if (!admin) {
            Prompts::current().beep();
            Prompts::current().message(QStringLiteral("管理员密码不正确，连接设置没有保存"), this);
            EditAdminPassword->setFocus();
            return;
        }
    }
    try {
        // Only the file is written; the dialog opens no new connection, and the message names the
        // one described by s.
        store::saveConnectionSettings(s);
    } catch (const store::DbError& e) {
        Prompts::current().message(e.text(), this);
        return;
    }
    Prompts::current().message(
        QStringLiteral("连接设置已保存，程序将连接：%1").arg(store::describeConnection(s)), this);
    // accept() tells the caller a change was saved; Close uses reject().
    accept();
}
