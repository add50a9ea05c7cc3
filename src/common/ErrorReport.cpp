/*
 * Shows the exception being handled in an error box: an AppError's own text, a standard
 * exception's what(), or a fixed text for anything else.
 */
#include "common/ErrorReport.h"

#include "common/AppError.h"
#include "common/Prompts.h"

#include <exception>

void reportCurrentException(QWidget* parent) {
    QString text;
    try {
        // Rethrowing lets the catches sort the exception by type; with none active this terminates
        // the program.
        throw;
    } catch (const AppError& e) {
        text = e.text();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("未知错误");
    }
    Prompts::current().error(text, parent);
}
