#include "maintenance/SkinCommands.h"

#include "common/ProgramFolder.h"
#include "common/Prompts.h"
#include "maintenance/SkinEngine.h"

#include <QDir>

namespace maintenance {

void runSkinItem(SkinEngine& engine, const QString& item, const QString& programFolder,
                 QWidget* parent) {
    if (item == QLatin1String("N45")) {
        engine.setActive(false);
        return;
    }
    const QStringList builtIn{QStringLiteral("WinXP1"), QStringLiteral("Mac1"),
                              QStringLiteral("Lunix1")};
    if (builtIn.contains(item)) {
        engine.loadBuiltIn(int(builtIn.indexOf(item)));
        return;
    }
    if (item != QLatin1String("N23"))
        return;
    // SkinOpenDialog. A file the engine cannot read changes nothing; the engine is
    // switched on whatever the choice, so cancelling after "传统情调" brings the last
    // skin back.
    // The user's own skin files come first; an installed program whose user has
    // none opens on the skin files it was installed with.
    QString folder = QDir(programFolder).filePath(QStringLiteral("skins"));
    const QString shared = ProgramFolder::sharedPath();
    if (!shared.isEmpty() &&
        QDir(folder)
            .entryList({QStringLiteral("*.skn"), QStringLiteral("*.SKN")}, QDir::Files)
            .isEmpty())
        folder = shared + QStringLiteral("/skins");
    folder += QLatin1Char('/');
    const Prompts::FileChoice choice = Prompts::current().openFile(
        QStringLiteral("打开"), {QStringLiteral("Skin files (*.skn *.SKN)")}, folder, 0, parent);
    if (!choice.path.isEmpty())
        engine.loadFile(choice.path);
    if (!engine.isActive())
        engine.setActive(true);
}

} // namespace maintenance
