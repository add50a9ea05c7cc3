#include "maintenance/SkinEngine.h"

#include "maintenance/ProgramIcon.h"
#include "maintenance/SkinSheet.h"

#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QFile>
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
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxSkinFile)
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFile::NoError)
        return false;
    bool ok = false;
    const QString sheet = skins::narrowSelectors(QString::fromUtf8(bytes), &ok);
    if (!ok)
        return false;
    m_name = path;
    m_sheet = sheet;
    if (m_active)
        apply();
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
}

void SkinEngine::mark(QWidget* widget) {
    const bool unstyled = widget->property(TagProperty).toInt() == UnstyledTag;
    widget->setProperty(skins::SkinMarkProperty, !unstyled);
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
