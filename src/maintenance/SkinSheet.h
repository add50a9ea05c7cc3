#pragma once

#include <QString>

// Skin files are Qt style sheets. Before a sheet is applied, every part of every
// selector is narrowed to widgets that carry the skin mark (SkinMarkProperty set to
// true); the skin engine marks every widget but those whose tag is 99, so these keep
// the plain look whatever the sheet says.
namespace skins {

constexpr const char* SkinMarkProperty = "qhSkinned";

// The sheet with each selector narrowed; empty with ok false when the text is not a
// style sheet (unbalanced braces, a rule without a selector).
QString narrowSelectors(const QString& sheet, bool* ok);

} // namespace skins
