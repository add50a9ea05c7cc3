// Program entry: the main window runs its creation (database, login), then the
// message loop runs until it closes.
#include "app/Application.h"
#include "app/QtPrompts.h"
#include "app/ScreenFill.h"
#include "app/Umain.h"
#include "common/ProgressDialog.h"
#include "maintenance/SkinEngine.h"
#include "queries/UReminder.h"

int main(int argc, char** argv) {
    Application app(argc, argv);

    QtPrompts prompts;
    Prompts::install(&prompts);
    QtProgress progress;
    Progress::install(&progress);

    TForm_Main main;
    // Every window, the login included, starts in the start-up skin.
    main.skinEngine()->startUp();
    if (!main.Create())
        return 0;
    // Birthdays and contracts falling due, looked for once the main window is up.
    TForm_Reminder::showAfterFirstPaint(main.db(), main.currentUser(), &main);
    showMaximizedFillingScreen(main);
    return app.exec();
}
