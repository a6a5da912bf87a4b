#pragma once
// Page script built by the program: every value goes in as a JavaScript string literal, so
// no text from outside can end the literal and become code.
#include <QString>
#include <QStringList>

// A double-quoted JavaScript string literal holding text exactly.
QString JsStringLiteral(const QString& text);

// "[" literal, literal, ... "]".
QString JsStringArray(const QStringList& items);
