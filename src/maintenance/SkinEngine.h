#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QWidget;

// The skin engine: paints every window of the program, dialogs opened later
// included, with the current skin (a Qt style sheet applied to the whole
// application). Switched off, every window has the plain platform look; switching
// it on again brings the last skin back. Controls whose "tag" property is 99 keep
// the plain look whatever the skin.
class SkinEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int UnstyledTag = 99;
    static constexpr const char* TagProperty = "tag";

    explicit SkinEngine(QObject* parent = nullptr);
    // Switches off: the application is left with the plain look.
    ~SkinEngine() override;

    // The skin carried for the start of the program, switched on.
    void startUp();
    // Loads built-in skin index (0 "WinXP经典", 1 "Mac界面", 2 "Lunix经典") as the
    // current skin and switches on. An index the store does not hold does nothing.
    void loadBuiltIn(int index);
    // Loads a skin file (a style sheet) as the current skin. A file that cannot be
    // read, is no regular file, is no style sheet or refers to anything but pictures
    // in its own folder or the program's resources leaves the current skin; false then.
    bool loadFile(const QString& path);
    void setActive(bool on);
    bool isActive() const { return m_active; }
    // The current skin: "启动", a built-in name or the file's path.
    QString skinName() const { return m_name; }

    // Names of the built-in skins, by index.
    static QStringList builtInNames();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSkin(const QString& name, const QString& sheet);
    void apply();
    static void mark(QWidget* widget);
    static void restorePlainPalette(QWidget* widget);

    QString m_name;
    QString m_sheet; // narrowed
    bool m_active = false;
    // Copies of the current skin file's pictures, which its sheet refers to.
    std::unique_ptr<QTemporaryDir> m_pictures;
};
