#pragma once

#include "employees/CardLayout.h"

#include <QByteArray>

// The card as a web page and as RTF text, from the same rows the painter draws.
namespace card {

// The photo as the documents carry it: JPEG of quality 90, at most the size the
// photo box holds at 300 dpi. Empty for no photo.
QByteArray photoJpeg(const QImage& photo);

// A web page of cards: head, one block per card, tail. UTF-8.
QByteArray htmlHead();
QByteArray htmlCard(const Content& content);
QByteArray htmlTail();

// An RTF document of cards, one per page. ASCII, other characters as \u escapes.
QByteArray rtfHead();
QByteArray rtfCard(const Content& content, bool firstCard);
QByteArray rtfTail();

// Text for RTF: control characters escaped, everything beyond ASCII as \uN?.
QByteArray rtfText(const QString& text);

} // namespace card
