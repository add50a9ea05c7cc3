#pragma once

#include <QString>
#include <stdexcept>

namespace store {

// A failed statement or connection. Carries the database's own text so that the
// application-wide error report can show it.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace store
