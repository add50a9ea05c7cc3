#pragma once

class QWidget;

// The application-wide error report: a message box with the text of the failure
// being handled. Call only inside a catch block; the program goes on afterwards.
void reportCurrentException(QWidget* parent = nullptr);
