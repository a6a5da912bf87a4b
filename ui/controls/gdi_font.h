#pragma once
// Fonts given the way the drawing code names them: a face, a cell height in pixels and a
// weight value (0-1000, where 400 is regular and 700 bold).
#include <QFont>
#include <QString>

QFont gdiFont(const QString& family, int cellHeight, int weight, bool underline = false);

// The garden name's face: the cartoon font, its shipped stand-in, then the windows' own family.
QFont gardenNameFont(int cellHeight);
