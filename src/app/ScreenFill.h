#pragma once

class QWidget;

// Shows the main window maximised. A bare X server (xvfb-run without a window
// manager) ignores that request and the window would stay at its design size;
// then it is given the screen's available area by fillScreen().
void showMaximizedFillingScreen(QWidget& window);

// Gives a window that does not cover its screen's available area that area.
// A window already covering it (maximised by a window manager) is left alone.
void fillScreen(QWidget& window);
