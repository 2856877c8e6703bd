#pragma once

#include <QIcon>
#include <QString>

// The glyph resource Name (an SVG of the program's glyphs) as an icon of any size. Its grey
// outline is lightened while the application's palette is dark, so that it shows on a dark
// toolbar; a resource Name + "Disabled" is its disabled look. Empty when there is no such SVG.
QIcon GXGlyphIcon(const QString& Name);
// Whether the application's palette is a dark one (its window colour is dark).
bool GXDarkPalette();
