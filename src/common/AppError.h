#pragma once

#include <QString>
#include <stdexcept>

// A failure the program reports to the operator with its own text: the base of
// the store's, the exports' and the password hashing's errors, so that the one
// error report can show any of them without knowing where they come from.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};
