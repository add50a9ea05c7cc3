#include "maintenance/SkinEngine.h"

#include "maintenance/ProgramIcon.h"
#include "maintenance/SkinFile.h"
#include "maintenance/SkinSheet.h"

#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace {

struct BuiltIn {
    const char* name;
    const char* resource;
};
const BuiltIn kStartUp{"启动", ":/skins/qinghe.qss"};
// The skin store: built-in skins by number.
const BuiltIn kStore[] = {
    {"WinXP经典", ":/skins/winxp.qss"},
    {"Mac界面", ":/skins/mac.qss"},
    {"Lunix经典", ":/skins/lunix.qss"},
};

// The palette the program gave a widget before any skin touched it.
constexpr const char* kOwnPalette = "qhOwnPalette";

// A skin file larger than this is no style sheet of ours.
constexpr qint64 kMaxSkinFile = 1 << 20;

QString readResource(const char* path) {
    maintenance::initResources();
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

SkinEngine::SkinEngine(QObject* parent) : QObject(parent) {
    if (qApp)
        qApp->installEventFilter(this);
}

SkinEngine::~SkinEngine() {
    if (qApp) {
        qApp->removeEventFilter(this);
        if (m_active)
            qApp->setStyleSheet(QString());
    }
}

QStringList SkinEngine::builtInNames() {
    QStringList names;
    for (const BuiltIn& b : kStore)
        names << QString::fromUtf8(b.name);
    return names;
}

void SkinEngine::startUp() {
    setSkin(QString::fromUtf8(kStartUp.name), readResource(kStartUp.resource));
    setActive(true);
}

void SkinEngine::loadBuiltIn(int index) {
    if (index < 0 || index >= int(std::size(kStore)))
        return;
    setSkin(QString::fromUtf8(kStore[index].name), readResource(kStore[index].resource));
    if (m_active)
        apply();
    else
        setActive(true);
}

bool SkinEngine::loadFile(const QString& path) {
    const std::optional<QByteArray> bytes = skins::readRegularFile(path, kMaxSkinFile);
    if (!bytes)
        return false;
    bool ok = false;
    QString sheet = skins::narrowSelectors(QString::fromUtf8(*bytes), &ok);
    if (!ok)
        return false;
    // The skin's pictures are drawn from copies the engine keeps, so that painting
    // later never reads anything but what was checked here.
    auto pictures = std::make_unique<QTemporaryDir>();
    if (!pictures->isValid())
        return false;
    sheet = skins::resolvePictures(sheet, QFileInfo(path).absolutePath(), pictures->path(), &ok);
    if (!ok)
        return false;
    m_name = path;
    m_sheet = sheet;
    if (m_active)
        apply();
    // The last skin's copies are no longer painted from.
    m_pictures = std::move(pictures);
    return true;
}

void SkinEngine::setSkin(const QString& name, const QString& sheet) {
    bool ok = false;
    const QString narrowed = skins::narrowSelectors(sheet, &ok);
    if (!ok)
        return;
    m_name = name;
    m_sheet = narrowed;
}

void SkinEngine::setActive(bool on) {
    m_active = on;
    apply();
}

void SkinEngine::apply() {
    if (!qApp)
        return;
    if (m_active) {
        // Widgets polished before the engine saw them get their mark now.
        for (QWidget* w : QApplication::allWidgets())
            if (!w->property(skins::SkinMarkProperty).isValid())
                mark(w);
    }
    qApp->setStyleSheet(m_active ? m_sheet : QString());
    if (!m_active)
        for (QWidget* w : QApplication::topLevelWidgets())
            restorePlainPalette(w);
}

void SkinEngine::restorePlainPalette(QWidget* widget) {
    // Removing the sheet leaves widgets palettes from the skin's time (a grey menu
    // bar, a grey search box). Each widget resolves its palette again from the
    // plain look and the colours the program gave it; parents go first, as children
    // inherit from them. A widget that the application's sheet styled may still say
    // so, and would then inherit nothing from its parent; only those with a sheet of
    // their own (another style than the application's) are styled by one now.
    if (widget->style() == QApplication::style())
        widget->setAttribute(Qt::WA_StyleSheet, false);
    widget->setPalette(QPalette());
    const QVariant own = widget->property(kOwnPalette);
    if (own.canConvert<QPalette>() && own.typeId() == QMetaType::QPalette)
        widget->setPalette(own.value<QPalette>());
    for (QObject* child : widget->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            restorePlainPalette(w);
}

void SkinEngine::mark(QWidget* widget) {
    const bool unstyled = widget->property(TagProperty).toInt() == UnstyledTag;
    widget->setProperty(skins::SkinMarkProperty, !unstyled);
    // The first mark comes before any sheet has touched the widget: what palette the
    // program gave it, if any, is kept for the plain look.
    if (!widget->property(kOwnPalette).isValid())
        widget->setProperty(kOwnPalette, widget->testAttribute(Qt::WA_SetPalette)
                                             ? QVariant(widget->palette())
                                             : QVariant(false));
}

bool SkinEngine::eventFilter(QObject* watched, QEvent* event) {
    // The mark must be in place before the style reads the widget's rules, which
    // happens while the widget handles its polish event, after this filter.
    if (event->type() == QEvent::Polish) {
        if (auto* w = qobject_cast<QWidget*>(watched))
            mark(w);
    } else if (event->type() == QEvent::DynamicPropertyChange) {
        auto* change = static_cast<QDynamicPropertyChangeEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && change->propertyName() == TagProperty &&
            w->property(skins::SkinMarkProperty).isValid()) {
            mark(w);
            // Rules were read with the old tag: read them again.
            w->style()->unpolish(w);
            w->style()->polish(w);
            w->update();
        }
    }
    return QObject::eventFilter(watched, event);
}
